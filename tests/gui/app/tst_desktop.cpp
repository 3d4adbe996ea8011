#include "Widgets.h"
#include "FakeDeckBuilder.h"
#include "HostDesktop.h"
#include "ScratchFolder.h"

#include "core/Session.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "core/client/DraftClient.h"
#include "gui/server/DraftInfoWindow.h"
#include "core/server/DraftServer.h"
#include "gui/server/ServerWindow.h"
#include "gui/app/Desktop.h"
#include "gui/app/LauncherWindow.h"
#include "core/shell/Settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include "gui/base/WindowPlacement.h"
#include "gui/base/Twips.h"
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using FormsValues = QMap<QString, QString>;

namespace {

const QStringList kFormsKeys{"Server", "Client", "Message", "MessageSize", "Security"};

// A host's desktop, read back through its "Forms" values.
struct Fixture : HostDesktop {
    // The "Forms" values as they stand in the file (absent keys left out).
    FormsValues stored() const
    {
        QSettings ini(file.path(), QSettings::IniFormat);
        FormsValues values;
        for (const QString& key : kFormsKeys) {
            if (ini.contains("Forms/" + key))
                values.insert(key, ini.value("Forms/" + key).toString());
        }
        return values;
    }
};

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void neverOpenedWindowsWriteBackTheirPlacement_data();
    void neverOpenedWindowsWriteBackTheirPlacement();
    void movedWindowWritesItsNewPlace();
    void endClosesEveryWindowAndSocket_data();
    void endClosesEveryWindowAndSocket();
    void launcherHidesForGoodAfterEitherBigButton_data();
    void launcherHidesForGoodAfterEitherBigButton();
    void listenWithRunClientStartsTheHostsClient();
    void windowsAreKnownById();
    void settingsThatCannotBeSavedAreToldOnce();
    void firstStartArrangementFitsTheScreen();
};

void TestDesktop::neverOpenedWindowsWriteBackTheirPlacement_data()
{
    QTest::addColumn<FormsValues>("before");
    QTest::addColumn<FormsValues>("after");
    QTest::addColumn<bool>("made");  // made and hidden writes what never made does
    // A first start's arrangement: the client on the left, the chat beside it, the host's
    // windows on the right. (Made, each window is also kept inside this test's small screen;
    // firstStartArrangementFitsTheScreen looks at that.)
    const FormsValues defaults{{"Server", "0 11700"}, {"Client", "0 0"}, {"Message", "3600 6600"},
                               {"MessageSize", "5895 2385"}, {"Security", "3600 12600"}};
    const FormsValues tooSmall{{"MessageSize", "5000 2390"}, {"Server", "0 0"}, {"Client", "0 0"},
                               {"Message", "0 0"}, {"Security", "0 0"}};  // the least size, and a height kept
    const FormsValues grown{
        {"Server", "0 0"}, {"Client", "0 0"}, {"Message", "0 0"}, {"MessageSize", "5895 2390"}, {"Security", "0 0"}};
    QTest::addRow("first run: the arrangement, never made") << FormsValues{} << defaults << false;
    for (const bool made : {false, true}) {
        const char* how = made ? ", made" : ", never made";
        QTest::addRow("chat smaller than designed%s", how) << tooSmall << grown << made;
        // Twips that no whole pixel stands for must come back as they were, not rounded.
        const FormsValues odd{{"Server", "100 200"}, {"Client", "107 1003.5"}, {"Message", "16 31"},
                              {"MessageSize", "6015 3000"}, {"Security", "-7 8"}};
        QTest::addRow("twips between pixels%s", how) << odd << odd << made;
        FormsValues broken = odd;
        broken["Server"] = "100";         // no space: the designed place, 0 0
        broken["Security"] = "250 left";  // top restored, left designed
        FormsValues written = odd;
        written["Server"] = "0 0";
        written["Security"] = "250 0";
        QTest::addRow("unusable values%s", how) << broken << written << made;
    }
}

