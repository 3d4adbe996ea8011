/*
 * Runs the real host program as a child process and plays a whole draft against it from this
 * process, with one misuse per data row injected at a chosen moment. The row's When decides
 * whether the misuse comes while Mal sits alone or after his first pick; its Attack picks the
 * branch of the strike lambda. The host's standard output and the bots' signals are gathered in
 * local variables throughout and judged only after the host has exited. A second, process-free
 * test pins down the escaping of control characters by Printable::escaped.
 */
#include "FreePort.h"

#include "Bot.h"
#include "Printable.h"
#include "core/client/DraftClient.h"
#include "core/protocol/Limits.h"
#include "core/protocol/Wire.h"

#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr int kSeats = 8;
constexpr int kPicks = 45;
// The limit of each single wait, not of a test: the last wait has to cover the rest of the draft
// within it.
constexpr int kDeadlineMs = 60000;
// What a host of this table may take at its peak, whatever one peer sends. The sanitizer's
// shadow memory comes on top.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakKb = 512 * 1024;
#else
// In kB, the unit of the host's own report: 64 * 1024 is 64 MB, and the sanitizer build gets 512
// MB.
constexpr long kPeakKb = 64 * 1024;
#endif

// The environment variable must name the build folder; when it is unset the path would begin at
// the root.
QString binary(const QString& relative) { return qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + '/' + relative; }
QString loopback(int n) { return QStringLiteral("127.0.0.%1").arg(n); }

// A hand-written client from a loopback address of its choice.
struct Stranger {
    explicit Stranger(int address, quint16 port)
    {
        // Everything received is kept and never cleared, so hears() also finds text that came
        // before it was called. The lambda holds this object's address, so a Stranger must stay
        // where it was made.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { heard += socket.readAll(); });
        // Binding first fixes the source address the host sees; port 0 leaves the choice of source
        // port to the system.
        socket.bind(QHostAddress(loopback(address)), 0);
        socket.connectToHost(QHostAddress(loopback(address)), port);
    }
    bool hears(const QByteArray& text)
    {
        return QTest::qWaitFor([&] { return heard.contains(text); }, kDeadlineMs);
    }
    // Call it after hears(): a socket that has not connected yet counts as unconnected too.
    bool closedByServer()
    {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kDeadlineMs);
    }
    void say(const QByteArray& text) { socket.write(text); }

    QTcpSocket socket;
    QByteArray heard;
};

} // namespace

// One scripted attacker at a table of quillmoor-host and eight bots over loopback TCP. The
// attacker is a bot that drafts like the others (Mal, the first to join, from 127.0.0.9) and
// sends what no honest client would, or a stranger beside it. Whatever it tries, every bot
// drafts its 45 cards and sends its code, nobody is dropped, the host stays within its memory
// bound and its output holds no control character.
class TestAttacks : public QObject {
    Q_OBJECT

    enum class When { Lobby, Draft };
    enum class Attack { LongChat, LongName, Codes, PingFlood, ChatFlood, OneAddress, ControlName };

private slots:
    void tableSurvives_data();
    void tableSurvives();
    void hostOutputShowsControlsEscaped_data();
    void hostOutputShowsControlsEscaped();
};

void TestAttacks::tableSurvives_data()
{
    QTest::addColumn<When>("when");
    QTest::addColumn<Attack>("attack");
    QTest::newRow("65,000-character chat line in the lobby") << When::Lobby << Attack::LongChat;
    QTest::newRow("65,000-character chat line during the draft") << When::Draft << Attack::LongChat;
    QTest::newRow("65,000-character name in the lobby") << When::Lobby << Attack::LongName;
    QTest::newRow("65,000-character name during the draft") << When::Draft << Attack::LongName;
    QTest::newRow("10,000 CODE messages") << When::Draft << Attack::Codes;
    QTest::newRow("a PING flood") << When::Draft << Attack::PingFlood;
    QTest::newRow("a chat flood") << When::Draft << Attack::ChatFlood;
    QTest::newRow("eight connections from one address") << When::Lobby << Attack::OneAddress;
    QTest::newRow("a name with ESC, BEL, NUL and CR") << When::Lobby << Attack::ControlName;
}

