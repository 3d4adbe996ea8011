/*
 * Runs a client session over a fake connection and checks what the link writes, the status text
 * and light it shows, and the timers it keeps running. Each test builds its own ClientSession, so
 * nothing carries over from one to the next. Input comes from deliver() or from open(),
 * closeFromPeer() and fail() on the connection. Timer handlers are called by hand, so no test
 * waits for real time.
 */
#include "ClientJoin.h"
#include "ClientSession.h"

#include "core/chat/ChatLog.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Light = ClientLink::Light;

// The link to the server: connecting, the ping, framing, the status and light, and the ways
// a connection ends.
class TestClientLink : public QObject {
    Q_OBJECT

private slots:
    void pingGoesOutOnlyWhileConnected()
    {
        ClientSession s;
        // The timer already runs before any connection exists, so the tick itself has to decide
        // whether a ping may go out.
        QVERIFY(s.clientLink().tmrMisc().isActive());
        QCOMPARE(s.clientLink().tmrMisc().interval(), 1000);
        s.clientLink().miscTick();
        s.client().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.5"), 5252);
        // The first tick came before any attempt, this one while the attempt is still pending;
        // neither may write.
        s.clientLink().miscTick();
        QCOMPARE(s.connection->written(), QString());

        s.connection->open();
        s.clientLink().miscTick();
        // take() also empties what was written, so the empty check after the close proves that the
        // last tick added nothing.
        QCOMPARE(s.connection->take(), QStringLiteral("PING~"));

        s.connection->closeFromPeer();
        s.clientLink().miscTick();
        QCOMPARE(s.connection->written(), QString());
    }

    void framingAcrossChunksAndLineBreaks()
    {
        ClientSession s;
        s.connectAs();
        s.deliver(QStringLiteral("HE"));
        s.deliver(QStringLiteral("LO2~PI\r\n"));
        // Only HELO2 is complete so far. The line break after "PI" is dropped and the two letters
        // wait for the rest.
        QCOMPARE(s.connection->take(), ClientJoin::text(QStringLiteral("Ann")));
        s.deliver(QStringLiteral("NG~~PONG~"));
        // "PI" and "NG~" join into PING, which is answered. The empty message between the two
        // tildes and the PONG draw no reply.
        QCOMPARE(s.connection->take(), QStringLiteral("PONG~"));
    }

    void statusFromServer()
    {
        ClientSession s;
        s.greetAs(4);
        s.deliver(QStringLiteral("STATDraft in progress~"));
        QCOMPARE(s.clientLink().statusText(), QStringLiteral("Draft in progress"));
    }

    // A close right after the server's status line keeps the line: it says why.
    void closeKeepsTheServersReason_data()
    {
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("status");
        QTest::newRow("draft in progress") << "STATDraft in progress~CLOS~" << "Draft in progress";
        QTest::newRow("name taken") << "STATName taken~CLOS~" << "Name taken";
        // PONG makes the status line no longer the last message before CLOS, so the general text
        // replaces it.
        QTest::newRow("traffic between") << "STATDraft in progress~PONG~CLOS~" << "Connection closed";
    }
    void closeKeepsTheServersReason()
    {
        QFETCH(QString, bytes);
        QFETCH(QString, status);
        ClientSession s;
        s.greetAs(4);
        s.deliver(bytes);
        QVERIFY(s.client().isClosed());
        QCOMPARE(s.clientLink().statusText(), status);
    }

