/*
 * Shows three stacked buttons that lead through the Desk to the connect dialog, the server window
 * and the about box. The first two hide the launcher, the third leaves it open, and closing it
 * ends the program.
 */
#include "gui/app/LauncherWindow.h"

#include "gui/app/AboutBox.h"
#include "core/shell/Titles.h"
#include "gui/base/Twips.h"

#include <QCloseEvent>
#include <QPushButton>

LauncherWindow::LauncherWindow(Desk& desktop) : QWidget(nullptr), desktop_(desktop)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Titles::kProgram);
    setFixedSize(Twips::size(2400, 1455));

    // Invisible and first in the tab order: it holds the focus so Enter or Space on a fresh
    // launcher presses nothing.
    cmdDummy = Twips::place<QPushButton>(this, "cmdDummy", 2520, 0, 255, 255);

    // Buttons are 495 high but start 480 apart, so neighbours share 15 twips; the last ends at 960
    // + 495 = 1455, the window's height.
    auto makeButton = [this](const char* name, const QString& caption, int top) {
        auto* button = Twips::place<QPushButton>(this, name, 0, top, 2400, 495, caption);
        button->setAutoDefault(false);
        return button;
    };
    cmdClient = makeButton("cmdClient", QStringLiteral("&connect to a draft"), 0);
    cmdServer = makeButton("cmdServer", QStringLiteral("&start a draft"), 480);
    cmdAbout = makeButton("cmdAbout", QStringLiteral("&about Quillmoor"), 960);

    setTabOrder(cmdDummy, cmdClient);
    setTabOrder(cmdClient, cmdServer);
    setTabOrder(cmdServer, cmdAbout);
    cmdDummy->setFocus();

    connect(cmdClient, &QPushButton::clicked, this, &LauncherWindow::openClient);
    connect(cmdServer, &QPushButton::clicked, this, &LauncherWindow::openServer);
    connect(cmdAbout, &QPushButton::clicked, this, &LauncherWindow::openAbout);
}

void LauncherWindow::openClient()
{
    desktop_.show(WindowId::Connect);
    hide();
}

void LauncherWindow::openServer()
{
    desktop_.show(WindowId::Server);
    hide();
}

void LauncherWindow::openAbout()
{
    AboutBox& box = desktop_.get<AboutBox>();
    // Blocks until the box hides; the desktop still owns it and hands out the same one next time.
    box.exec();
}

void LauncherWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // With false, no window placements are recorded.
    desktop_.endProgram(false);
}