void TestAttacks::tableSurvives()
{
    QFETCH(When, when);
    QFETCH(Attack, attack);

    QTemporaryDir work;
    QStringList listen;
    for (int i = 1; i <= kSeats + 3; ++i)
        listen.append(loopback(i));
    QList<QHostAddress> addresses;
    for (const QString& a : listen)
        addresses.append(QHostAddress(a));
    const quint16 port = freePort(addresses);
    QVERIFY(port > 1000);

    QProcess host;
    QByteArray out;
    QObject::connect(&host, &QProcess::readyReadStandardOutput, [&] { out += host.readAllStandardOutput(); });
    host.start(binary(QStringLiteral("tools/host/quillmoor-host")),
               {QStringLiteral("--port"), QString::number(port), QStringLiteral("--packs"),
                QStringLiteral("Marrowdeep,Saltglass Coast,Marrowdeep"), QStringLiteral("--start-at"), QString::number(kSeats),
                QStringLiteral("--sets"), binary(QStringLiteral("sets")), QStringLiteral("--settings"),
                work.filePath(QStringLiteral("host.ini")), QStringLiteral("--listen"), listen.join(','),
                QStringLiteral("--logs"), work.filePath(QStringLiteral("logs")), QStringLiteral("--stats")});
    QVERIFY(host.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return out.contains("listening on port"); }, kDeadlineMs));

    // Mal first, from the address the strangers share; the others from addresses of their own.
    std::vector<std::unique_ptr<Bot>> bots;
    QList<int> over(kSeats, 0);
    QList<int> failures(kSeats, 0);
    QStringList heardFromMal;  // the lines of Mal's that the other bots were shown
    // Bots are only built and wired here; none connects before its start(), which lets Mal join
    // alone.
    for (int i = 0; i < kSeats; ++i) {
        const QString name = i == 0 ? QStringLiteral("Mal") : QStringLiteral("Bot%1").arg(i);
        bots.push_back(std::make_unique<Bot>(name, loopback(i == 0 ? 9 : i + 1), port, 2));
        bots.back()->setDeckFolder(work.path());
        DraftClient& c = bots.back()->client();
        QObject::connect(&c, &DraftClient::draftOver, [&over, i] { ++over[i]; });
        QObject::connect(bots.back().get(), &Bot::finished, [&failures, i](bool ok) { failures[i] += ok ? 0 : 1; });
        // Mal's own echo is left out, as the flood check at the end counts what the seven others
        // were shown.
        if (i > 0) {
            QObject::connect(&c, &DraftClient::chatLine, [&heardFromMal](const QString& line) {
                if (line.startsWith(QLatin1String("<Mal> ")))
                    heardFromMal.append(line);
            });
        }
    }
    Bot& mal = *bots.front();
    mal.start();
    QVERIFY(QTest::qWaitFor([&] { return out.contains("joined 1 Mal 127.0.0.9"); }, kDeadlineMs));

    QString malStatus;
    QStringList malHeard;
    QObject::connect(&mal.client(), &DraftClient::chatLine, [&](const QString& line) { malHeard.append(line); });
    QObject::connect(&mal.client().link(), &ClientLink::statusChanged, [&](const QString& s) { malStatus = s; });
    // A failing QVERIFY in here returns from the lambda alone, so both callers ask
    // currentTestFailed() before going on.
    const auto strike = [&] {
        switch (attack) {
        case Attack::LongChat:
            mal.client().Send(Wire::mesg(QString(65000, 'x')));
            // The line comes back cut to kChatChars and carrying a "<Mal> " that was not in the
            // text sent.
            QVERIFY(QTest::qWaitFor([&] { return malHeard.contains(QStringLiteral("<Mal> ") + QString(Limits::kChatChars, 'x')); },
                                    kDeadlineMs));
            break;
        case Attack::LongName:
            // In the lobby a newcomer offers the name and is turned away; during the draft Mal,
            // already seated, sends it as a second NAME and must keep his seat, which the pick
            // count at the end shows.
            if (when == When::Lobby) {
                Stranger s(10, port);
                QVERIFY(s.hears("HELO"));
                s.say("VERS1.4~NAME" + QByteArray(65000, 'n') + '~');
                QVERIFY(s.hears("STATName refused: longer than 12 characters~"));
                QVERIFY(s.closedByServer());
            } else {
                mal.client().Send(QStringLiteral("NAME") + QString(65000, 'n') + '~');
                QVERIFY(QTest::qWaitFor([&] { return malStatus.startsWith(QLatin1String("Name refused")); }, kDeadlineMs));
            }
            break;
        // Nothing to wait for here, nor in the PING flood: the checks after the draft tell whether
        // the table came through.
        case Attack::Codes: {
            QString codes;
            for (int i = 0; i < 10000; ++i)
                codes += Wire::code(i);
            mal.client().Send(codes);
            break;
        }
        case Attack::PingFlood:
            mal.client().Send(Wire::ping().repeated(100000));
            break;
        case Attack::ChatFlood: {
            QString lines;
            for (int i = 0; i < 10000; ++i)
                lines += Wire::mesg(QStringLiteral("<Mal> spam %1").arg(i));
            mal.client().Send(lines);
            // The notice shows that the host has begun to hold lines back, so the exact count at
            // the end really tests the limit.
            QVERIFY(QTest::qWaitFor([&] { return malHeard.contains(QStringLiteral("*Slow down: your lines are not relayed for a while.*")); },
                                    kDeadlineMs));
            break;
        }
        // Seven twins with Mal make eight connections from 127.0.0.9. Seven seats are still free,
        // so a full table cannot be why they are refused. Each sends its name after the refusal
        // all the same, and the count of "joined" lines later proves that none got a seat.
        case Attack::OneAddress: {
            std::vector<std::unique_ptr<Stranger>> twins;
            for (int i = 0; i < kSeats - 1; ++i) {
                twins.push_back(std::make_unique<Stranger>(9, port));
                QVERIFY(twins.back()->hears("MESGDuplicate connection~CLOS~"));
                twins.back()->say("VERS1.4~NAMETwin~");
            }
            for (auto& twin : twins)
                QVERIFY(twin->closedByServer());
            break;
        }
        case Attack::ControlName: {
            Stranger s(10, port);
            QVERIFY(s.hears("HELO"));
            // The NUL is added as a byte array of its own, since a literal converted to QByteArray
            // ends at its first NUL.
            s.say(QByteArray("VERS1.4~NAMEE\x1b]0;x\x07") + QByteArray(1, '\0') + "\r~");
            QVERIFY(s.hears("STATName refused: control character~"));
            QVERIFY(s.closedByServer());
            break;
        }
        }
    };

    if (when == When::Lobby) {
        strike();
        if (QTest::currentTestFailed())
            return;
    }
    for (size_t i = 1; i < bots.size(); ++i)
        bots[i]->start();
    if (when == When::Draft) {
        // A first pick means that the draft is running, so the others are there to be shown Mal's
        // lines.
        QVERIFY(QTest::qWaitFor([&] { return mal.picks() >= 1; }, kDeadlineMs));
        strike();
        if (QTest::currentTestFailed())
            return;
    }

    // Every bot drafts to the end and sends its code; the host ends as for any table.
    QVERIFY(QTest::qWaitFor([&] { return host.state() == QProcess::NotRunning; }, kDeadlineMs));
    // Takes what was still unread when the host exited; the "code" lines looked for below may be
    // in it.
    out += host.readAllStandardOutput();
    const QByteArray stats = host.readAllStandardError();
    QCOMPARE(host.exitCode(), 0);
    for (int i = 0; i < kSeats; ++i) {
        QCOMPARE(bots[i]->picks(), kPicks);
        // draftOver must come exactly once for each bot, neither missing nor repeated.
        QCOMPARE(over[i], 1);
        QCOMPARE(failures[i], 0);
        // The slot is the one the bot itself believes it has, so this also checks that host and
        // client agree on the seating.
        QVERIFY2(out.contains(QStringLiteral("code %1 %2 ").arg(bots[i]->client().table().mySlot()).arg(bots[i]->name()).toLatin1()),
                 out.constData());
    }
    QVERIFY2(!out.contains("\naway ") && !out.contains("\nleft "), out.constData());
    // Eight joins in all: a refused stranger or twin, or a second NAME from Mal, must not add one.
    QCOMPARE(QString::fromLatin1(out).count(QRegularExpression(QStringLiteral("^joined "), QRegularExpression::MultilineOption)),
             kSeats);
    // Nothing on the host's terminal but printable text and line ends.
    for (const char b : out)
        QVERIFY2(b == '\n' || (uchar(b) >= 0x20 && uchar(b) != 0x7f), out.constData());
    const QRegularExpressionMatch peak = QRegularExpression(QStringLiteral("peak memory (\\d+) kB")).match(QString::fromLatin1(stats));
    QVERIFY2(peak.hasMatch(), stats.constData());
    QVERIFY2(peak.captured(1).toLong() < kPeakKb, stats.constData());

    // Whatever was relayed of Mal fitted every client, and a flood reached nobody past the rate.
    for (const QString& line : heardFromMal)
        QVERIFY(line.size() <= QStringLiteral("<Mal> ").size() + Limits::kChatChars);
    // Exactly the allowance, not just at most: each of the seven others sees the first kChatLines
    // lines and no more.
    if (attack == Attack::ChatFlood)
        QCOMPARE(heardFromMal.size(), (kSeats - 1) * Limits::kChatLines);
}

