#include "core/protocol/TcpConnection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <sys/socket.h>

namespace {

// What one end of a link reported, in order: the bytes that arrived, "closed", "failed".
struct Events {
    QStringList seen;
    void watch(Connection& c)
    {
        QObject::connect(&c, &Connection::received, [this](const QByteArray& bytes) {
            if (!seen.isEmpty() && seen.last().startsWith(QLatin1String("data:")))
                seen.last() += QString::fromLatin1(bytes);
            else
                seen.append(QStringLiteral("data:") + QString::fromLatin1(bytes));
        });
        QObject::connect(&c, &Connection::peerClosed, [this] { seen.append(QStringLiteral("closed")); });
        QObject::connect(&c, &Connection::failed, [this] { seen.append(QStringLiteral("failed")); });
    }
};

// A client connection and the server's end of it, over real loopback TCP.
struct Link {
    QTcpServer server;
    TcpConnection client;
    std::unique_ptr<TcpConnection> accepted;

    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        QObject::connect(&server, &QTcpServer::newConnection,
                         [this] { accepted = std::make_unique<TcpConnection>(server.nextPendingConnection()); });
        client.connectTo(QStringLiteral("127.0.0.1"), server.serverPort());
        return QTest::qWaitFor([this] { return accepted && client.state() == Connection::State::Connected; }, 5000);
    }
};

// Ends the link from this side with a reset instead of the orderly close.
void resetFrom(TcpConnection& end)
{
    auto* socket = end.findChild<QTcpSocket*>();
    QVERIFY(socket);
    const linger now{1, 0};
    QCOMPARE(::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now), 0);
    end.close();
}

} // namespace

// How a TCP link's ends read: every drop of a player, and every client's "Server disconnect."
// or "Connection error!", rests on this.
class TestTcpConnection : public QObject {
    Q_OBJECT

private slots:
    void refusedConnectIsAnError()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();  // nobody listens there now

        TcpConnection client;
        Events events;
        events.watch(client);
        client.connectTo(QStringLiteral("127.0.0.1"), port);
        QTRY_COMPARE(events.seen, QStringList{"failed"});
        QVERIFY(client.state() != Connection::State::Connected);
    }

    void howTheOtherEndReads_data()
    {
        QTest::addColumn<bool>("serverEnds");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("server closes after CLOS") << true << false << QStringList{"data:CLOS~", "closed"};
        QTest::newRow("server resets") << true << true << QStringList{"failed", "closed"};
        QTest::newRow("client closes after DROP") << false << false << QStringList{"data:DROP~", "closed"};
        QTest::newRow("client resets") << false << true << QStringList{"failed", "closed"};
    }
    void howTheOtherEndReads()
    {
        QFETCH(bool, serverEnds);
        QFETCH(bool, reset);
        QFETCH(QStringList, seen);
        Link link;
        QVERIFY(link.open());
        TcpConnection& ender = serverEnds ? *link.accepted : link.client;
        TcpConnection& other = serverEnds ? link.client : *link.accepted;
        Events events;
        events.watch(other);
        if (reset) {
            resetFrom(ender);
        } else {
            ender.write(serverEnds ? QStringLiteral("CLOS~") : QStringLiteral("DROP~"));
            ender.close();
        }
        // An owner that keeps the link after an error still hears that it is gone.
        QTRY_COMPARE(events.seen, seen);
    }

    // The client's way: an error closes the link at once, and nothing follows it.
    void anErrorClosedByItsOwnerEndsThere()
    {
        Link link;
        QVERIFY(link.open());
        Events events;
        events.watch(link.client);
        connect(&link.client, &Connection::failed, &link.client, &TcpConnection::close);
        resetFrom(*link.accepted);
        QTRY_COMPARE(events.seen, QStringList{"failed"});
        QCOMPARE(link.client.state(), Connection::State::Closed);
        QCoreApplication::processEvents();
        QCOMPARE(events.seen, QStringList{"failed"});
    }
};

QTEST_GUILESS_MAIN(TestTcpConnection)
#include "tst_tcpconnection.moc"