    void serverCloseCommand()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("CLOS~"));
        QCOMPARE(s.connection->closes, 1);
        QVERIFY(s.client().isClosed());
        QCOMPARE(s.clientLink().statusText(), QStringLiteral("Connection closed"));
        QCOMPARE(s.clientLink().light(), Light::Red);
        QVERIFY(!s.clientLink().tmrMisc().isActive());
        QVERIFY(!s.session->chatLog().inputEnabled());
        // With input disabled the chat line is ignored rather than queued, so nothing is written
        // to the closed connection.
        QCOMPARE(s.session->chatLog().submit(QStringLiteral("hello")), ChatLog::Outcome::Ignored);
        QCOMPARE(s.connection->written(), QString());
    }

    void serverDisconnect()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy closed(&s.clientLink(), &ClientLink::serverClosed);
        s.connection->closeFromPeer();
        QCOMPARE(closed.count(), 1);
        QVERIFY(s.client().isClosed());
        QCOMPARE(s.clientLink().statusText(), QStringLiteral("Server disconnect."));
        QCOMPARE(s.clientLink().light(), Light::Red);
    }

    void endlessMessageCountsAsDisconnect()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy closed(&s.clientLink(), &ClientLink::serverClosed);
        // 70 * 1024 is 71680 characters with no closing tilde, so the message never ends. The
        // status line before it doesn't survive: the disconnect text replaces "fine".
        s.deliver(QStringLiteral("STATfine~MESG") + QString(70 * 1024, QLatin1Char('x')));
        QCOMPARE(s.clientLink().statusText(), QStringLiteral("Server disconnect."));
        QCOMPARE(closed.count(), 1);
        QVERIFY(s.client().isClosed());
        // The unfinished text is dropped with the connection, so it can't run into the first
        // message of a later one.
        QCOMPARE(s.clientLink().pendingMessage(), QString());
    }

    void socketErrorIsReported()
    {
        ClientSession s;
        s.client().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.5"), 5252);
        QSignalSpy errors(&s.clientLink(), &ClientLink::connectionError);
        // The connection was never opened, so this is an error during the attempt itself.
        s.connection->fail();
        QCOMPARE(errors.count(), 1);
        QVERIFY(s.client().isClosed());
    }

    void serverStatusOutlivesTheClose_data()
    {
        QTest::addColumn<QString>("lastWords");
        QTest::addColumn<QString>("status");
        QTest::newRow("turned away") << "STATServer is full~" << "Server is full";
        // The second tilde ends an empty message, which doesn't count as traffic and leaves the
        // reason standing.
        QTest::newRow("a keep-alive after it") << "STATServer is full~~" << "Server is full";
        QTest::newRow("traffic after it") << "STATDraft in progress~PONG~" << "Server disconnect.";
        QTest::newRow("no status") << "PONG~" << "Server disconnect.";
    }
    void serverStatusOutlivesTheClose()
    {
        QFETCH(QString, lastWords);
        QFETCH(QString, status);
        ClientSession s;
        // No greeting has arrived yet, so a reason sent before HELO is kept as well.
        s.connectAs();
        s.deliver(lastWords);
        s.connection->closeFromPeer();
        QCOMPARE(s.clientLink().statusText(), status);
        QCOMPARE(s.clientLink().light(), Light::Red);
        QVERIFY(s.client().isClosed());
    }

    void connectWithoutAnswer_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("no answer") << false;
        QTest::newRow("answered") << true;
    }
    void connectWithoutAnswer()
    {
        QFETCH(bool, answered);
        ClientSession s;
        QVERIFY(!s.clientLink().tmrConnect().isActive());
        s.client().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.5"), 5252);
        QVERIFY(s.clientLink().tmrConnect().isActive());
        QCOMPARE(s.clientLink().tmrConnect().interval(), 10000);
        if (answered)
            s.connection->open();
        QCOMPARE(s.clientLink().tmrConnect().isActive(), !answered);
        QSignalSpy errors(&s.clientLink(), &ClientLink::connectionError);
        // Called by hand in both rows: unanswered, it reports one error and closes; answered, it
        // must leave the open connection alone.
        s.clientLink().connectTick();
        QCOMPARE(errors.count(), answered ? 0 : 1);
        QCOMPARE(s.client().isClosed(), !answered);
        QVERIFY(!s.clientLink().tmrConnect().isActive());
        // A later attempt gets its own ten seconds.
        s.client().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.6"), 5252);
        QVERIFY(s.clientLink().tmrConnect().isActive());
        QCOMPARE(s.connection->connectHost, QStringLiteral("10.0.0.6"));
        QCOMPARE(s.clientLink().statusText(), QStringLiteral("Connecting..."));
    }

    void errorWhileLeavingFinishesTheLeaving()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy errors(&s.clientLink(), &ClientLink::connectionError);
        QSignalSpy finished(&s.clientLink(), &ClientLink::quitFinished);
        s.client().quit();
        s.connection->fail();
        QCOMPARE(errors.count(), 0);
        QCOMPARE(finished.count(), 1);
        QVERIFY(s.client().isClosed());
        // The pending close is cancelled, so the timer can't finish the leaving a second time.
        QVERIFY(!s.clientLink().tmrClose().isActive());
    }

    void leavingSendsDropThenCloses()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy finished(&s.clientLink(), &ClientLink::quitFinished);
        s.client().quit();
        QCOMPARE(s.connection->take(), QStringLiteral("DROP~"));
        QVERIFY(s.clientLink().tmrClose().isActive());
        QCOMPARE(s.clientLink().tmrClose().interval(), 500);
        // Quitting only sends DROP and starts the 500 ms timer; the connection stays open until
        // closeTick().
        QVERIFY(!s.client().isClosed());
        s.clientLink().closeTick();
        QVERIFY(s.client().isClosed());
        QCOMPARE(finished.count(), 1);
        QVERIFY(!s.clientLink().tmrClose().isActive());
    }

    void closeAllClosesTheClient()
    {
        ClientSession s;
        s.greetAs(1);
        // Unlike quit(), this closes at once, with no tick needed.
        s.session->closeAll();
        QVERIFY(s.client().isClosed());
    }
};

// Supplies an application object without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestClientLink)
#include "tst_clientlink.moc"
