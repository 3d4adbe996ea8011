#include "SeededDraws.h"
#include "FakeListener.h"
#include "JoinAs.h"
#include "ScriptedRandom.h"
#include "SetFolder.h"
#include "TestSettings.h"

#include "core/draft/DraftStart.h"
#include "core/protocol/Wire.h"
#include "core/table/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "core/shell/Settings.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A connection that counts what is written to it after it was closed.
class WatchedConnection : public FakeConnection {
    Q_OBJECT
public:
    using FakeConnection::FakeConnection;
    using FakeConnection::write;
    void write(const QString& text) override
    {
        if (state() == State::Closed)
            ++writesAfterClose;
        if (packs && text.startsWith(QLatin1String("BOOS")))
            packs->append(text.mid(4).chopped(1));
        FakeConnection::write(text);
    }
    int writesAfterClose = 0;
    QStringList* packs = nullptr;  // every pack dealt to anybody, in the order sent
};

// A listener whose knocks make watched connections, all adding to one list of packs.
class WatchedListener : public FakeListener {
    Q_OBJECT
public:
    WatchedConnection* knock(const QString& peer) { return static_cast<WatchedConnection*>(FakeListener::knock(peer)); }

    QStringList packs;

protected:
    std::unique_ptr<FakeConnection> makeConnection(const QString& peer) override
    {
        auto c = std::make_unique<WatchedConnection>(peer);
        c->packs = &packs;
        return c;
    }
};

// Every four letters a peer may send, ours and the lost-player issue's, and some of nobody's.
const QStringList kCommands{"VERS", "NAME", "DROP", "PING", "PONG", "MESG", "BPCK", "RAND", "RPCK", "RPOK", "RROK",
                            "CARD", "CODE", "BACK", "PICK", "HELO", "BOOS", "OVER", "CLOS", "SEAT", "XXXX", "name"};

} // namespace

// Seeded, bounded streams of bytes and of framed messages from up to ten connections into the
// server, the draft started along the way: no crash, no hang, and the table's rules hold after
// every step.
class TestDraftServerFuzz : public QObject {
    Q_OBJECT

    SeededDraws draws;
    QRandomGenerator& rng = draws.rng;
    int below(int n) { return draws.below(n); }
    bool chance(int percent) { return draws.chance(percent); }
    QString randomText(int maxLength) { return draws.text(maxLength); }

    QString randomPayload(const QString& command, WatchedConnection* c)
    {
        switch (below(7)) {
        case 0: return QString();
        case 1: return QString::number(below(20) - 5);          // digits in and out of range
        case 2: return randomText(3000);                         // oversized
        case 3: return QString::number(below(10)) + randomText(12);
        case 4:
            // A pass as a player would make it, from the last pack dealt to this connection.
            if (command == QLatin1String("BPCK"))
                return honestPass(c, false);
            return randomText(20);
        case 5:
            if (command == QLatin1String("BPCK"))
                return honestPass(c, true);
            return QString::number(below(16));
        default: return randomText(20);
        }
    }

    // The rest of the last pack this connection was dealt, one entry taken (or, dishonestly,
    // two taken or one added).
    QString honestPass(WatchedConnection* c, bool cheat)
    {
        QString pack;
        for (qsizetype i = c->writes.size() - 1; i >= 0; --i) {
            const QString& w = c->writes.at(i);
            const qsizetype at = w.lastIndexOf(QLatin1String("BOOS"));
            if (at >= 0) {
                pack = w.mid(at + 4);
                pack = pack.left(pack.indexOf(QLatin1Char('~')));
                break;
            }
        }
        QStringList entries = Wire::packEntries(pack);
        if (!entries.isEmpty())
            entries.removeAt(below(int(entries.size())));
        if (cheat) {
            if (!entries.isEmpty() && chance(50))
                entries.removeAt(0);
            else
                entries.append(QStringLiteral("BStolen Card"));
        }
        return Wire::packText(entries);
    }

