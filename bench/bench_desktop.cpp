// The desktop program's part of the full-size benchmark, built from the program's own Session
// and Desktop as app/main.cpp builds them:
//
//   bench_desktop launcher                      prints "launcher" once the launcher is on screen
//   bench_desktop play PORT NAME ADDRESS DIR    joins a draft as a player through the client
//                                               window, picks with the Draft button, saves a deck
//                                               into DIR, and prints its peak memory at the end
#include "core/shell/PeakMemory.h"
#include "core/Session.h"
#include "core/client/PackOnDisplay.h"
#include "core/client/ClientLink.h"
#include "core/client/DraftClient.h"
#include "gui/client/ClientWindow.h"
#include "gui/deck/DeckBuilderWindow.h"
#include "gui/deck/SaveDialog.h"
#include "gui/app/Desktop.h"
#include "gui/app/LauncherWindow.h"
#include "gui/base/Prompter.h"

#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Nobody is there to answer a box; it is told on the error output instead.
class QuietPrompter : public Prompter {
public:
    void warn(QWidget*, const QString& title, const QString& text) override { tell(title, text); }
    void inform(QWidget*, const QString& title, const QString& text) override { tell(title, text); }
    bool ask(QWidget*, const QString& title, const QString& text) override
    {
        tell(title, text);
        return true;
    }

private:
    static void tell(const QString& title, const QString& text)
    {
        QTextStream(stderr) << "box: " << title << ": " << text << "\n";
    }
};

// Says "launcher" when the window it watches is first painted: then it is on screen.
class ExposeWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTextStream(stdout) << "launcher\n";
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};


} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);

    // The user's settings stay untouched: the benchmark's store is its own.
    QTemporaryDir store;
    Session::Options options;
    options.settingsPath = store.filePath(QStringLiteral("Quillmoor.ini"));
    Session session(std::move(options));
    QuietPrompter prompter;
    Desktop desktop(session, prompter);
    QObject::connect(&desktop, &Desktop::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    if (mode == QLatin1String("launcher")) {
        ExposeWatch watch;
        LauncherWindow& launcher = desktop.get<LauncherWindow>();
        launcher.installEventFilter(&watch);
        launcher.show();
        return app.exec();
    }
    if (mode != QLatin1String("play") || args.size() != 6) {
        QTextStream(stderr) << "usage: bench_desktop launcher | play PORT NAME ADDRESS DIR\n";
        return 2;
    }
    const quint16 port = quint16(args.at(2).toUInt());
    const QString name = args.at(3);
    const QString address = args.at(4);
    const QString decks = args.at(5);

    ClientWindow& client = desktop.get<ClientWindow>();
    DraftClient& draft = session.client();
    // Picks as a player does: the last card of the list, then the Draft button.
    QObject::connect(&draft.pack(), &PackOnDisplay::pickOpenChanged, &client, [&client](bool enabled) {
        if (!enabled)
            return;
        QTimer::singleShot(0, &client, [&client] {
            auto* pick = client.findChild<QPushButton*>(QStringLiteral("cmdDraft"));
            auto* pack = client.findChild<QListWidget*>(QStringLiteral("lstPack"));
            if (!pick->isEnabled() || pack->count() == 0)
                return;
            pack->setCurrentRow(pack->count() - 1);
            pick->click();
        });
    });
    // The whole pick list goes into the deck, saved under the player's name.
    QObject::connect(&draft, &DraftClient::draftOver, &client, [&desktop, decks, name] {
        QTimer::singleShot(0, &desktop, [&desktop, decks, name] {
            DeckBuilderWindow& deck = desktop.get<DeckBuilderWindow>();
            auto* sideboard = deck.findChild<QListView*>(QStringLiteral("lstSB"));
            sideboard->selectAll();
            sideboard->selectionModel()->setCurrentIndex(sideboard->model()->index(1, 0), QItemSelectionModel::Select);
            deck.findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
            deck.findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
            SaveDialog& save = desktop.get<SaveDialog>();
            save.setDirectory(decks);
            save.findChild<QLineEdit*>(QStringLiteral("txtSaveName"))->setText(name + QStringLiteral(".dec"));
            save.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
    });
    const auto finish = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    QObject::connect(&draft.link(), &ClientLink::serverClosed, &app, finish);
    QObject::connect(&draft.link(), &ClientLink::closedOnCommand, &app, finish);
    QObject::connect(&draft.link(), &ClientLink::connectionError, &app, finish);

    client.startConnection(name, address, port);
    const int status = app.exec();
    QTextStream(stdout) << "stats: peak memory " << PeakMemory::peakKb() << " kB\n";
    desktop.endProgram(false);
    return status;
}
