#include "Bot.h"
#include "ClientJoin.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestBot)
#include "tst_bot.moc"
