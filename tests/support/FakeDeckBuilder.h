#pragma once

#include "gui/app/Desktop.h"

#include <QWidget>

// Stands in the window registry for the deck builder, by its window name, so that the close
// rules that ask whether it is on screen can be tried; hidden until the test shows it.
class FakeDeckBuilder : public QWidget {
public:
    explicit FakeDeckBuilder(Desktop&) { setObjectName(WindowNames::kDeckBuilder); }
};
