#include "BuiltSets.h"
#include "LoopbackProgram.h"
#include "TestSettings.h"

#include "Bot.h"
#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/client/PickedCards.h"
#include "core/draft/DraftEngine.h"
#include "core/draft/DraftStart.h"
#include "core/server/DraftServer.h"
#include "core/server/TcpListener.h"
#include "core/shell/Random.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

// Timed tables over real loopback TCP with players who hold the table up: one that never
// picks or answers, one that trickles a byte a second. The test is the clock: it calls the
// server's tick itself, and before each tick it has every well-behaved client ping and waits
// until the server has heard them, so nobody is dropped for the test's speed.
class TestDeadlinesEndToEnd : public QObject {
    Q_OBJECT

    struct Table {
        LoopbackProgram host{9};
        std::vector<std::unique_ptr<Bot>> bots;
        // Clients driven by the test rather than by their own timers.
        QList<ClientLink*> links;
        // Raw connections: the slot each holds, and what it writes before every tick.
        struct Raw {
            std::unique_ptr<QTcpSocket> socket;
            int slot = 0;
            QByteArray eachTick;
        };
        std::vector<Raw> raws;

        Table() { server().tmrPoke().stop(); }

        DraftServer& server() { return host.server(); }

        // Runs the event loop until the condition holds, waking for each event rather than at
        // intervals: a test of thousands of ticks must not sleep between them. Gives up after
        // a few seconds without the condition, and the tick goes ahead then.
        template <class Condition>
        static void waitUntil(Condition condition)
        {
            QElapsedTimer waited;
            waited.start();
            while (!condition() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        quint16 port() { return server().slotTable().port(); }
        static QString address(int i) { return QStringLiteral("127.0.0.%1").arg(i + 2); }

        bool joined(int slot, const QString& name)
        {
            return QTest::qWaitFor([&] { return server().players().playerName(slot - 1) == name; }, 10000);
        }

        bool addBot(int slot)
        {
            bots.push_back(std::make_unique<Bot>(QStringLiteral("B%1").arg(slot), address(slot - 1), port(), 0));
            bots.back()->start();
            bots.back()->client().link().tmrMisc().stop();
            if (!joined(slot, bots.back()->name()))
                return false;
            bots.back()->client().link().tmrMisc().stop();
            links.append(&bots.back()->client().link());
            return true;
        }

        // A connection that says who it is and then only what eachTick holds.
        bool addRaw(int slot, const QString& name, const QByteArray& eachTick)
        {
            Raw raw;
            raw.socket = std::make_unique<QTcpSocket>();
            // The server tells players apart by address: each comes from a loopback address of its own.
            raw.socket->connectToHost(QHostAddress(address(slot - 1)), port());
            raw.slot = slot;
            raw.eachTick = eachTick;
            if (!raw.socket->waitForConnected(5000))
                return false;
            raw.socket->write("VERS1.4~NAME" + name.toLatin1() + "~");
            raws.push_back(std::move(raw));
            return joined(slot, name);
        }

        // One second of the table: the pings, then the server's tick.
        void tick(const QList<int>& slowSeats)
        {
            for (ClientLink* link : std::as_const(links))
                link->miscTick();
            for (Raw& raw : raws) {
                if (raw.socket->state() == QAbstractSocket::ConnectedState && !raw.eachTick.isEmpty())
                    raw.socket->write(raw.eachTick);
            }
            // The clients' own answers come first: nobody but the slow seats is waited for.
            waitUntil([&] {
                for (int slot = 1; slot <= 8; ++slot) {
                    const bool driven = slot <= int(links.size());
                    if (driven && server().slotTable().silentTicks(slot) > 0)
                        return false;
                }
                for (const DraftEngine::Wait& w : server().waiting()) {
                    if (!slowSeats.contains(w.seat))
                        return false;
                }
                return true;
            });
            server().pokeTick();
        }

        int runToOver(const QList<int>& slowSeats, int maxTicks)
        {
            int ticks = 0;
            while (server().draftState() != DraftPhase::Over && ticks < maxTicks) {
                tick(slowSeats);
                ++ticks;
            }
            return ticks;
        }

        bool start(DraftSetup setup)
        {
            setup.packCount = 3;
            setup.packSets = QStringList{"Marrowdeep", "Saltglass Coast", "Marrowdeep", "", "", ""};
            return server().startDraft(setup) == DraftServer::StartResult::Started;
        }
    };

private slots:
    void timedRochesterWithAMuteClientReachesOver();
    void timedBoosterWithASilentAndATricklingClientReachesOver();
};

void TestDeadlinesEndToEnd::timedRochesterWithAMuteClientReachesOver()
{
    const BuiltSets sets;
    QVERIFY(sets.entered());

    Table t;
    QVERIFY(t.server().slotTable().listen(0));
    for (int slot = 1; slot <= 3; ++slot)
        QVERIFY(t.addBot(slot));
    // Pings each second, and nothing else: no pick, no review, no pause.
    QVERIFY(t.addRaw(4, QStringLiteral("Mute"), "PING~"));
    DraftSetup setup;
    setup.type = DraftType::Rochester;
    setup.timed = true;
    setup.timeValue = 25;  // 5 seconds a turn
    QVERIFY(t.start(setup));
    const int muteSeat = t.server().seatOfSlot(3);

    const int ticks = t.runToOver({muteSeat}, 5000);
    QCOMPARE(t.server().draftState(), DraftPhase::Over);
    QVERIFY(!t.server().players().at(3).away);
    // Twelve rounds: the mute seat's review and pause deadlines, and its turns, set the pace.
    const int rounds = 4 * 3;
    const int turnsOfMute = int(t.server().engine()->record().taken(muteSeat).size());
    const int bound = rounds * (22 + 1) + (rounds - 1) * (60 + 1) + turnsOfMute * (5 + 2 + 1);
    const QString why = QStringLiteral("%1 ticks, about %2").arg(ticks).arg(bound);
    QVERIFY2(ticks <= bound + rounds && ticks >= bound - rounds, qPrintable(why));
    t.host.session->closeAll();
}

void TestDeadlinesEndToEnd::timedBoosterWithASilentAndATricklingClientReachesOver()
{
    const BuiltSets sets;
    QVERIFY(sets.entered());

    Table t;
    QVERIFY(t.server().slotTable().listen(0));
    for (int slot = 1; slot <= 5; ++slot)
        QVERIFY(t.addBot(slot));
    // A player of ours who went for a coffee: the program is open and pings, nobody picks.
    Session::Options o;
    TestSettingsFile lateFile;
    o.settingsPath = lateFile.path();
    Session late(std::move(o));
    DraftClient& lateClient = late.client();
    lateClient.startConnection(QStringLiteral("Late"), Table::address(5), t.port());
    QVERIFY(t.joined(6, QStringLiteral("Late")));
    lateClient.link().tmrMisc().stop();
    t.links.append(&lateClient.link());
    // A connection that sends a byte a second and never a whole message.
    QVERIFY(t.addRaw(7, QStringLiteral("Drip"), QByteArray()));
    t.raws.back().eachTick = "M";

    DraftSetup setup;
    setup.type = DraftType::Booster;
    setup.boosterTimed = true;
    setup.boosterSeconds = 20;
    QVERIFY(t.start(setup));
    const int lateSeat = t.server().seatOfSlot(5);
    const int dripSeat = t.server().seatOfSlot(6);

    t.runToOver({lateSeat, dripSeat}, 5000);
    QCOMPARE(t.server().draftState(), DraftPhase::Over);
    // The trickle is silence: that seat went away and drafted on; the late one stayed.
    QVERIFY(t.server().players().at(6).away);
    QVERIFY(!t.server().players().at(5).away);

    // Every card taken for the late player reached its picked list, in pick order.
    const QStringList record = t.server().engine()->record().taken(lateSeat);
    QCOMPARE(record.size(), 45);
    QStringList names;
    for (const QString& entry : record)
        names.prepend(entry.mid(1));
    QTRY_COMPARE(lateClient.picked().pickOrderLines(), names);
    t.host.session->closeAll();
}

QTEST_GUILESS_MAIN(TestDeadlinesEndToEnd)
#include "tst_deadlines_e2e.moc"
