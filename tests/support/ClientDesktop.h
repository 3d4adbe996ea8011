#pragma once

#include "ClientSession.h"
#include "FakePrompter.h"

#include "gui/app/Desktop.h"

// A desktop over a ClientSession: windows as the program has them, message boxes recorded.
class ClientDesktop : public ClientSession {
public:
    ClientDesktop() : desktop(*session, prompter) {}

    FakePrompter prompter;
    Desktop desktop;
};
