/*
 * Joins one session to the desktop windows, shows the launcher and runs the event loop until the
 * desktop signals the program's end.
 */
#include "core/Session.h"
#include "gui/app/Desktop.h"
#include "gui/app/LauncherWindow.h"
#include "gui/base/Prompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    // Windows hide and show all through a draft; only an explicit end stops the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // Locals are destroyed in reverse order, so session and prompter outlive the desktop that is
    // given them.
    Session session;
    MessageBoxPrompter prompter;
    Desktop desktop(session, prompter);
    // Queued, so quit() runs from the event loop, after the emitting code has returned.
    QObject::connect(&desktop, &Desktop::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&desktop, &Desktop::urlOpenRequested, [](const QUrl& url) { QDesktopServices::openUrl(url); });

    desktop.get<LauncherWindow>().show();
    return app.exec();
}
