#pragma once

#include "gui/base/Desk.h"

#include <QWidget>

// Stands in the window registry for the deck builder, by its window id, so that the close
// rules that ask whether it is on screen can be tried; hidden until the test shows it.
class FakeDeckBuilder : public QWidget {
public:
    static constexpr WindowId kId = WindowId::DeckBuilder;
    explicit FakeDeckBuilder(Desk&) { setObjectName(QStringLiteral("frmDeckBuild")); }
};
