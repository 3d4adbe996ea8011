/*
 * Plays complete drafts, once for each draft type, with the server and all bots in one process,
 * and checks the result at both ends: the cards in the bots' deck builders and the deck files on
 * disk. The bots join one after another, the draft runs while the test waits in the event loop,
 * and each bot then reports its saved deck by signal. The decks and draft logs go to temporary
 * folders.
 */
#include "Bot.h"
#include "LoopbackProgram.h"
#include "SetFolder.h"

#include "core/Session.h"
#include "core/deck/DeckBuilder.h"
#include "core/deck/DeckFile.h"
#include "core/draft/DraftStart.h"
#include "core/server/DraftServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// Eight bots draft a whole cube over loopback TCP against the host's own server: every card of
// the cube ends up in exactly one player's picks, and every player saves a deck of them.
class TestCubeBots : public QObject {
    Q_OBJECT

    static constexpr int kSeats = 8;
    // Exactly what the draft deals: 8 players with 3 packs of 15 cards each. With any other number
    // the final comparison with the whole cube could not hold.
    static constexpr int kCubeCards = 360;

private slots:
    void eightBotsDraftTheWholeCube_data()
    {
        QTest::addColumn<bool>("rochester");
        QTest::newRow("Booster") << false;
        QTest::newRow("Rochester") << true;
    }
    void eightBotsDraftTheWholeCube()
    {
        QFETCH(bool, rochester);
        SetFolder sets;  // the host's working folder: the cube's file is read from there
        sets.addCube(QStringLiteral("Friday"), kCubeCards);

        LoopbackProgram host(kSeats + 1);
        DraftServer& server = host.server();
        QTemporaryDir logs;
        server.logs().setLogFolder(logs.path());
        QVERIFY(server.slotTable().listen(0));
        const quint16 port = server.slotTable().port();

        QTemporaryDir decks;
        std::vector<std::unique_ptr<Bot>> bots;
        std::vector<std::unique_ptr<QSignalSpy>> saved;
        for (int i = 0; i < kSeats; ++i) {
            bots.push_back(std::make_unique<Bot>(QStringLiteral("Bot%1").arg(i + 1),
                                                 QStringLiteral("127.0.0.%1").arg(i + 2), port, 0));
            bots.back()->setDeckFolder(decks.path());
            // The spy is attached before start(), so no save can be missed.
            saved.push_back(std::make_unique<QSignalSpy>(bots.back().get(), &Bot::deckSaved));
            bots.back()->start();
            // Waiting for the name before the next bot starts fixes the seating: Bot1 in slot 0,
            // Bot8 in slot 7.
            QTRY_COMPARE(server.players().playerName(i), QStringLiteral("Bot%1").arg(i + 1));
        }

        DraftSetup setup;
        setup.type = rochester ? DraftType::Rochester : DraftType::Booster;
        setup.packCount = 3;
        setup.packSets = QStringList{"Friday", "Friday", "Friday", "", "", ""};
        QCOMPARE(server.startDraft(setup), DraftServer::StartResult::Started);
        QTRY_COMPARE_WITH_TIMEOUT(server.draftState(), DraftPhase::Over, 120000);

        // What the players hold, from their own deck builders: the cube, each card once.
        QStringList held;
        for (int i = 0; i < kSeats; ++i) {
            // The draft can be over before a bot has saved its deck, so each one is waited for.
            QTRY_COMPARE_WITH_TIMEOUT(saved[i]->count(), 1, 30000);
            const DeckBuilder& deck = bots[i]->session().deckBuilder();
            qsizetype picks = 0;
            for (const QString& group : deck.groups()) {
                QStringList names = group.split(QLatin1Char('|'));
                // Each name in a group ends with "|", so split() leaves one empty string at the
                // end; for an empty group that is the only entry.
                names.removeLast();
                picks += names.size();
                held += names;
            }
            QCOMPARE(picks, kCubeCards / kSeats);
            const auto deckFile = DeckFile::read(saved[i]->at(0).at(0).toString());
            QVERIFY(deckFile.deck);
            // The code sent with the signal must match the one worked out from the file read back.
            QCOMPARE(DeckFile::securityCode(*deckFile.deck), saved[i]->at(0).at(1).value<qint32>());
        }
        QStringList cube;
        for (const SetFixtures::Card& card : SetFixtures::cubeCards(QStringLiteral("Friday "), kCubeCards))
            cube.append(card.name);
        // Only the held cards are sorted, so cubeCards() has to give its names in sorted order. A
        // card dealt twice or lost shows as a difference.
        std::sort(held.begin(), held.end());
        QCOMPARE(held, cube);
        host.session->closeAll();
    }
};

QTEST_GUILESS_MAIN(TestCubeBots)
#include "tst_cube_bots.moc"