    // The cards of the last deal round: the BOOS each seat was sent when a round was dealt.
    static QStringList dealtCards(const QStringList& deal)
    {
        QStringList cards;
        for (const QString& pack : deal)
            cards += Wire::packEntries(pack);
        std::sort(cards.begin(), cards.end());
        return cards;
    }

private slots:
    void survivesAndKeepsItsRules_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("rochester");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            QTest::newRow(qPrintable(QStringLiteral("booster %1").arg(seed))) << seed << false;
            QTest::newRow(qPrintable(QStringLiteral("rochester %1").arg(seed))) << seed << true;
        }
    }
    void survivesAndKeepsItsRules()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, rochester);
        rng.seed(seed);

        SetFolder folder;
        folder.addSet(QStringLiteral("Fuzz"));
        TestSettingsFile file;
        Settings settings(file.path());
        DraftInfo info;
        ScriptedRandom random;
        auto* listener = new WatchedListener;
        DraftServer server(settings, info, std::unique_ptr<Listener>(listener), random);
        server.tmrPoke().stop();
        QVERIFY(server.slotTable().listen(5252));

        QList<WatchedConnection*> connections;
        QList<DraftPhase> phases{server.draftState()};
        QObject::connect(&server, &DraftServer::draftStateChanged, &server, [&](DraftPhase p) { phases.append(p); });

        // The Booster deals as the wire shows them: a new pack starts afresh, every other deal
        // holds the cards of the one before but one per seat.
        QStringList previousDeal;  // sorted cards
        bool freshPack = false;
        bool ended = false;
        int deals = 0;
        // The Rochester pack lies open for all: every pick relayed takes a card that is there.
        int cardsOpen = 0;
        int picksRelayed = 0;
        bool pickOutsidePack = false;
        QObject::connect(&server, &DraftServer::broadcastSent, &server, [&](const QString& text) {
            if (text.startsWith(QLatin1String("ROUN")))
                freshPack = true;
            if (rochester && text.startsWith(QLatin1String("BOOS")))
                cardsOpen = int(Wire::packEntries(text.mid(4).chopped(1)).size());
            if (rochester && text.startsWith(QLatin1String("RPCK"))) {
                const auto pick = Wire::parseRpck(text.mid(4).chopped(1));
                if (!pick || pick->index >= cardsOpen)
                    pickOutsidePack = true;
                --cardsOpen;
                ++picksRelayed;
            }
            if (text == Wire::clos())
                ended = true;  // a player left mid-draft: the draft is over for everybody
        });

        constexpr int kSteps = 4000;
        for (int step = 0; step < kSteps; ++step) {
            // Before the start anything goes; once drafting, departures and junk grow rare so
            // that the draft runs deep, with junk still between the moves that matter.
            const bool drafting = server.draftState() == DraftPhase::Drafting;
            const int action = drafting && below(1000) < 995 ? 270 + below(730) : below(270);
            WatchedConnection* c = connections.isEmpty() ? nullptr : connections.at(below(int(connections.size())));
            if (action < 60 && connections.size() < 12) {
                // A newcomer, sometimes from an address already at the table.
                c = listener->knock(QStringLiteral("10.0.0.%1").arg(1 + below(10)));
                connections.append(c);
                if (chance(80))
                    c->deliver(joinAs(QStringLiteral("P%1").arg(below(12))));
            } else if (action < 90 && c) {
                if (chance(50))
                    c->closeFromPeer();
                else
                    c->fail();
            } else if (action < 200 && c) {
                // Raw bytes, any of the 256, CR and LF and "~" among them.
                QByteArray bytes;
                const int n = below(200);
                for (int i = 0; i < n; ++i)
                    bytes.append(char(below(256)));
                c->deliver(bytes);
            } else if (action < 230) {
                DraftSetup setup;
                setup.type = rochester ? DraftType::Rochester : DraftType::Booster;
                setup.fixSeats = chance(30);
                setup.packCount = 3;
                setup.packSets = {"Fuzz", "Fuzz", "Fuzz", "", "", ""};
                if (server.startDraft(setup) == DraftServer::StartResult::FixingSeats) {
                    QStringList rows = server.players().shownNames();
                    QList<int> order;
                    for (int r = 0; r < rows.size(); ++r) {
                        if (rows.at(r) != PlayerTable::kFreeRow)
                            order.append(r);
                    }
                    std::shuffle(order.begin(), order.end(), rng);
                    server.StartUp2(Seating::fromOrder(order));
                }
            } else if (action < 250) {
                server.console().selectRow(below(9) - 1);
                if (chance(50))
                    server.console().kick();
                else
                    server.console().ping();
            } else if (action < 270) {
                server.pokeTick();
                server.console().pingTick();
            } else if (c && drafting && chance(70)) {
                // The move the draft waits for, from somebody, mostly well formed.
                QString message;
                if (!rochester)
                    message = QStringLiteral("CARDBSome Card~BPCK") + honestPass(c, chance(10));
                else
                    message = QStringList{"RROK", "RPOK", "RPCK" + QString::number(below(4)), "RAND"}.at(below(4));
                c->deliver(message + QLatin1Char('~'));
            } else if (c) {
                // A framed message with any command and any payload.
                const QString command = kCommands.at(below(int(kCommands.size())));
                QString message = command + randomPayload(command, c);
                message.remove(QLatin1Char('~'));
                c->deliver(message + QLatin1Char('~'));
            }

            // Nothing is ever written to a connection the server has closed.
            for (WatchedConnection* w : std::as_const(connections))
                QCOMPARE(w->writesAfterClose, 0);
            QVERIFY(!pickOutsidePack);
            QVERIFY(cardsOpen >= 0);
            // The phase only moves forward.
            for (qsizetype i = 1; i < phases.size(); ++i)
                QVERIFY(int(phases.at(i)) > int(phases.at(i - 1)));
            // Every seat holds one player and every player one seat.
            if (server.playerCount() > 0) {
                QList<int> taken;
                for (int seat = 0; seat < server.playerCount(); ++seat) {
                    const int slot = server.slotOfSeat(seat);
                    QVERIFY(slot >= 1 && slot <= 8);
                    QCOMPARE(server.seatOfSlot(slot - 1), seat);
                    QVERIFY2(!taken.contains(slot), "a slot at two seats");
                    taken.append(slot);
                }
            }

            // A Booster deal: every seat's pack in one go.
            if (!rochester && !listener->packs.isEmpty() && !ended) {
                QCOMPARE(listener->packs.size(), qsizetype(server.playerCount()));
                const QStringList cards = dealtCards(listener->packs);
                if (!freshPack) {
                    QStringList rest = previousDeal;
                    for (const QString& card : cards) {
                        const qsizetype at = rest.indexOf(card);
                        QVERIFY2(at >= 0, qPrintable(QStringLiteral("dealt twice or from nowhere: ") + card));
                        rest.removeAt(at);
                    }
                    // Exactly one card left the table per seat: the one each player took.
                    QCOMPARE(rest.size(), qsizetype(server.playerCount()));
                }
                previousDeal = cards;
                freshPack = false;
                ++deals;
            }
            listener->packs.clear();
        }
        // The streams reached the draft often enough to mean something.
        if (!rochester)
            QVERIFY2(deals > 0 || ended || server.draftState() == DraftPhase::NotStarted, "a started draft never dealt");
        else
            QVERIFY2(picksRelayed > 0 || ended || server.draftState() == DraftPhase::NotStarted, "a started draft never moved");
        QVERIFY(phases.size() <= 3);
    }
};

QTEST_GUILESS_MAIN(TestDraftServerFuzz)
#include "tst_draftserver_fuzz.moc"
