/*
 * Drives the client window from the first connection to the end of a draft and past it. Scripted
 * server messages go in through deliver(), each ending in a tilde; the tests then read the widgets
 * by object name, and read what the client sends with take(). Timers are advanced by calling their
 * tick methods, so no test waits for a countdown. Fixture and Booster supply a greeted client and
 * a seated three-player table, while tests of the connection itself start from a bare
 * ClientDesktop, or from a HostDesktop where the server runs in the same program.
 */
#include "BuiltSets.h"
#include "Widgets.h"
#include "ListLines.h"
#include "ClientDesktop.h"
#include "HostDesktop.h"

#include "core/client/RochesterPicking.h"
#include "core/deck/DeckBuilder.h"
#include "core/table/DraftInfo.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "gui/client/ConnectDialog.h"
#include "gui/client/PickedCardsView.h"
#include "gui/client/Shapes.h"
#include "gui/cards/CardWindow.h"
#include "core/protocol/Wire.h"
#include "gui/server/DraftInfoWindow.h"
#include "gui/server/ServerWindow.h"
#include "core/shell/Settings.h"
#include "gui/base/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// "BCard01|UCard02|...": n entries whose letters walk through the colour table.
QString packOf(int n)
{
    // Each entry is a colour letter, a name and a closing bar, as a BOOS message carries them. The
    // letters repeat after eight, so entry 8 is LCard08 and entry 9 is BCard09; the zero-filled
    // numbers keep names in order when sorted as text. With n of 0 the result is empty.
    const QString letters = QStringLiteral("BUGRWAML");
    QString pack;
    for (int i = 1; i <= n; ++i)
        pack += letters.at((i - 1) % 8) + QStringLiteral("Card%1|").arg(i, 2, 10, QLatin1Char('0'));
    return pack;
}

// The window has its markers whatever the pack holds, so the count goes by look: a marker counts
// when it is both filled and bordered.
int markersDrawn(const ClientWindow& w)
{
    int n = 0;
    for (const CircleShape* dot : indexed<CircleShape>(&w, "shaDot"))
        n += dot->isFilled() && dot->hasBorder() ? 1 : 0;
    return n;
}

// The point is in the coordinates of the list's viewport, so clicks built on it must go to
// viewport() and not to the list. A row out of range gives an invalid index, whose rectangle is
// empty.
QPoint rowCentre(const QListView* list, int row) { return list->visualRect(list->model()->index(row, 0)).center(); }
} // namespace

class TestClientWindow : public QObject {
    Q_OBJECT

    // A client window connected as "Ann" and greeted as slot `slot`.
    struct Fixture : ClientDesktop {
        // slot counts from 1 as in the greeting, while NAME and SEAT messages count from 0: a
        // client greeted with HELO2 is the one named by NAME1. The final take() empties the sent
        // text, so a test compares only what it caused itself.
        explicit Fixture(int slot = 1)
        {
            window().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"), 5252);
            connection->open();
            deliver(QStringLiteral("HELO%1~").arg(slot));
            connection->take();
        }
        ClientWindow& window() { return desktop.get<ClientWindow>(); }
    };

    // Ann on slot 2, seated at 1 of a three-player Booster draft, the window on screen.
    struct Booster : Fixture {
        // Each SEAT message pairs a player digit with a seat digit, here the same for all three.
        // The wait for exposure comes last, so that the tests can click rows and ask about the
        // active window at once.
        Booster() : Fixture(2)
        {
            deliver(QStringLiteral("NAME0Bob~NAME1Ann~NAME2Cy~SEAT00~SEAT11~SEAT22~INFOB~"));
            connection->take();
            QVERIFY(QTest::qWaitForWindowExposed(&window()));
        }
    };

private slots:
    void statusWindowUntilTheDraftType()
    {
        // A bare desktop is used because the fixture would already have connected, and this test
        // begins before that: window made but not shown, red light, waiting text.
        ClientDesktop d;
        ClientWindow& w = d.desktop.get<ClientWindow>();
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillmoor Client"));
        QCOMPARE(w.outerSizeTwips(), QSize(3450, 975));
        QCOMPARE(child<QLabel>(&w, "lblStatus")->text(), QStringLiteral("Connecting..."));
        auto* shaLight = child<CircleShape>(&w, "shaLight");
        QCOMPARE(shaLight->fillColor(), QColor(255, 0, 0));
        QVERIFY(!w.isVisible());
        w.startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"), 5252);
        QVERIFY(w.isVisible());
        d.connection->open();
        d.deliver(QStringLiteral("HELO2~"));
        QCOMPARE(child<QLabel>(&w, "lblStatus")->text(), QStringLiteral("Connected as 2"));
        QCOMPARE(shaLight->fillColor(), QColor(0, 255, 0));
        d.deliver(QStringLiteral("PONG~"));
        QCOMPARE(shaLight->fillColor(), QColor(0, 192, 0));
    }

