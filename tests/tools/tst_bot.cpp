#include "BuiltSets.h"
#include "Bot.h"
#include "ClientJoin.h"
#include "LoopbackProgram.h"
#include "TestSettings.h"

#include "core/Session.h"
#include "core/draft/DraftStart.h"
#include "core/server/DraftServer.h"
#include "core/shell/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// The headless player against a scripted server on loopback: what it answers, byte for byte.
class TestBot : public QObject {
    Q_OBJECT

private slots:
    // A pack entry without its colour letter never comes from our server; the bot still picks.
    void picksFromAPackWithAnEntryWithoutColour()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Bot bot(QStringLiteral("Bea"), QStringLiteral("127.0.0.1"), server.serverPort(), 0);
        QSignalSpy finished(&bot, &Bot::finished);
        bot.start();

        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();
        QByteArray heard;
        connect(peer, &QTcpSocket::readyRead, this, [&] { heard += peer->readAll(); });
        peer->write("HELO1~INFOB~BOOS|GElk|~");
        QTRY_VERIFY(heard.contains("CARD~BPCKGElk|~"));
        QVERIFY(heard.startsWith(ClientJoin::bytes(QStringLiteral("Bea"))));
        QCOMPARE(bot.picks(), 1);

        peer->write("CLOS~");
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
    }

    // A Rochester pack: the review answered at once, a pick on its own turn, the pause confirmed.
    void draftsARochesterPack()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Bot bot(QStringLiteral("Bea"), QStringLiteral("127.0.0.1"), server.serverPort(), 0);
        bot.start();
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();
        QByteArray heard;
        connect(peer, &QTcpSocket::readyRead, this, [&] { heard += peer->readAll(); });
        peer->write("HELO2~NAME0Al~NAME1Bea~SEAT00~SEAT11~INFOR125~BOOSGElk|RShock|UTide|~REVW~");
        QTRY_VERIFY(heard.endsWith("RROK~"));
        heard.clear();
        // Al's turn, then the bot's: only the second brings a pick.
        peer->write("TURN1~RPCK00~TURN2~");
        QTRY_VERIFY(heard.contains("RPCK"));
        QCOMPARE(heard, QByteArray("CARDRShock~RPCK0~"));
        QCOMPARE(bot.picks(), 1);
        heard.clear();
        peer->write("RPCK10~TURN1~RPCK00~RPAU~");
        QTRY_COMPARE(heard, QByteArray("RPOK~"));
    }
    // A host alone fills the table with seven bots and runs a whole Rochester draft, timed
    // and untimed: every bot answers each review, picks on its own turn, confirms each pause.
    void sevenBotsDraftARochesterDraft_data()
    {
        QTest::addColumn<bool>("timed");
        QTest::newRow("timed") << true;
        QTest::newRow("untimed") << false;
    }
    void sevenBotsDraftARochesterDraft()
    {
        QFETCH(bool, timed);
        const BuiltSets sets;
        QVERIFY(sets.entered());

        LoopbackProgram host(8);
        DraftServer& server = host.server();
        QTemporaryDir logs;  // the draft logs stay out of the sets folder
        server.logs().setLogFolder(logs.path());
        QVERIFY(server.slotTable().listen(0));
        const quint16 port = server.slotTable().port();
        QVERIFY(port > 0);

        std::vector<std::unique_ptr<Bot>> bots;
        for (int i = 0; i < 7; ++i) {
            bots.push_back(std::make_unique<Bot>(QStringLiteral("Bot%1").arg(i + 1),
                                                 QStringLiteral("127.0.0.%1").arg(i + 2), port, 0));
            bots.back()->start();
            QTRY_COMPARE(server.players().playerName(i), QStringLiteral("Bot%1").arg(i + 1));
        }

        DraftSetup setup;
        setup.type = DraftType::Rochester;
        setup.timed = timed;
        setup.packCount = 3;
        setup.packSets = QStringList{"Marrowdeep", "Saltglass Coast", "Marrowdeep", "", "", ""};
        QCOMPARE(server.startDraft(setup), DraftServer::StartResult::Started);
        QTRY_COMPARE_WITH_TIMEOUT(server.draftState(), DraftPhase::Over, 60000);

        // Twenty-one packs, each picked to the last card.
        int picks = 0;
        for (const auto& bot : bots) {
            QVERIFY(bot->picks() > 0);
            picks += bot->picks();
        }
        QVERIFY(picks >= 21 * 10);
        host.session->closeAll();
    }

    // Started again while the draft runs with the seat key its last run kept, a bot that
    // rejoins answers the next greeting with BACK and the key; turned away too often, it gives up.
    void rejoinsWhenToldTheDraftRuns()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TestSettingsFile store;
        const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
        Settings(store.path()).write(Sections::kClient, {{QStringLiteral("SeatHost"), QStringLiteral("127.0.0.1")},
                                                         {QStringLiteral("SeatPort"), QString::number(server.serverPort())},
                                                         {QStringLiteral("SeatName"), QStringLiteral("Bea")},
                                                         {QStringLiteral("SeatKey"), key}});
        Bot bot(QStringLiteral("Bea"), QStringLiteral("127.0.0.1"), server.serverPort(), 0, nullptr, store.path());
        bot.setRejoins(true);
        QSignalSpy finished(&bot, &Bot::finished);
        bot.start();

        for (int attempt = 0; attempt <= Bot::kRejoinAttempts; ++attempt) {
            QTRY_VERIFY(server.hasPendingConnections());
            QTcpSocket* peer = server.nextPendingConnection();
            QByteArray heard;
            connect(peer, &QTcpSocket::readyRead, this, [&heard, peer] { heard += peer->readAll(); });
            peer->write("HELO4~");
            QTRY_VERIFY(heard.contains("NAME") || heard.contains("BACK"));
            QCOMPARE(heard.contains("BACKBea|" + key.toLatin1() + "~"), attempt > 0);
            peer->write("STATDraft in progress~CLOS~");
            QTRY_VERIFY(peer->state() != QAbstractSocket::ConnectedState || finished.count() > 0
                        || server.hasPendingConnections());
        }
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!server.hasPendingConnections());
    }
};

QTEST_GUILESS_MAIN(TestBot)
#include "tst_bot.moc"