void TestDesktop::neverOpenedWindowsWriteBackTheirPlacement()
{
    QFETCH(FormsValues, before);
    QFETCH(FormsValues, after);
    QFETCH(bool, made);
    Fixture f;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        f.session->settings().write("Forms", it.key(), it.value());
    if (made) {
        f.desktop->get<ServerWindow>();
        f.desktop->get<ClientWindow>();
        f.desktop->get<ChatWindow>();
        f.desktop->get<DraftInfoWindow>();
    }
    f.desktop->saveForms();
    QCOMPARE(f.stored(), after);
    // Nothing is made for the save: no server or client with its timers just to write a place.
    QCOMPARE(f.desktop->existing<ServerWindow>() != nullptr, made);
    QCOMPARE(f.desktop->existing<ClientWindow>() != nullptr, made);
    QCOMPARE(f.desktop->existing<ChatWindow>() != nullptr, made);
    QCOMPARE(f.desktop->existing<DraftInfoWindow>() != nullptr, made);
    QVERIFY(!f.desktop->isShowing<ServerWindow>() && !f.desktop->isShowing<ClientWindow>());
    QVERIFY(!f.desktop->isShowing<ChatWindow>() && !f.desktop->isShowing<DraftInfoWindow>());
}

void TestDesktop::movedWindowWritesItsNewPlace()
{
    Fixture f;
    f.session->settings().write("Forms", "Server", "100 200");
    f.session->settings().write("Forms", "Security", "100 200");
    ServerWindow& server = f.desktop->get<ServerWindow>();
    server.move(server.x() + 10, server.y());  // the left moved, the top stayed
    f.desktop->saveForms();
    QCOMPARE(f.stored().value("Server"), QStringLiteral("100 345"));
    QCOMPARE(f.stored().value("Security"), QStringLiteral("100 200"));
}

void TestDesktop::endClosesEveryWindowAndSocket_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("placements saved") << true;
    QTest::newRow("placements not saved") << false;
}

void TestDesktop::endClosesEveryWindowAndSocket()
{
    QFETCH(bool, save);
    Fixture f;
    DraftServer& server = f.session->server();
    QVERIFY(server.slotTable().listen(5252));
    FakeConnection* player = f.listener->knock(QStringLiteral("10.0.0.7"));
    QCOMPARE(player->state(), Connection::State::Connected);
    f.desktop->get<ServerWindow>().show();
    f.desktop->get<DraftInfoWindow>().show();
    f.desktop->get<ClientWindow>().startConnection(QStringLiteral("Ann"), QStringLiteral("127.0.0.1"), 5252);
    f.connection->open();
    f.desktop->get<ClientWindow>().show();
    f.desktop->get<ChatWindow>().show();

    QSignalSpy ended(f.desktop.get(), &Desktop::programEnded);
    f.desktop->endProgram(save);
    f.desktop->endProgram(save);  // a second end does nothing more
    QCOMPARE(ended.count(), 1);
    QVERIFY(f.desktop->hasEnded());
    QVERIFY(!f.listener->isListening());
    QCOMPARE(player->state(), Connection::State::Closed);
    QCOMPARE(f.connection->state(), Connection::State::Closed);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QCOMPARE(f.stored().size(), save ? 5 : 0);
}

void TestDesktop::launcherHidesForGoodAfterEitherBigButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("connect") << "cmdClient";
    QTest::newRow("start") << "cmdServer";
}

void TestDesktop::launcherHidesForGoodAfterEitherBigButton()
{
    QFETCH(QString, button);
    Fixture f;
    LauncherWindow& launcher = f.desktop->get<LauncherWindow>();
    launcher.show();
    QTest::mouseClick(launcher.findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(!launcher.isVisible());
    QVERIFY(!f.desktop->hasEnded());
    QWidget* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != &launcher && w->isVisible())
            opened = w;
    }
    QVERIFY(opened);
    QCOMPARE(opened->objectName(), button == "cmdClient" ? QStringLiteral("frmConnect") : QStringLiteral("frmServer"));

    // The opened window's close rule, not the launcher's: the server window with nobody
    // connected saves placements as it ends; the connect dialog ends without.
    opened->close();
    QVERIFY(f.desktop->hasEnded());
    QVERIFY(!launcher.isVisible());
    QCOMPARE(f.stored().isEmpty(), button == "cmdClient");
}

