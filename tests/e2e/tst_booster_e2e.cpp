#include "BuiltSets.h"
#include "LoopbackProgram.h"

#include "core/Session.h"
#include "core/server/TcpListener.h"
#include "core/client/DraftClient.h"
#include "core/client/PickedCards.h"
#include "core/deck/DeckBuilder.h"
#include "core/deck/DeckFile.h"
#include "core/table/DraftInfo.h"
#include "core/draft/DraftStart.h"
#include "core/protocol/Wire.h"
#include "core/server/DraftServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

// A whole Booster draft over real loopback TCP: the host's program with its server and its own
// player at 127.0.0.1, and two more players' programs joining from 127.0.0.2 and 127.0.0.3.
// Packs come from the demo sets the build compiled.
class TestBoosterEndToEnd : public QObject {
    Q_OBJECT

    // One copy of the program and what its player saw and did.
    struct Program : LoopbackProgram {
        explicit Program(double seed) : LoopbackProgram(seed, 3) {}

        // Picks as soon as a pack invites it, once the message that brought it is handled.
        // Players differ: one takes the first card, one the last, one draws a row.
        void play(int style)
        {
            DraftClient& c = client();
            connect(c.table(), &TableModel::roundChanged, [this](const QString& round) {
                rounds.append(round);
                freshPack = true;
            });
            connect(c, &DraftClient::packReceived, [this](const QString& pack) {
                if (freshPack)
                    dealt += Wire::packEntries(pack);
                freshPack = false;
            });
            connect(c.picked(), &PickedCards::cardDrafted, [this](const QString& entry) { picks.append(entry); });
            connect(c, &DraftClient::draftOver, [this] { over = true; });
            connect(c.pack(), &PackOnDisplay::pickOpenChanged, [this, style, &c](bool enabled) {
                if (!enabled)
                    return;
                QTimer::singleShot(0, &c, [style, &c] {
                    if (style == 2) {
                        c.MakePick(true);
                        return;
                    }
                    c.pack().setSelectedRow(style == 0 ? 0 : c.pack().rowCount() - 1);
                    c.MakePick(false);
                });
            });
        }

        QStringList rounds;
        QStringList dealt;  // the first pick round of every pack: the packs as opened
        QStringList picks;
        bool freshPack = false;
        bool over = false;
    };

    static qsizetype p_picks(const Program* p) { return p->picks.size(); }

private slots:
    void threePlayersDraftThreePacks_data()
    {
        QTest::addColumn<bool>("fixedSeats");
        QTest::addColumn<bool>("realPacks");
        QTest::newRow("random seats, random packs") << false << false;
        QTest::newRow("fixed seats, real packs") << true << true;
    }
    void threePlayersDraftThreePacks()
    {
        QFETCH(bool, fixedSeats);
        QFETCH(bool, realPacks);

        // The set files are read from the working directory, as the program does.
        const BuiltSets sets;
        QVERIFY(sets.entered());

        Program host(0.3), bea(0.6), cy(0.9);
        QList<Program*> players{&host, &bea, &cy};
        DraftServer& server = host.session->server();
        QTemporaryDir logs;
        server.logs().setLogFolder(logs.path());
        QVERIFY(server.slotTable().listen(0));
        const quint16 port = server.slotTable().port();
        QVERIFY(port > 0);
        server.setRealPacks(realPacks);

        const QStringList names{"Host", "Bea", "Cy"};
        for (int i = 0; i < 3; ++i) {
            players[i]->play(i);
            players[i]->client().startConnection(names[i], QStringLiteral("127.0.0.%1").arg(i + 1), port);
            QTRY_COMPARE(server.players().playerName(i), names[i]);
        }
        for (Program* p : players)
            QTRY_COMPARE(p->client().table().playerCount(), 3);

        DraftSetup setup;
        setup.type = DraftType::Booster;
        setup.fixSeats = fixedSeats;
        setup.packCount = 3;
        setup.packSets = QStringList{"Marrowdeep", "Saltglass Coast", "Marrowdeep", "", "", ""};
        if (fixedSeats) {
            QCOMPARE(server.startDraft(setup), DraftServer::StartResult::FixingSeats);
            // The host seats Cy first, then Host, then Bea.
            server.StartUp2(Seating::fromOrder({2, 0, 1}));
        } else {
            QCOMPARE(server.startDraft(setup), DraftServer::StartResult::Started);
        }

        for (Program* p : players)
            QTRY_VERIFY_WITH_TIMEOUT(p->over, 60000);
        QCOMPARE(server.draftState(), DraftPhase::Over);
        QCOMPARE(server.realPacks(), realPacks);  // the sheets were there: no fallback
        if (fixedSeats) {
            QCOMPARE(cy.client().table().mySeat(), 0);
            QCOMPARE(host.client().table().mySeat(), 1);
            QCOMPARE(bea.client().table().mySeat(), 2);
        }

        // Every card dealt was picked exactly once, by somebody.
        QStringList dealt, picked;
        for (Program* p : players) {
            QCOMPARE(p->rounds, (QStringList{"1", "2", "3"}));
            dealt += p->dealt;
            picked += p->picks;
        }
        QVERIFY(dealt.size() >= 3 * 3 * 10);
        std::sort(dealt.begin(), dealt.end());
        std::sort(picked.begin(), picked.end());
        QCOMPARE(picked, dealt);

        // Each player took one card of every pick round, and the deck builder holds those
        // picks by colour, in pick order.
        for (Program* p : players) {
            QCOMPARE(p->picks.size(), dealt.size() / 3);
            QStringList groups(8);
            for (const QString& entry : p->picks)
                groups[PickedCards::groupOf(entry.at(0))] += entry.mid(1) + QLatin1Char('|');
            const DeckBuilder& deck = p->session->deckBuilder();
            QCOMPARE(deck.groups(), groups);
            QCOMPARE(deck.sideboardCount(), p->picks.size());
            QCOMPARE(deck.packSets(), setup.packSets);
        }

        // Every player builds a deck of forty (all the picks, then free lands) and saves it;
        // each code reaches every player's draft information in the row of its sender's slot.
        QTemporaryDir decks;
        QStringList codes(8, QStringLiteral(" "));
        for (int i = 0; i < 3; ++i) {
            DeckBuilder& deck = players[i]->session->deckBuilder();
            QList<int> all;
            for (int r = 0; r < deck.sideboardLines().size(); ++r)
                all.append(r);
            deck.moveToDeck(0, all);
            for (int land = 0; !deck.saveAllowed(); ++land)
                QCOMPARE(deck.addLand(land % 5, false), DeckBuilder::LandResult::Added);
            const QString path = decks.filePath(names[i] + QStringLiteral(".dec"));
            const auto saved = deck.SaveFile(path);
            QVERIFY2(saved.saved, qPrintable(saved.error));
            const auto file = DeckFile::read(path);
            QVERIFY(file.deck);
            QCOMPARE(file.deck->deck.size(), std::max<qsizetype>(40, p_picks(players[i])));
            QCOMPARE(DeckFile::securityCode(*file.deck), saved.code);
            codes[i] = QString::number(saved.code);
        }
        for (Program* p : players)
            QTRY_COMPARE(p->session->draftInfo().rows(DraftInfo::Codes), codes);

        for (Program* p : players)
            p->session->closeAll();
    }
};

QTEST_GUILESS_MAIN(TestBoosterEndToEnd)
#include "tst_booster_e2e.moc"
