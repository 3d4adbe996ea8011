#include "gui/app/Desktop.h"

#include "core/Session.h"
#include "gui/app/AboutBox.h"
#include "gui/base/CaptionFit.h"

Desktop::Desktop(Session& session, Prompter& prompter) : session_(session), prompter_(prompter)
{
    Face::install();
}

Desktop::~Desktop()
{
    // Windows may refer to each other while they go; destroy the newest first.
    while (!windows_.empty())
        windows_.pop_back();
}

void Desktop::endProgram(bool savePlacements)
{
    if (ended_)
        return;
    if (savePlacements)
        saveForms();
    ended_ = true;
    session_.closeAll();
    for (const auto& entry : windows_)
        entry.second->hide();
    emit programEnded();
}

void Desktop::keepTextsWhole(QWidget& window) { Face::keepWhole(window); }

void Desktop::wire(AboutBox& box) { connect(&box, &AboutBox::homePageRequested, this, &Desktop::urlOpenRequested); }