    void layoutByDraftType_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("booster");
        QTest::addColumn<bool>("rochester");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("sorted");
        // After the type letter comes a timer flag and the seconds: B160 is a timed Booster with
        // 60 seconds, R025 a Rochester draft with the timer off, so its tick label is hidden. The
        // timed Booster window is 495 twips taller, 5640 against 5145, with the countdown below
        // the table. An unknown letter opens neither frame and leaves the height at 975.
        QTest::newRow("booster") << "INFOB~" << QSize(5865, 5145) << true << false << true << true;
        QTest::newRow("timed booster") << "INFOB160~" << QSize(5865, 5640) << true << false << true << true;
        QTest::newRow("timed rochester") << "INFOR125~" << QSize(5865, 7200) << false << true << true << false;
        QTest::newRow("untimed rochester") << "INFOR025~" << QSize(5865, 7200) << false << true << false << false;
        QTest::newRow("unknown type") << "INFOQ~" << QSize(5865, 975) << false << false << true << true;
    }
    void layoutByDraftType()
    {
        QFETCH(QString, info);
        QFETCH(QSize, size);
        QFETCH(bool, booster);
        QFETCH(bool, rochester);
        QFETCH(bool, tick);
        QFETCH(bool, sorted);
        Fixture f;
        f.deliver(info);
        ClientWindow& w = f.window();
        QCOMPARE(w.outerSizeTwips(), size);
        QCOMPARE(child<QFrame>(&w, "fraBooster")->isVisible(), booster);
        QCOMPARE(child<QFrame>(&w, "fraRoch")->isVisible(), rochester);
        // isVisibleTo() asks whether the label would show if its frame did. That is why tick is
        // true in the Booster rows, where the Rochester frame itself is hidden.
        QCOMPARE(child<QLabel>(&w, "lblTick")->isVisibleTo(child<QFrame>(&w, "fraRoch")), tick);
        // The picked cards: 4100 high in a Booster draft, out of sight in a Rochester pack.
        QCOMPARE(child<QListView>(&w, "lstPicked")->isVisibleTo(&w), sorted);
        QVERIFY(!child<QListView>(&w, "lstPickedNS")->isVisibleTo(&w));
        if (booster)
            QCOMPARE(child<QListView>(&w, "lstPicked")->height(), Twips::px(4100));
        if (rochester) {
            for (QLabel* name : indexed<QLabel>(&w, "lblNameR"))
                QVERIFY(!name->isEnabled());
        }
    }

    void boosterTableShowsSeats()
    {
        Fixture f(3);
        ClientWindow& w = f.window();
        // SEAT05 puts player 0 on seat 5 and SEAT21 puts player 2 on seat 1. Ann, greeted as slot
        // 3, is player 2, so seat 1 has the white border that marks the own seat and seat 5 the
        // black one. Seat 0 has nobody and stays grey.
        f.deliver(QStringLiteral("NAME0Bob~NAME2Ann~SEAT05~SEAT21~INFOB~"));
        QCOMPARE(child<QLabel>(&w, "lblNameB", 5)->text(), QStringLiteral("Bob"));
        QCOMPARE(child<QLabel>(&w, "lblNameR", 5)->text(), QStringLiteral("Bob"));
        QCOMPARE(child<CircleShape>(&w, "shaSeat", 5)->fillColor(), QColor(255, 0, 0));
        QCOMPARE(child<CircleShape>(&w, "shaSeat", 5)->borderColor(), QColor(0, 0, 0));
        QCOMPARE(child<CircleShape>(&w, "shaSeat", 1)->borderColor(), QColor(255, 255, 255));
        QCOMPARE(child<CircleShape>(&w, "shaSeat", 0)->fillColor(), QColor(224, 224, 224));
        // The digit after BSTA is a seat: seat 5 turns green although Bob is player 0.
        f.deliver(QStringLiteral("BSTA5~"));
        QCOMPARE(child<CircleShape>(&w, "shaSeat", 5)->fillColor(), QColor(0, 255, 0));
        QVERIFY(child<QLabel>(&w, "lblNameB", 1)->alignment() & Qt::AlignRight);
        QCOMPARE(child<CircleShape>(&w, "shaSeat", 0)->geometry(), Twips::rect(1440, 855, 135, 135));
        QCOMPARE(child<QFrame>(&w, "fraBooster")->geometry(), Twips::rect(0, 3600, 3255, 1215));
    }

    void roundsFlipTheArrows()
    {
        Fixture f;
        ClientWindow& w = f.window();
        f.deliver(QStringLiteral("INFOB~"));
        auto* fraBooster = child<QFrame>(&w, "fraBooster");
        auto* imgCCW = child<ArrowImage>(&w, "imgCCW");
        // Before any round imgCCW shows; round 1 swaps in imgCW and round 2 swaps back, so exactly
        // one of the two shows at each step.
        QVERIFY(imgCCW->isVisibleTo(fraBooster));
        auto* imgCW = child<ArrowImage>(&w, "imgCW");
        QVERIFY(!imgCW->isVisibleTo(fraBooster));
        f.deliver(QStringLiteral("ROUN1~"));
        QCOMPARE(child<QLabel>(&w, "lblRound")->text(), QStringLiteral("1"));
        QVERIFY(imgCW->isVisibleTo(fraBooster));
        QVERIFY(!imgCCW->isVisibleTo(fraBooster));
        f.deliver(QStringLiteral("ROUN2~"));
        QVERIFY(!imgCW->isVisibleTo(fraBooster));
        QVERIFY(imgCCW->isVisibleTo(fraBooster));
    }

    void rochesterReadiness()
    {
        Fixture f;
        ClientWindow& w = f.window();
        // An enabled name is the mark of a ready player. layoutByDraftType() shows that the names
        // begin disabled, so label 3 stands for the untouched ones.
        f.deliver(QStringLiteral("INFOR120~RSTA2~"));
        QVERIFY(child<QLabel>(&w, "lblNameR", 2)->isEnabled());
        QVERIFY(!child<QLabel>(&w, "lblNameR", 3)->isEnabled());
    }

    // A timed Booster table: the countdown shows below the table and ticks with the client's
    // own tick; a card taken by the server leaves the list.
    void timedBoosterCountdownThroughTheWindow()
    {
        Fixture f(1);
        ClientWindow& w = f.window();
        // INFOB160 sets the draft to 60 seconds, yet BTIM45 ahead of the pack makes the countdown
        // start at 45; a label reading :60 would mean that message was ignored.
        f.deliver(QStringLiteral("SEAT00~INFOB160~ROUN1~BTIM45~BOOSGElk|RShock|UTide|~"));
        QCOMPARE(w.outerSizeTwips(), QSize(5865, ClientWindow::kTimedBoosterHeight));
        auto* lblBTick = child<QLabel>(&w, "lblBTick");
        QVERIFY(lblBTick->isVisibleTo(&w));
        QVERIFY(lblBTick->isEnabled());
        QCOMPARE(lblBTick->text(), QStringLiteral(":45"));
        f.client().booster().pickTick();
        QCOMPARE(lblBTick->text(), QStringLiteral(":44"));
        // BTAK reports a card the server took, by letter and name. Its row leaves, and both the
        // countdown and the button go dead because the pick is spent.
        f.deliver(QStringLiteral("BTAKRShock~"));
        QCOMPARE(lines(child<QListWidget>(&w, "lstPack")), (QStringList{"Elk", "Tide"}));
        QVERIFY(!lblBTick->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "cmdDraft")->isEnabled());
    }

    void rochesterPackThroughTheWindow()
    {
        Fixture f(2);
        ClientWindow& w = f.window();
        f.deliver(QStringLiteral("NAME0Bob~NAME1Ann~SEAT00~SEAT11~INFOR125~BOOSGElk|RShock|UTide|~REVW~"));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* lblTick = child<QLabel>(&w, "lblTick");
        QCOMPARE(lblTick->text(), QStringLiteral(":20"));
        // The history shows two lines, and a new one pushes out the older: first a blank and the
        // review notice, then, after the pick, the notice and the pick.
        QCOMPARE(lines(child<QListWidget>(&w, "lstHistory")), (QStringList{" ", "20 seconds for pack review..."}));
        QCOMPARE(child<QLabel>(&w, "lblNameR", 1)->text(), QStringLiteral("Ann"));
        // The review lasts 20 seconds; 21 ticks take it past zero, and by then the client has sent
        // its RROK exactly once.
        for (int i = 0; i < 21; ++i)
            f.client().rochester().reviewTick();
        QCOMPARE(f.connection->take(), QStringLiteral("RROK~"));

        // TURN2 gives Ann the turn: her button is enabled, her name at seat 1 too, and the clock
        // restarts at the 25 seconds of INFOR125.
        f.deliver(QStringLiteral("TURN2~"));
        auto* cmdDraft = child<QPushButton>(&w, "cmdDraft");
        QVERIFY(cmdDraft->isEnabled());
        QVERIFY(child<QLabel>(&w, "lblNameR", 1)->isEnabled());
        QVERIFY(!child<QLabel>(&w, "lblNameR", 0)->isEnabled());
        QCOMPARE(lblTick->text(), QStringLiteral(":25"));
        auto* lstPack = child<QListWidget>(&w, "lstPack");
        QCOMPARE(lstPack->palette().color(QPalette::Text), QColor(0, 0, 0));
        CardWindow& card = f.desktop.get<CardWindow>();
        // The card window is shown by hand only to see that drafting hides it.
        card.show();
        lstPack->setCurrentRow(1);
        cmdDraft->click();
        // The pick goes out as two messages, the card with its colour letter and then its row
        // counted from 0. The local list waits for the server's RPCK, unlike a Booster pick, which
        // leaves the list at the click.
        QCOMPARE(f.connection->take(), QStringLiteral("CARDRShock~RPCK1~"));
        // The row stays until the server's word; the card window goes.
        QCOMPARE(lines(lstPack), (QStringList{"Elk", "Shock", "Tide"}));
        QVERIFY(!card.isVisible());
        QVERIFY(!cmdDraft->isEnabled());
        QCOMPARE(lblTick->text(), QStringLiteral(":00"));
        QVERIFY(!child<QListView>(&w, "lstPickedNS")->isVisible());

        f.deliver(QStringLiteral("RPCK11~"));
        QCOMPARE(lines(lstPack), (QStringList{"Elk", "Tide"}));
        // No other card looks chosen in its place.
        QVERIFY(lstPack->selectedItems().isEmpty());
        // Removing the current row of a QListWidget would by itself make a neighbour current, so
        // the selection has to be cleared on purpose, in the widget and in the client's pack
        // behind it.
        QCOMPARE(lstPack->currentRow(), -1);
        QCOMPARE(f.client().pack().selectedRow(), -1);
        QCOMPARE(markersDrawn(w), 2);
        QCOMPARE(child<QLineEdit>(&w, "txtLastPick", 1)->text(), QStringLiteral("Shock"));
        QCOMPARE(lines(child<QListWidget>(&w, "lstHistory")),
            (QStringList{"20 seconds for pack review...", "Ann picked Shock"}));

        // RPAU halts the draft to let the players look at their picks: the list hidden until now
        // appears with an OK button. OK answers RPOK and hides both again, and the open card with
        // them.
        f.deliver(QStringLiteral("RPAU~"));
        auto* cmdOK = child<QPushButton>(&w, "cmdOK");
        QVERIFY(cmdOK->isVisible());
        auto* lstPicked = child<QListView>(&w, "lstPicked");
        QVERIFY(lstPicked->isVisible());
        QCOMPARE(lines(lstPicked), (QStringList{"---RED---", "Shock", " "}));
        card.show();
        QTest::mouseClick(cmdOK, Qt::LeftButton);
        QCOMPARE(f.connection->take(), QStringLiteral("RPOK~"));
        QVERIFY(!cmdOK->isVisible());
        QVERIFY(!lstPicked->isVisible());
        QVERIFY(!card.isVisible());
    }

    void leavingWhileConnected_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("drafting");
        QTest::newRow("no") << false << false;
        QTest::newRow("yes") << true << false;
        QTest::newRow("no, in a draft") << false << true;
    }
    void leavingWhileConnected()
    {
        QFETCH(bool, answer);
        QFETCH(bool, drafting);
        Fixture f;
        ClientWindow& w = f.window();
        w.move(20, 10);
        if (drafting)
            f.deliver(QStringLiteral("INFOB~"));
        f.prompter.answers = {answer};
        w.close();
        // In a draft a second line says what becomes of the seat.
        QCOMPARE(f.prompter.texts(),
                 QStringList{drafting ? QStringLiteral("Are you sure?\nYour seat will draft on its own; start the "
                                                       "program again and connect to rejoin.")
                                      : QStringLiteral("Are you sure?")});
        QCOMPARE(f.prompter.shown.first().title, QStringLiteral("Quillmoor 1.4"));
        QCOMPARE(f.prompter.shown.first().kind, FakePrompter::Kind::Ask);
        // Even after a yes the window stays: only a timer has started, and closing waits for its
        // tick. That leaves time for a last message, such as the farewell below, to arrive.
        QVERIFY(w.isVisible());
        QCOMPARE(f.client().link().tmrClose().isActive(), answer);
        QVERIFY(!f.desktop.hasEnded());
        if (!answer)
            return;
        f.deliver(QStringLiteral("MESGAnn intentionally dropped.~"));
        QVERIFY(f.desktop.isShowing<ChatWindow>());
        // This tick finishes the job: client closed, both windows gone, program ended. The window
        // was moved to (20, 10) at the start, which is saved as top 150 and left 300.
        f.client().link().closeTick();
        QVERIFY(f.client().isClosed());
        QVERIFY(!w.isVisible());
        QVERIFY(!f.desktop.isShowing<ChatWindow>());
        QVERIFY(f.desktop.hasEnded());
        // The usual way out keeps where the player put the windows.
        QCOMPARE(f.session->settings().read(QStringLiteral("Forms"), QStringLiteral("Client"), QString()),
                 QStringLiteral("150 300"));
        QVERIFY(!f.session->settings().read(QStringLiteral("Forms"), QStringLiteral("MessageSize"), QString()).isEmpty());
    }

    void hostLeavingKeepsTheServer()
    {
        Fixture f;
        // The visible server window is what keeps the program running here: in
        // leavingWhileConnected() the same tick ends it.
        f.desktop.get<ServerWindow>().show();
        f.client().quit();
        f.client().link().closeTick();
        QVERIFY(!f.window().isVisible());
        QVERIFY(!f.desktop.hasEnded());
    }

    void closingWhenClosedSavesAndEnds()
    {
        Fixture f;
        // After CLOS the client is closed, so closing the window asks nothing. The MESG comes
        // first to open the chat window, so that its closing and saving are tested too.
        f.deliver(QStringLiteral("MESGhello~CLOS~"));
        QVERIFY(f.desktop.isShowing<ChatWindow>());
        f.window().close();
        QVERIFY(f.prompter.shown.isEmpty());
        QVERIFY(!f.desktop.isShowing<ChatWindow>());
        QVERIFY(f.desktop.hasEnded());
        QVERIFY(!f.session->settings().read(QStringLiteral("Forms"), QStringLiteral("Client"), QString()).isEmpty());
        QVERIFY(!f.session->settings().read(QStringLiteral("Forms"), QStringLiteral("MessageSize"), QString()).isEmpty());
    }

    void serverDisconnectKeepsTheWindow()
    {
        Fixture f;
        f.deliver(QStringLiteral("MESGhello~"));
        // Without a running draft the loss shows in the status line and the red light; the chat
        // goes but the client window stays with its text.
        f.connection->closeFromPeer();
        ClientWindow& w = f.window();
        QCOMPARE(child<QLabel>(&w, "lblStatus")->text(), QStringLiteral("Server disconnect."));
        QCOMPARE(child<CircleShape>(&w, "shaLight")->fillColor(), QColor(255, 0, 0));
        QVERIFY(w.isVisible());
        QVERIFY(!f.desktop.isShowing<ChatWindow>());
    }

    // The host's own client fails, at the connect or later: its window goes, the server stays.
    void hostsClientErrorKeepsTheServer_data()
    {
        QTest::addColumn<bool>("greeted");
        QTest::newRow("at the connect") << false;
        QTest::newRow("after the greeting") << true;
    }
    void hostsClientErrorKeepsTheServer()
    {
        QFETCH(bool, greeted);
        HostDesktop h;
        ServerWindow& server = h.desktop->get<ServerWindow>();
        server.show();
        // This is the host's own start: opening the port with the box ticked makes the program
        // connect to itself over the loopback address, under the name typed here.
        child<QLineEdit>(&server, "txtPort")->setText(QStringLiteral("5252"));
        child<QCheckBox>(&server, "chkClient")->setChecked(true);
        child<QLineEdit>(&server, "txtName")->setText(QStringLiteral("Host"));
        child<QPushButton>(&server, "cmdOpenPort")->click();
        ClientWindow& w = h.desktop->get<ClientWindow>();
        QVERIFY(w.isVisible());
        QCOMPARE(h.connection->connectHost, QStringLiteral("127.0.0.1"));
        if (greeted) {
            // Greeting the client and opening the chat covers a failure in mid-session; without
            // this step the connection fails while still connecting.
            h.connection->open();
            h.connection->deliver(QStringLiteral("HELO1~MESGHost joined~"));
            QVERIFY(h.desktop->isShowing<ChatWindow>());
        }
        h.connection->fail();
        QCOMPARE(h.prompter.texts(), QStringList{"Connection error!"});
        QCOMPARE(h.prompter.shown.first().title, QStringLiteral("Quillmoor 1.4"));
        QCOMPARE(h.prompter.shown.first().kind, FakePrompter::Kind::Inform);
        QVERIFY(!h.desktop->hasEnded());
        QVERIFY(!w.isVisible());
        QVERIFY(!h.desktop->isShowing<ChatWindow>());
        QVERIFY(server.isVisible());
        QVERIFY(h.listener->isListening());
        // existing() finds a window only if it was made, where get() would make it, so this shows
        // that no connect dialog was brought up.
        QVERIFY(!h.desktop->existing<ConnectDialog>());
        // Players still find the table the host keeps.
        FakeConnection* bea = h.listener->knock(QStringLiteral("10.0.0.2"));
        QVERIFY(bea->take().startsWith(QStringLiteral("HELO")));
    }

    // After the draft the deck builder has the player; a lost link only says so.
    void errorAfterTheDraftLeavesTheWindowsAlone()
    {
        Fixture f;
        // OVER hides the client window and shows the draft info, both before the link fails, so
        // the error must change neither.
        f.deliver(QStringLiteral("INFOB~OVER~"));
        f.connection->fail();
        QCOMPARE(f.prompter.texts(), QStringList{"Connection error!"});
        QVERIFY(!f.desktop.hasEnded());
        QVERIFY(!f.window().isVisible());
        QVERIFY(f.desktop.isShowing<DraftInfoWindow>());
        QVERIFY(!f.desktop.existing<ConnectDialog>());
    }

    // Lost while the draft runs, the window offers Rejoin beside the status; a connection error
    // then leaves the program running. Rejoin connects again and answers with BACK.
    void lostDuringTheDraftOffersRejoin_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("server disconnect") << false;
        QTest::newRow("connection error") << true;
    }
    void lostDuringTheDraftOffersRejoin()
    {
        QFETCH(bool, failed);
        ClientDesktop d;
        ClientWindow& w = d.desktop.get<ClientWindow>();
        w.startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"), 5252);
        d.connection->open();
        d.deliver(QStringLiteral("HELO1~NAME0Ann~SEAT00~INFOB~ROUN1~BOOS") + packOf(3) + QStringLiteral("~"));
        auto* cmdRejoin = child<QPushButton>(&w, "cmdRejoin");
        QVERIFY(!cmdRejoin->isVisible());
        if (failed)
            d.connection->fail();
        else
            d.connection->closeFromPeer();
        QVERIFY(!d.desktop.hasEnded());
        QVERIFY(w.isVisible());
        QVERIFY(cmdRejoin->isVisible());
        QCOMPARE(cmdRejoin->text(), QStringLiteral("&Rejoin"));
        // The status line stops where the button begins.
        QVERIFY(child<QLabel>(&w, "lblStatus")->geometry().right() < cmdRejoin->geometry().left());
        QCOMPARE(d.prompter.texts(), failed ? QStringList{"Connection error!"} : QStringList{});

        // take() drops what was sent before the loss, so that the next read holds the answer to
        // the new greeting alone.
        d.connection->take();
        cmdRejoin->click();
        QVERIFY(!cmdRejoin->isVisible());
        // Nothing is cleared until the server gives the seat back.
        QCOMPARE(child<QListWidget>(&w, "lstPack")->count(), 3);
        QCOMPARE(child<QLabel>(&w, "lblStatus")->text(), QStringLiteral("Connecting..."));
        d.connection->open();
        // HELO9 lies past the eight slots of a table, so it gives no seat. The client answers with
        // BACK and its name to claim its old one, and the server then either refuses or greets
        // again.
        d.deliver(QStringLiteral("HELO9~"));
        QCOMPARE(d.connection->take(), QStringLiteral("BACKAnn~"));
        // A refusal leaves the old pack of three in place, and Rejoin comes back for another try,
        // which the steps below make.
        d.deliver(QStringLiteral("STATDraft in progress~CLOS~"));
        QCOMPARE(child<QLabel>(&w, "lblStatus")->text(), DraftClient::kReturnRefused);
        QCOMPARE(child<QListWidget>(&w, "lstPack")->count(), 3);
        QVERIFY(cmdRejoin->isVisible());

        cmdRejoin->click();
        d.connection->open();
        d.deliver(QStringLiteral("HELO9~"));
        QCOMPARE(d.connection->take(), QStringLiteral("BACKAnn~"));
        // A second HELO with a real slot gives the seat back. Only then is the old pack dropped
        // and the picks rebuilt from the PICK messages. Card01 stands above Card03 in the plain
        // list though Card03 came first, and the sorted list groups them by colour letter, B
        // before G.
        d.deliver(QStringLiteral("HELO1~PICKGCard03~PICKBCard01~"));
        QCOMPARE(child<QListWidget>(&w, "lstPack")->count(), 0);
        QCOMPARE(lines(child<QListView>(&w, "lstPickedNS")), (QStringList{"Card01", "Card03"}));
        QCOMPARE(lines(child<QListView>(&w, "lstPicked")),
            (QStringList{"---BLACK---", "Card01", " ", "---GREEN---", "Card03", " "}));
    }

    // Turned away at a running draft, the window keeps the server's reason on screen. A
    // newcomer gets no Rejoin; a player whose earlier run kept this seat's key is offered it
    // and answers the next greeting with BACK and the key.
    void turnedAwayAtARunningDraft_data()
    {
        QTest::addColumn<bool>("holdsKey");
        QTest::newRow("a newcomer") << false;
        QTest::newRow("a player with this seat's key") << true;
    }
    void turnedAwayAtARunningDraft()
    {
        QFETCH(bool, holdsKey);
        const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
        ClientDesktop d;
        if (holdsKey) {
            // Host, port and name equal those passed to startConnection() below, which makes the
            // kept key one for this very seat. They are written before get() creates the window.
            d.session->settings().write(Sections::kClient, {{QStringLiteral("SeatHost"), QStringLiteral("10.0.0.1")},
                                                            {QStringLiteral("SeatPort"), QStringLiteral("5252")},
                                                            {QStringLiteral("SeatName"), QStringLiteral("Ann")},
                                                            {QStringLiteral("SeatKey"), key}});
        }
        ClientWindow& w = d.desktop.get<ClientWindow>();
        w.startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"), 5252);
        d.connection->open();
        d.deliver(QStringLiteral("HELO9~STATDraft in progress~CLOS~"));
        QVERIFY(w.isVisible());
        QCOMPARE(child<QLabel>(&w, "lblStatus")->text(), QStringLiteral("Draft in progress"));
        auto* cmdRejoin = child<QPushButton>(&w, "cmdRejoin");
        QCOMPARE(cmdRejoin->isVisible(), holdsKey);
        QVERIFY(d.prompter.shown.isEmpty());
        if (!holdsKey)
            return;
        d.connection->take();
        cmdRejoin->click();
        d.connection->open();
        d.deliver(QStringLiteral("HELO9~"));
        // With a stored key, BACK carries it after a bar; without one, as in
        // lostDuringTheDraftOffersRejoin(), it carries the name alone.
        QCOMPARE(d.connection->take(), QStringLiteral("BACKAnn|") + key + QStringLiteral("~"));
    }

    // A server that is lost and does not come back: beside Rejoin, the player builds a deck from
    // the picks made so far; its code is shown here and sent nowhere.
    void lostServerStillGivesADeck()
    {
        ClientDesktop d;
        ClientWindow& w = d.desktop.get<ClientWindow>();
        w.startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"), 5252);
        d.connection->open();
        d.deliver(QStringLiteral("HELO1~NAME0Ann~SEAT00~INFOB~ROUN1~BOOS") + packOf(3) + QStringLiteral("~"));
        // Row 1 of packOf(3) is UCard02, so Card02 is the single pick that has to turn up in the
        // sideboard.
        child<QListWidget>(&w, "lstPack")->setCurrentRow(1);
        child<QPushButton>(&w, "cmdDraft")->click();
        auto* cmdBuildDeck = child<QPushButton>(&w, "cmdBuildDeck");
        QVERIFY(!cmdBuildDeck->isVisible());
        d.connection->closeFromPeer();
        QVERIFY(cmdBuildDeck->isVisible());
        QCOMPARE(cmdBuildDeck->text(), QStringLiteral("Build a deck from my picks"));

        QSignalSpy over(&w, &ClientWindow::draftOver);
        d.connection->take();
        cmdBuildDeck->click();
        QCOMPARE(over.count(), 1);
        QVERIFY(!w.isVisible());
        QVERIFY(!child<QPushButton>(&w, "cmdRejoin")->isVisible());
        QVERIFY(d.session->deckBuilder().sideboardLines().contains(QStringLiteral("Card02")));
        // The draft goes on without a server, so Send() must put nothing on the connection. The
        // code lands in the codes column at row 0, the row of the player greeted with HELO1.
        d.client().Send(Wire::code(4242));
        QCOMPARE(d.connection->take(), QString());
        QCOMPARE(d.session->draftInfo().row(DraftInfo::Codes, 0), QStringLiteral("4242"));
    }

    void draftOverHandsOver()
    {
        Fixture f;
        QSignalSpy deckBuilderShown(&f.window(), &ClientWindow::draftOver);
        f.deliver(QStringLiteral("INFOB~OVER~"));
        QCOMPARE(deckBuilderShown.count(), 1);
        QVERIFY(f.desktop.isShowing<DraftInfoWindow>());
        QVERIFY(!f.window().isVisible());
        QVERIFY(!f.client().isClosed());

        // The client window is gone, but chat still opens its window and codes still arrive.
        QVERIFY(!f.desktop.isShowing<ChatWindow>());
        // CODE1-42 is row 1 with the value -42: the first digit is the player, and the minus
        // belongs to the number.
        f.deliver(QStringLiteral("MESGBea saved a deck~CODE1-42~"));
        QVERIFY(f.desktop.isShowing<ChatWindow>());
        QCOMPARE(child<QListWidget>(&f.desktop.get<ChatWindow>(), "lstMessage")->item(0)->text(),
            QStringLiteral("Bea saved a deck"));
        QCOMPARE(child<QListWidget>(&f.desktop.get<DraftInfoWindow>(), "lstCode")->item(1)->text(),
            QStringLiteral("-42"));
    }

    void packShownThenPicked()
    {
        Booster f;
        ClientWindow& w = f.window();
        auto* lstPack = child<QListWidget>(&w, "lstPack");
        QCOMPARE(lstPack->geometry(), Twips::rect(960, 600, 2295, 2985));
        // Every marker, the sixteenth too, stands beside the list in the column of markers.
        for (const CircleShape* dot : indexed<CircleShape>(&w, "shaDot")) {
            QCOMPARE(dot->pos().x(), Twips::px(780));
            QCOMPARE(dot->size(), Twips::size(135, 135));
        }
        auto* cmdDraft = child<QPushButton>(&w, "cmdDraft");
        QCOMPARE(cmdDraft->geometry(), Twips::rect(120, 960, 615, 2610));
        QCOMPARE(cmdDraft->text(), QStringLiteral("&Draft"));
        QVERIFY(!cmdDraft->isEnabled());
        QCOMPARE(markersDrawn(w), 0);

        // BSTA0 would leave seat 0 green, as BSTA5 does for seat 5 in boosterTableShowsSeats();
        // the red found below shows that the new pack resets it. Fifteen cards leave the sixteenth
        // marker undrawn.
        f.deliver(QStringLiteral("BSTA0~BOOS") + packOf(15) + QStringLiteral("~"));
        QStringList names;
        for (const QString& e : Wire::packEntries(packOf(15)))
            names.append(e.mid(1));
        QCOMPARE(lines(lstPack), names);
        QCOMPARE(markersDrawn(w), 15);
        // Letters by row: 3 is R, 7 is L, the last of the eight, and 8 starts over with B, hence
        // black.
        QCOMPARE(child<CircleShape>(&w, "shaDot", 3)->fillColor(), QColor(255, 0, 0));
        QCOMPARE(child<CircleShape>(&w, "shaDot", 7)->fillColor(), QColor(208, 192, 192));
        QCOMPARE(child<CircleShape>(&w, "shaDot", 8)->fillColor(), QColor(0, 0, 0));
        QVERIFY(cmdDraft->isEnabled());
        QCOMPARE(lstPack->palette().color(QPalette::Text), QColor(0, 0, 0));
        QCOMPARE(child<CircleShape>(&w, "shaSeat", 0)->fillColor(), QColor(255, 0, 0));

        lstPack->setCurrentRow(4);
        cmdDraft->click();
        // Row 4 is WCard05. With it gone the marker at 4 takes the colour of ACard06, so the
        // markers move up along with the rows, and the pick appears under the white header. The
        // greyed text and the dead button mark the pick as spent.
        names.removeAt(4);
        QCOMPARE(lines(lstPack), names);
        QCOMPARE(markersDrawn(w), 14);
        QCOMPARE(child<CircleShape>(&w, "shaDot", 4)->fillColor(), QColor(170, 108, 0));
        QVERIFY(lstPack->selectedItems().isEmpty());
        QCOMPARE(lstPack->palette().color(QPalette::Text), QColor(128, 128, 128));
        QVERIFY(!cmdDraft->isEnabled());
        QCOMPARE(lines(child<QListView>(&w, "lstPicked")), (QStringList{"---WHITE---", "Card05", " "}));
        QCOMPARE(lines(child<QListView>(&w, "lstPickedNS")), QStringList{"Card05"});
    }

    void doubleClickPicksOnlyWhileThePickIsOpen()
    {
        Booster f;
        ClientWindow& w = f.window();
        f.deliver(QStringLiteral("BOOSGElk|RShock|UTide|~"));
        // A double-click as the mouse makes it: a click, then the second press.
        const auto doubleClick = [&w](int row) {
            QTest::mouseClick(child<QListWidget>(&w, "lstPack")->viewport(), Qt::LeftButton, {},
                rowCentre(child<QListWidget>(&w, "lstPack"), row));
            QTest::mouseDClick(child<QListWidget>(&w, "lstPack")->viewport(), Qt::LeftButton, {},
                rowCentre(child<QListWidget>(&w, "lstPack"), row));
        };
        // The first click makes row 1 current and the second press picks it, Shock. The same
        // gesture on row 0 then selects Elk but picks nothing, as one pack allows one pick.
        doubleClick(1);
        QCOMPARE(lines(child<QListWidget>(&w, "lstPack")), (QStringList{"Elk", "Tide"}));
        QCOMPARE(lines(child<QListView>(&w, "lstPickedNS")), QStringList{"Shock"});
        QVERIFY(!child<QPushButton>(&w, "cmdDraft")->isEnabled());
        doubleClick(0);
        QCOMPARE(child<QListWidget>(&w, "lstPack")->currentRow(), 0);
        QCOMPARE(lines(child<QListWidget>(&w, "lstPack")), (QStringList{"Elk", "Tide"}));
        QCOMPARE(lines(child<QListView>(&w, "lstPickedNS")), QStringList{"Shock"});
    }

    void flashOnlyWithoutTheFocus()
    {
        Booster f;
        ClientWindow& w = f.window();
        QSignalSpy flashes(&w, &ClientWindow::flashRequested);
        // The window must really be active before the first pack and inactive before the second.
        // Window systems may activate later than asked, hence the waits.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.isActiveWindow());
        f.deliver(QStringLiteral("BOOSGElk|~"));
        QCOMPARE(flashes.count(), 0);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!w.isActiveWindow());
        f.deliver(QStringLiteral("BOOSGElk|~"));
        QCOMPARE(flashes.count(), 1);
    }

    void infoBoxAndCardDetails()
    {
        Booster f;
        ClientWindow& w = f.window();
        auto* chkInfo = child<QCheckBox>(&w, "chkInfo");
        QVERIFY(chkInfo->isChecked());  // the default
        QCOMPARE(chkInfo->geometry(), Twips::rect(5040, 60, 615, 255));
        QCOMPARE(child<QCheckBox>(&w, "chkSort")->geometry(), Twips::rect(3360, 60, 615, 195));
        // The demo sets the build compiled, looked up from the working directory.
        const BuiltSets sets;
        QVERIFY(sets.entered());
        const QString pack = QStringLiteral("BOOSGMudwallow Boar|RCinderback Newt|~");
        // PAKS hands the client its set names, six fields each ended by a bar. The lookup needs
        // them to find the card, so the message comes before the press.
        f.deliver(QStringLiteral("PAKSSaltglass Coast|Marrowdeep|Marrowdeep||||~") + pack);

        auto* lstPack = child<QListWidget>(&w, "lstPack");
        QTest::mousePress(lstPack->viewport(), Qt::LeftButton, {}, rowCentre(lstPack, 1));
        CardWindow* card = f.desktop.existing<CardWindow>();
        QVERIFY(card && card->isVisible());
        QCOMPARE(child<QLabel>(card, "lblName")->text(), QStringLiteral("Cinderback Newt"));
        // 6105 twips are 407 pixels, measured from the client window's left edge, with the tops
        // level.
        QCOMPARE(card->pos(), QPoint(w.x() + Twips::px(6105), w.y()));

        // Dismissing the card gives the client window its input back.
        w.setEnabled(false);
        // The window was disabled by hand just above, so finding it enabled afterwards can only
        // come from dismissing the card.
        QTest::mouseClick(child<QLabel>(card, "lblText"), Qt::LeftButton);
        QVERIFY(!card->isVisible());
        QVERIFY(w.isEnabled());

        // From the sorted view: a card line shows the card, a header only moves the window.
        f.deliver(pack);
        lstPack->setCurrentRow(0);
        child<QPushButton>(&w, "cmdDraft")->click();
        QListView* sorted = child<QListView>(&w, "lstPicked");
        // The card is moved away first, or the position check after the header press would pass
        // without any move. Row 0 of the sorted list is the header of the green group and row 1
        // the card.
        card->move(0, 0);
        QTest::mousePress(sorted->viewport(), Qt::LeftButton, {}, rowCentre(sorted, 0));
        QVERIFY(!card->isVisible());
        QCOMPARE(card->pos(), QPoint(w.x() + Twips::px(6105), w.y()));
        QTest::mousePress(sorted->viewport(), Qt::LeftButton, {}, rowCentre(sorted, 1));
        QVERIFY(card->isVisible());
        QCOMPARE(child<QLabel>(card, "lblName")->text(), QStringLiteral("Mudwallow Boar"));

        // Unticking hides the card at once and is stored at every click.
        chkInfo->click();
        QVERIFY(!card->isVisible());
        QCOMPARE(f.session->settings().read(QStringLiteral("Client"), QStringLiteral("ShowInfo")), QStringLiteral("0"));
        // After the pick one card is left in the pack, so row 0 is now Cinderback Newt. Both lists
        // have to respect the box.
        QTest::mousePress(lstPack->viewport(), Qt::LeftButton, {}, rowCentre(lstPack, 0));
        QTest::mousePress(sorted->viewport(), Qt::LeftButton, {}, rowCentre(sorted, 1));
        QVERIFY(!card->isVisible());
        chkInfo->click();
        QCOMPARE(f.session->settings().read(QStringLiteral("Client"), QStringLiteral("ShowInfo")), QStringLiteral("1"));
    }

    // The card stands beside the client window, which keeps the keyboard.
    void cardGivesTheFocusBack()
    {
        Booster f;
        ClientWindow& w = f.window();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The list of sets is empty, so there is nothing to look in; the window shows all the same
        // and hands the focus back. The activation may arrive later, so QTRY_COMPARE polls for it.
        f.desktop.get<CardWindow>().Card(QStringLiteral("Elk"), {});
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        QVERIFY(f.desktop.get<CardWindow>().isVisible());
    }

    // A press on a card with Info ticked shows the card; the arrow keys still walk the pack.
    void cardLeavesTheKeyboardWithThePack()
    {
        Booster f;
        ClientWindow& w = f.window();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.deliver(QStringLiteral("BOOSGElk|RShock|UTide|~"));
        auto* lstPack = child<QListWidget>(&w, "lstPack");
        lstPack->setFocus();
        QTest::mouseClick(lstPack->viewport(), Qt::LeftButton, {}, rowCentre(lstPack, 0));
        QVERIFY(f.desktop.get<CardWindow>().isVisible());
        // Pending events are processed before the check, so that a late activation of the card
        // window, if there were one, would show in focusWidget().
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "lstPack"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(lstPack->currentRow(), 1);
    }

    void infoBoxFromTheStore()
    {
        ClientDesktop d;
        d.session->settings().write(QStringLiteral("Client"), QStringLiteral("ShowInfo"), QStringLiteral("0"));
        QVERIFY(!child<QCheckBox>(&d.desktop.get<ClientWindow>(), "chkInfo")->isChecked());
    }

    void sortBoxChoosesTheView()
    {
        Booster f;
        ClientWindow& w = f.window();
        auto* chkSort = child<QCheckBox>(&w, "chkSort");
        QVERIFY(chkSort->isChecked());
        // The two lists take turns: unticked shows lstPickedNS and disables the colour frame,
        // ticked brings back lstPicked and enables the frame.
        chkSort->click();
        QVERIFY(child<QListView>(&w, "lstPickedNS")->isVisible());
        QVERIFY(!child<QListView>(&w, "lstPicked")->isVisible());
        QVERIFY(!child<QFrame>(&w, "fraColors")->isEnabled());
        chkSort->click();
        QVERIFY(child<QListView>(&w, "lstPicked")->isVisible());
        QVERIFY(child<QFrame>(&w, "fraColors")->isEnabled());
    }

    void placementFromTheStore()
    {
        ClientDesktop d;
        // Top comes before left: 150 is y 10 and 300 is x 20. The entry holds no size, so the
        // window opens at its status size. The way back gives 30 * 15 = 450 and 45 * 15 = 675.
        d.session->settings().write(QStringLiteral("Forms"), QStringLiteral("Client"), QStringLiteral("150 300"));
        ClientWindow& w = d.desktop.get<ClientWindow>();
        QCOMPARE(w.pos(), QPoint(20, 10));
        QCOMPARE(w.outerSizeTwips(), QSize(3450, 975));
        w.move(45, 30);
        w.savePlacement();
        QCOMPARE(d.session->settings().read(QStringLiteral("Forms"), QStringLiteral("Client")), QStringLiteral("450 675"));
    }
};

QTEST_MAIN(TestClientWindow)
#include "tst_clientwindow.moc"
