#include "ClientDesktop.h"

#include "chat/ChatWindow.h"
#include "client/ClientWindow.h"
#include "client/Shapes.h"
#include "server/DraftInfoWindow.h"
#include "server/ServerWindow.h"
#include "shell/Settings.h"
#include "shell/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>

class TestClientWindow : public QObject {
    Q_OBJECT

    // A client window connected as "Ann" and greeted as slot `slot`.
    struct Fixture : ClientDesktop {
        explicit Fixture(int slot = 1)
        {
            window().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"), 5252);
            connection->open();
            deliver(QStringLiteral("HELO%1~").arg(slot));
            connection->take();
        }
        ClientWindow& window() { return desktop.get<ClientWindow>(); }
    };

private slots:
    void statusWindowUntilTheDraftType()
    {
        ClientDesktop d;
        ClientWindow& w = d.desktop.get<ClientWindow>();
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillmoor Client"));
        QCOMPARE(w.outerSizeTwips(), QSize(3450, 975));
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Connecting..."));
        QCOMPARE(w.shaLight->fillColor(), QColor(255, 0, 0));
        QVERIFY(!w.isVisible());
        w.startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"), 5252);
        QVERIFY(w.isVisible());
        d.connection->open();
        d.deliver(QStringLiteral("HELO2~"));
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Connected as 2"));
        QCOMPARE(w.shaLight->fillColor(), QColor(0, 255, 0));
        d.deliver(QStringLiteral("PONG~"));
        QCOMPARE(w.shaLight->fillColor(), QColor(0, 192, 0));
    }