void TestAttacks::hostOutputShowsControlsEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("Ann 127.0.0.2") << QStringLiteral("Ann 127.0.0.2");
    QTest::newRow("clear and retitle") << QStringLiteral("\x1b[2J\x1b]0;pwn\x07") << QStringLiteral("\\x1b[2J\\x1b]0;pwn\\x07");
    // Printed raw, this would put a line on the terminal that reads like the host's own "left"
    // message.
    QTest::newRow("a forged line") << QStringLiteral("x\r\nleft 1 Bot1") << QStringLiteral("x\\x0d\\x0aleft 1 Bot1");
    QTest::newRow("NUL, DEL and C1") << QString(QChar(0)) + QChar(0x7f) + QChar(0x9b) << QStringLiteral("\\x00\\x7f\\x9b");
    // The backslash is doubled, so typed text "\x1b" and a real ESC character give different
    // output.
    QTest::newRow("a backslash cannot pose as an escape") << QStringLiteral("\\x1b") << QStringLiteral("\\\\x1b");
    // 0xEB lies above the C1 controls, which end at 0x9F, and is passed through unchanged.
    QTest::newRow("Latin-1 letters stay") << QStringLiteral("Zo\u00eb") << QStringLiteral("Zo\u00eb");
}

void TestAttacks::hostOutputShowsControlsEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Printable::escaped(text), shown);
}

// No GUI is needed: the core application's event loop is enough for the sockets, the process and
// the waits.
QTEST_GUILESS_MAIN(TestAttacks)
#include "tst_attacks.moc"
