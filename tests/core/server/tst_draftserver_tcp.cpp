#include "JoinAs.h"
#include "ScriptedRandom.h"
#include "TestSettings.h"

#include "core/table/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "core/server/TcpListener.h"
#include "core/shell/Settings.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// A plain TCP client, as any program that speaks the protocol would be. Each one binds its
// own loopback address, because the server turns away a second connection from one address.
class Client {
public:
    Client(const QString& local, quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.bind(QHostAddress(local), 0);
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }

    // Waits for exactly `text` to be what has arrived since the last call.
    bool hears(const QByteArray& text)
    {
        const bool ok = QTest::qWaitFor([&] { return received.size() >= text.size(); }, 5000);
        const QByteArray got = received;
        received.clear();
        if (!ok || got != text)
            qWarning() << "heard" << got << "expected" << text;
        return ok && got == text;
    }

    // The text, then this connection's own seat key.
    bool hearsWithKey(const QByteArray& text)
    {
        const qsizetype size = text.size() + 4 + 32 + 1;
        const bool ok = QTest::qWaitFor([&] { return received.size() >= size; }, 5000);
        const QByteArray got = received;
        received.clear();
        static const QRegularExpression key(QStringLiteral("^SKEY[0-9a-f]{32}~$"));
        const bool same = got.startsWith(text) && key.match(QString::fromLatin1(got.mid(text.size()))).hasMatch();
        if (!ok || !same)
            qWarning() << "heard" << got << "expected" << text << "and a key";
        return ok && same;
    }

    void say(const QByteArray& text)
    {
        socket.write(text);
        socket.flush();
    }

    QTcpSocket socket;
    QByteArray received;
};

QByteArray eightNames(const QStringList& names)
{
    QByteArray text;
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("NAME%1%2~").arg(i).arg(i < names.size() ? names.at(i) : QString()).toLatin1();
    return text;
}

QString loopback(int n) { return QStringLiteral("127.0.0.%1").arg(n); }

} // namespace

class TestDraftServerTcp : public QObject {
    Q_OBJECT

private slots:
    void playersJoinChatAndLeaveOverLoopback();
};

void TestDraftServerTcp::playersJoinChatAndLeaveOverLoopback()
{
    TestSettingsFile file;
    Settings settings(file.path());
    DraftInfo info;
    auto* listener = new TcpListener(TcpListener::loopbackAddresses(9));
    ScriptedRandom random;
    DraftServer server(settings, info, std::unique_ptr<Listener>(listener), random);
    server.tmrPoke().stop();  // the keep-alive would interleave "~" with what the test reads
    QVERIFY(server.slotTable().listen(0));
    const quint16 port = server.slotTable().port();
    QVERIFY(port != 0);

    Client ann(loopback(1), port);
    QVERIFY(ann.hears("HELO1~"));
    ann.say(joinAs(QStringLiteral("Ann")).toLatin1());
    QVERIFY(ann.hearsWithKey("MESGAnn has joined~NAME0Ann~ADDR0127.0.0.1~" + eightNames({"Ann"})));

    Client bob(loopback(2), port);
    QVERIFY(bob.hears("HELO2~"));
    // Split at an awkward place and with a line break inside: still one message each.
    bob.say("VERS1.4~NA");
    QVERIFY(QTest::qWaitFor([&] { return server.slotTable().pendingMessage(1) == QLatin1String("NA"); }, 5000));
    bob.say("ME\r\nBob~");
    const QByteArray bobJoined = "MESGBob has joined~NAME1Bob~ADDR1127.0.0.2~";
    QVERIFY(bob.hearsWithKey(bobJoined + eightNames({"Ann", "Bob"})));
    QVERIFY(ann.hears(bobJoined));
    QCOMPARE(info.row(DraftInfo::Addresses, 1), QStringLiteral("127.0.0.2"));

    Client twin(loopback(1), port);
    QVERIFY(twin.hears("HELO3~MESGDuplicate connection~CLOS~"));
    twin.socket.disconnectFromHost();
    QVERIFY(ann.hears("DROP2~"));
    QVERIFY(bob.hears("DROP2~"));

    ann.say("MESG<Ann> hello~PING~");
    QVERIFY(ann.hears("MESG<Ann> hello~PONG~"));
    QVERIFY(bob.hears("MESG<Ann> hello~"));

    // Fill slots 3 to 8; the ninth player is told the server is full and is closed.
    std::vector<std::unique_ptr<Client>> more;
    for (int i = 3; i <= 8; ++i) {
        more.push_back(std::make_unique<Client>(loopback(i), port));
        QVERIFY(more.back()->hears(QStringLiteral("HELO%1~").arg(i).toLatin1()));
    }
    Client ninth(loopback(9), port);
    QVERIFY(ninth.hears("STATServer is full~"));
    QVERIFY(QTest::qWaitFor([&] { return ninth.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(server.slotTable().isListening());

    bob.socket.disconnectFromHost();
    QVERIFY(ann.hears("MESGBob disconnected~DROP1~"));
    QCOMPARE(server.players().shownName(1), QStringLiteral(" "));
}

QTEST_GUILESS_MAIN(TestDraftServerTcp)
#include "tst_draftserver_tcp.moc"