    void layoutByDraftType_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("booster");
        QTest::addColumn<bool>("rochester");
        QTest::addColumn<bool>("tick");
        QTest::newRow("booster") << "INFOB~" << QSize(5865, 5145) << true << false << true;
        QTest::newRow("timed rochester") << "INFOR125~" << QSize(5865, 7200) << false << true << true;
        QTest::newRow("untimed rochester") << "INFOR025~" << QSize(5865, 7200) << false << true << false;
        QTest::newRow("unknown type") << "INFOQ~" << QSize(5865, 975) << false << false << true;
    }
    void layoutByDraftType()
    {
        QFETCH(QString, info);
        QFETCH(QSize, size);
        QFETCH(bool, booster);
        QFETCH(bool, rochester);
        QFETCH(bool, tick);
        Fixture f;
        f.deliver(info);
        ClientWindow& w = f.window();
        QCOMPARE(w.outerSizeTwips(), size);
        QCOMPARE(w.fraBooster->isVisible(), booster);
        QCOMPARE(w.fraRoch->isVisible(), rochester);
        QCOMPARE(w.lblTick->isVisibleTo(w.fraRoch), tick);
        if (rochester) {
            for (QLabel* name : w.lblNameR)
                QVERIFY(!name->isEnabled());
        }
    }

    void boosterTableShowsSeats()
    {
        Fixture f(3);
        ClientWindow& w = f.window();
        f.deliver(QStringLiteral("NAME0Bob~NAME2Ann~SEAT05~SEAT21~INFOB~"));
        QCOMPARE(w.lblNameB[5]->text(), QStringLiteral("Bob"));
        QCOMPARE(w.lblNameR[5]->text(), QStringLiteral("Bob"));
        QCOMPARE(w.shaSeat[5]->fillColor(), QColor(255, 0, 0));
        QCOMPARE(w.shaSeat[5]->borderColor(), QColor(0, 0, 0));
        QCOMPARE(w.shaSeat[1]->borderColor(), QColor(255, 255, 255));
        QCOMPARE(w.shaSeat[0]->fillColor(), QColor(224, 224, 224));
        f.deliver(QStringLiteral("BSTA5~"));
        QCOMPARE(w.shaSeat[5]->fillColor(), QColor(0, 255, 0));
        QVERIFY(w.lblNameB[1]->alignment() & Qt::AlignRight);
        QCOMPARE(w.shaSeat[0]->geometry(), Twips::rect(1440, 855, 135, 135));
        QCOMPARE(w.fraBooster->geometry(), Twips::rect(0, 3600, 3255, 1215));
    }

    void roundsFlipTheArrows()
    {
        Fixture f;
        ClientWindow& w = f.window();
        f.deliver(QStringLiteral("INFOB~"));
        QVERIFY(w.imgCCW->isVisibleTo(w.fraBooster));
        QVERIFY(!w.imgCW->isVisibleTo(w.fraBooster));
        f.deliver(QStringLiteral("ROUN1~"));
        QCOMPARE(w.lblRound->text(), QStringLiteral("1"));
        QVERIFY(w.imgCW->isVisibleTo(w.fraBooster));
        QVERIFY(!w.imgCCW->isVisibleTo(w.fraBooster));
        f.deliver(QStringLiteral("ROUN2~"));
        QVERIFY(!w.imgCW->isVisibleTo(w.fraBooster));
        QVERIFY(w.imgCCW->isVisibleTo(w.fraBooster));
    }

    void rochesterReadiness()
    {
        Fixture f;
        ClientWindow& w = f.window();
        f.deliver(QStringLiteral("INFOR120~RSTA2~"));
        QVERIFY(w.lblNameR[2]->isEnabled());
        QVERIFY(!w.lblNameR[3]->isEnabled());
    }

    void leavingWhileConnected_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void leavingWhileConnected()
    {
        QFETCH(bool, answer);
        Fixture f;
        ClientWindow& w = f.window();
        f.prompter.answers = {answer};
        w.close();
        QCOMPARE(f.prompter.texts(), QStringList{"Are you sure?"});
        QCOMPARE(f.prompter.shown.first().title, QStringLiteral("Quillmoor 1.4"));
        QCOMPARE(f.prompter.shown.first().kind, FakePrompter::Kind::Ask);
        QVERIFY(w.isVisible());
        QCOMPARE(f.connection->take(), answer ? QStringLiteral("DROP~") : QString());
        QCOMPARE(f.client().tmrClose().isActive(), answer);
        QVERIFY(!f.desktop.hasEnded());
        if (!answer)
            return;
        f.deliver(QStringLiteral("MESGAnn intentionally dropped.~"));
        QVERIFY(f.desktop.isShowing<ChatWindow>());
        f.client().closeTick();
        QVERIFY(f.client().isClosed());
        QVERIFY(!w.isVisible());
        QVERIFY(!f.desktop.isShowing<ChatWindow>());
        QVERIFY(f.desktop.hasEnded());
        QCOMPARE(f.session->settings().readAll(QStringLiteral("Forms")).size(), 0);
    }

    void hostLeavingKeepsTheServer()
    {
        Fixture f;
        f.desktop.get<ServerWindow>().show();
        f.client().quit();
        f.client().closeTick();
        QVERIFY(!f.window().isVisible());
        QVERIFY(!f.desktop.hasEnded());
    }

    void closingWhenClosedSavesAndEnds()
    {
        Fixture f;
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
        f.connection->closeFromPeer();
        ClientWindow& w = f.window();
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Server disconnect."));
        QCOMPARE(w.shaLight->fillColor(), QColor(255, 0, 0));
        QVERIFY(w.isVisible());
        QVERIFY(!f.desktop.isShowing<ChatWindow>());
        // Nothing more goes out.
        f.client().miscTick();
        QCOMPARE(f.connection->written(), QString());
    }

    void socketErrorEndsTheProgram()
    {
        ClientDesktop d;
        d.desktop.get<ClientWindow>().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"), 5252);
        d.connection->fail();
        QCOMPARE(d.prompter.texts(), QStringList{"Connection error!"});
        QCOMPARE(d.prompter.shown.first().title, QStringLiteral("Quillmoor 1.4"));
        QVERIFY(d.desktop.hasEnded());
    }

    void draftOverHandsOver()
    {
        Fixture f;
        int deckBuilderShown = 0;
        f.window().showDeckBuilder = [&] { ++deckBuilderShown; };
        f.deliver(QStringLiteral("INFOB~OVER~"));
        QCOMPARE(deckBuilderShown, 1);
        QVERIFY(f.desktop.isShowing<DraftInfoWindow>());
        QVERIFY(!f.window().isVisible());
        QVERIFY(!f.client().isClosed());
    }

    void placementFromTheStore()
    {
        ClientDesktop d;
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
