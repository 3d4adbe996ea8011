#include "core/protocol/Limits.h"
#include "core/protocol/TcpConnection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A plain socket connected to the server, for a peer that does what no client of ours does.
int rawPeer(quint16 port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<TcpConnection> acceptOne(QTcpServer& server)
{
    if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000))
        return nullptr;
    return std::make_unique<TcpConnection>(server.nextPendingConnection());
}

// Ends the link from this side with a reset instead of the orderly close.
void resetFrom(TcpConnection& end)
{
    auto* socket = end.findChild<QTcpSocket*>();
    QVERIFY(socket);
    const linger now{1, 0};
    QCOMPARE(::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now), 0);
    end.close();
}

// The first bytes a plain socket receives, as one read hands them over.
QByteArray firstRead(int fd)
{
    QByteArray chunk;
    const bool arrived = QTest::qWaitFor(
        [&] {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                chunk = QByteArray(buffer, int(n));
            return n > 0;
        },
        5000);
    return arrived ? chunk : QByteArray();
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

    // What one turn writes leaves in one write, in order: a message for show travels with the
    // next one, and alone it still leaves.
    void aTurnsMessagesLeaveTogether()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const int peer = rawPeer(server.serverPort());
        QVERIFY(peer >= 0);
        std::unique_ptr<TcpConnection> host = acceptOne(server);
        QVERIFY(host);
        host->writeSoon("BSTA1~");
        host->write(QByteArray("BOOSAStone|BSky|~"));
        host->writeSoon("BSTA2~");
        QCOMPARE(firstRead(peer), QByteArray("BSTA1~BOOSAStone|BSky|~BSTA2~"));
        host->writeSoon("RSTA3~");
        QCOMPARE(firstRead(peer), QByteArray("RSTA3~"));
        ::close(peer);
    }

    // The connections of a turn share one clock: one that goes before the turn ends takes only
    // its own bytes with it, held or not.
    void aConnectionGoneBeforeTheTurnEnds()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const int first = rawPeer(server.serverPort());
        std::unique_ptr<TcpConnection> gone = acceptOne(server);
        const int second = rawPeer(server.serverPort());
        std::unique_ptr<TcpConnection> kept = acceptOne(server);
        QVERIFY(first >= 0 && second >= 0 && gone && kept);
        gone->write(QByteArray("BOOSAStone|~"));
        gone->writeSoon("BSTA1~");
        kept->writeSoon("BSTA1~");
        kept->write(QByteArray("BOOSBSky|~"));
        gone.reset();
        QCOMPARE(firstRead(second), QByteArray("BSTA1~BOOSBSky|~"));
        kept->writeSoon("RSTA2~");
        QCOMPARE(firstRead(second), QByteArray("RSTA2~"));
        ::close(first);
        ::close(second);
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

    // A peer that never reads: what the host holds for it stays under the cap, and then the
    // peer is gone as if it had closed.
    void aPeerThatNeverReadsIsCutOff()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const int peer = rawPeer(server.serverPort(), 4096);
        QVERIFY(peer >= 0);
        std::unique_ptr<TcpConnection> host = acceptOne(server);
        QVERIFY(host);
        Events events;
        events.watch(*host);

        const QByteArray line = QByteArray(1000, 'x') + '~';
        const qint64 enough = 64LL * 1024 * 1024;
        qint64 written = 0;
        // A line per turn of the event loop, as a draft writes, until the peer is cut off.
        while (!events.seen.contains(QStringLiteral("closed")) && written < enough) {
            host->write(line);
            written += line.size();
            QCoreApplication::processEvents();
        }
        ::close(peer);
        QCOMPARE(events.seen, QStringList{"closed"});
        QCOMPARE(host->state(), Connection::State::Closed);
        // The cap, plus what the system's own buffers took before they were full.
        QVERIFY2(written < Limits::kMaxUnsentBytes + 16 * 1024 * 1024, qPrintable(QString::number(written)));
        host->write(line);  // writing to a link that is gone does nothing
        QCOMPARE(events.seen, QStringList{"closed"});
    }

    // One peer floods while another says one line: the line is heard while the flood goes on,
    // and no turn reads more than a chunk of the flood.
    void aFloodDoesNotStarveAnotherPeer()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const int flooder = rawPeer(server.serverPort());
        QVERIFY(flooder >= 0);
        std::unique_ptr<TcpConnection> flood = acceptOne(server);
        const int honest = rawPeer(server.serverPort());
        QVERIFY(honest >= 0);
        std::unique_ptr<TcpConnection> heard = acceptOne(server);
        QVERIFY(flood && heard);

        qint64 floodRead = 0;
        qint64 largestRead = 0;
        qint64 floodReadWhenHeard = -1;
        QByteArray honestBytes;
        connect(flood.get(), &Connection::received, this, [&](const QByteArray& bytes) {
            floodRead += bytes.size();
            largestRead = std::max<qint64>(largestRead, bytes.size());
        });
        connect(heard.get(), &Connection::received, this, [&](const QByteArray& bytes) {
            honestBytes += bytes;
            if (floodReadWhenHeard < 0)
                floodReadWhenHeard = floodRead;
        });

        const qint64 total = 32LL * 1024 * 1024;
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            const QByteArray chunk(64 * 1024, 'y');  // one endless message
            for (qint64 sent = 0; sent < total && !stop;) {
                const ssize_t n = ::send(flooder, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        });
        QVERIFY(QTest::qWaitFor([&] { return floodRead >= 4 * Limits::kReadChunkBytes; }, 10000));
        QCOMPARE(::send(honest, "MESGhi~", 7, MSG_NOSIGNAL), ssize_t(7));
        const bool wasHeard = QTest::qWaitFor([&] { return honestBytes == "MESGhi~"; }, 10000);
        stop = true;
        flood->close();
        ::shutdown(flooder, SHUT_RDWR);
        writer.join();
        ::close(flooder);
        ::close(honest);
        QVERIFY(wasHeard);
        QVERIFY2(floodReadWhenHeard < total, qPrintable(QString::number(floodReadWhenHeard)));
        QVERIFY2(largestRead <= Limits::kReadChunkBytes, qPrintable(QString::number(largestRead)));
    }
};

QTEST_GUILESS_MAIN(TestTcpConnection)
#include "tst_tcpconnection.moc"