// The server window asks for the host's own client; the desktop hands it to the client window.
void TestDesktop::listenWithRunClientStartsTheHostsClient()
{
    Fixture f;
    ServerWindow& server = f.desktop->get<ServerWindow>();
    child<QLineEdit>(&server, "txtPort")->setText(QStringLiteral("5301"));
    child<QCheckBox>(&server, "chkClient")->setChecked(true);
    child<QLineEdit>(&server, "txtName")->setText(QStringLiteral("Hosty"));
    child<QPushButton>(&server, "cmdOpenPort")->click();

    QVERIFY(f.desktop->isShowing<ClientWindow>());
    QVERIFY(f.connection);
    QCOMPARE(f.connection->connectHost, QStringLiteral("127.0.0.1"));
    QCOMPARE(f.connection->connectPort, quint16(5301));
    QCOMPARE(f.session->client().clientName(), QStringLiteral("Hosty"));
}

// On a 1280 x 800 screen the first start's places keep every window whole, and no two of the
// windows that show together overlap (the deck builder takes the client window's place).
void TestDesktop::firstStartArrangementFitsTheScreen()
{
    Fixture f;
    const QRect screen(0, 0, 1280, 800);
    struct Shown {
        QString key;
        QSize outerTwips;
    };
    const QList<Shown> windows{
        {"Server", WindowPlacement::outerSizeTwips(f.desktop->get<ServerWindow>())},
        {"Security", WindowPlacement::outerSizeTwips(f.desktop->get<DraftInfoWindow>())},
        {"Message", QSize(ChatWindow::kMinWidth, ChatWindow::kMinHeight)},
        {"Client", QSize(ClientWindow::kDraftWidth, ClientWindow::kRochesterHeight)},
        // The card window beside the client window, as the client places it.
        {"Card", QSize(3135 + WindowPlacement::kFrameWidth, 2985 + WindowPlacement::kFrameHeight)},
    };
    QList<QRect> frames;
    for (const Shown& w : windows) {
        const QPoint place = w.key == QLatin1String("Card")
                                 ? QPoint(0, ClientWindow::kCardWindowOffset)
                                 : WindowPlacement::firstStartPlace(w.key);
        const QRect frame(Twips::px(place.y()), Twips::px(place.x()), Twips::px(w.outerTwips.width()),
                          Twips::px(w.outerTwips.height()));
        QVERIFY2(screen.contains(frame), qPrintable(w.key));
        for (int i = 0; i < frames.size(); ++i)
            QVERIFY2(!frames.at(i).intersects(frame), qPrintable(windows.at(i).key + " and " + w.key));
        frames.append(frame);
    }
}

void TestDesktop::windowsAreKnownById()
{
    Fixture f;
    QVERIFY(!f.desktop->isShowing(WindowId::DeckBuilder));  // not made yet
    FakeDeckBuilder& deck = f.desktop->get<FakeDeckBuilder>();
    QVERIFY(!f.desktop->isShowing(WindowId::DeckBuilder));  // made, hidden
    deck.show();
    QVERIFY(f.desktop->isShowing(WindowId::DeckBuilder));
    QVERIFY(!f.desktop->isShowing(WindowId::Server));
    f.desktop->get<ServerWindow>().show();
    QVERIFY(f.desktop->isShowing(WindowId::Server));
}

// A store in a read-only folder: the player is told once, with the file and the reason, however
// many changes fail after it (here the window places at the end as well).
void TestDesktop::settingsThatCannotBeSavedAreToldOnce()
{
    ScratchFolder folder;
    const QString path = folder.filePath("Quillmoor.ini");
    Session::Options options;
    options.settingsPath = path;
    Session session(std::move(options));
    FakePrompter prompter;
    Desktop desktop(session, prompter);
    QVERIFY(session.settings().write(Keys::kClientName, "Ann").ok());
    if (const QString notHere = folder.lock(); !notHere.isEmpty())
        QSKIP(qPrintable(notHere));

    const FileWriter::Outcome failed = session.settings().write(Keys::kClientName, "Bob");
    QVERIFY(!failed.ok());
    session.settings().write(Keys::kServerPort, "6000");
    desktop.endProgram(true);
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown.at(0).kind, FakePrompter::Kind::Warn);
    QCOMPARE(prompter.shown.at(0).text, "Settings could not be saved\n" + path + ": " + failed.reason);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
