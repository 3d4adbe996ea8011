#include "FakeDraftTable.h"

#include "core/draft/BoosterEngine.h"
#include "core/draft/PickChoice.h"
#include "core/protocol/Wire.h"

#include <QtTest>

#include <memory>

namespace {

// A Booster table: the fake server side with the engine it runs and honest clients' moves.
struct Table : FakeDraftTable {
    std::unique_ptr<BoosterEngine> engine;

    void start(const QList<int>& order, int packCount = 3,
               const QStringList& sets = {"Mirage", "Mirage", "Mirage", "Mirage", "Mirage", "Mirage"},
               int pickSeconds = 0)
    {
        seating = Seating::fromOrder(order);
        engine = std::make_unique<BoosterEngine>(*this, *this, seating, packCount, sets, pickSeconds);
        engine->StartBoosterPack();
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            engine->tick();
    }

    // The pack the slot was last dealt.
    QStringList lastPack(int slot) const
    {
        for (auto it = sent[slot].crbegin(); it != sent[slot].crend(); ++it) {
            if (it->startsWith(QLatin1String("BOOS")))
                return Wire::packEntries(it->mid(4, it->size() - 5));
        }
        return {};
    }

    void bpck(int slot, const QString& rest) { engine->handle(slot, Command::Bpck, rest); }

    // An honest client: takes the card at index and passes the rest.
    void pick(int slot, int index = 0)
    {
        QStringList pack = lastPack(slot);
        const QString card = pack.takeAt(index);
        engine->handle(slot, Command::Card, card);
        bpck(slot, Wire::packText(pack));
    }

    void pickRound(const QList<int>& slotList)
    {
        for (const int slot : slotList)
            pick(slot);
    }

    // The pack number (as made) that an entry came from.
    static int origin(const QString& entry)
    {
        const auto hash = entry.lastIndexOf(QLatin1Char('#'));
        return entry.mid(hash + 1).section(QLatin1Char('.'), 0, 0).toInt();
    }

    QStringList roundMarks() const
    {
        QStringList marks;
        for (const QString& b : broadcasts) {
            if (b.startsWith(QLatin1String("ROUN")) || b == QLatin1String("OVER~"))
                marks.append(b);
        }
        return marks;
    }
};

QList<int> slotsOf(int players)
{
    QList<int> slotList;
    for (int s = 1; s <= players; ++s)
        slotList.append(s);
    return slotList;
}

} // namespace

class TestBoosterEngine : public QObject {
    Q_OBJECT
private slots:
    void dealsEverySeatItsOwnPack()
    {
        Table t;
        t.packSize = 2;
        t.start({2, 0});  // slot 3 at seat 0, slot 1 at seat 1
        QCOMPARE(t.log, (QStringList{"*:ROUN1~", "3:BOOSBMirage #1.0|UMirage #1.1|~",
                                     "1:BOOSBMirage #2.0|UMirage #2.1|~"}));
        t.pick(3, 1);
        QCOMPARE(t.broadcasts.last(), QStringLiteral("BSTA0~"));
        QCOMPARE(Wire::packText(t.engine->seatPack(1)), QStringLiteral("BMirage #1.0|"));
        QCOMPARE(t.engine->picksThisRound(), 1);
    }

    // After one pass, which seat's opening pack each seat holds.
    void passesToTheNeighbour_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("packNumber");
        QTest::addColumn<QList<int>>("fromSeat");
        QTest::newRow("two, pack 1") << 2 << 1 << QList<int>{1, 0};
        QTest::newRow("two, pack 2") << 2 << 2 << QList<int>{1, 0};
        QTest::newRow("three, pack 1: 0 to 1, 2 to 0") << 3 << 1 << QList<int>{2, 0, 1};
        QTest::newRow("three, pack 2: 0 to 2, 1 to 0") << 3 << 2 << QList<int>{1, 2, 0};
        QTest::newRow("one gets its pack back") << 1 << 1 << QList<int>{0};
        QTest::newRow("one, pack 2") << 1 << 2 << QList<int>{0};
    }
    void passesToTheNeighbour()
    {
        QFETCH(int, players);
        QFETCH(int, packNumber);
        QFETCH(QList<int>, fromSeat);
        Table t;
        t.packSize = 3;
        t.start(QList<int>{0, 1, 2}.mid(0, players));
        for (int round = 0; round < 3 * (packNumber - 1); ++round)
            t.pickRound(slotsOf(players));
        QCOMPARE(t.engine->packNumber(), packNumber);
        QCOMPARE(t.engine->passDirection(), packNumber % 2 ? 1 : -1);

        QList<int> opened;  // the pack number made for each seat of this pack
        for (int seat = 0; seat < players; ++seat)
            opened.append(Table::origin(t.lastPack(seat + 1).first()));
        t.pickRound(slotsOf(players));
        for (int seat = 0; seat < players; ++seat) {
            const QStringList now = t.lastPack(seat + 1);
            QCOMPARE(now.size(), 2);
            QCOMPARE(Table::origin(now.first()), opened.at(fromSeat.at(seat)));
        }
    }

    void threePacksThenOver()
    {
        Table t;
        t.packSize = 2;
        t.start({0, 1, 2});
        QList<int> directions{t.engine->passDirection()};
        for (int pack = 1; pack <= 3; ++pack) {
            t.pickRound({1, 2, 3});
            t.pickRound({3, 1, 2});
            directions.append(t.engine->passDirection());
        }
        QCOMPARE(t.roundMarks(), (QStringList{"ROUN1~", "ROUN2~", "ROUN3~", "OVER~"}));
        QCOMPARE(directions.mid(0, 3), (QList<int>{1, -1, 1}));
        QCOMPARE(t.state, QStringLiteral("O"));
        QVERIFY(t.engine->isOver());
        QCOMPARE(t.made, 9);

        // Nothing more happens once the draft is over.
        const int logged = t.log.size();
        t.bpck(1, QString());
        QCOMPARE(t.log.size(), logged);
    }

    void onePlayerRunsThroughEveryPack()
    {
        Table t;
        t.packSize = 2;
        t.start({0}, 3);
        for (int i = 0; i < 6; ++i)
            t.pick(1);
        QCOMPARE(t.log, (QStringList{
                            "*:ROUN1~", "1:BOOSBMirage #1.0|UMirage #1.1|~", "*:BSTA0~", "1:BOOSUMirage #1.1|~",
                            "*:BSTA0~", "*:ROUN2~", "1:BOOSBMirage #2.0|UMirage #2.1|~", "*:BSTA0~",
                            "1:BOOSUMirage #2.1|~", "*:BSTA0~", "*:ROUN3~", "1:BOOSBMirage #3.0|UMirage #3.1|~",
                            "*:BSTA0~", "1:BOOSUMirage #3.1|~", "*:BSTA0~", "*:OVER~"}));
    }

    void fifteenCardsEightPlayers()
    {
        Table t;
        t.start({0, 1, 2, 3, 4, 5, 6, 7});
        for (int round = 1; round <= 15; ++round) {
            for (int slot = 1; slot <= 8; ++slot)
                QCOMPARE(t.lastPack(slot).size(), 16 - round);
            t.pickRound({8, 6, 4, 2, 1, 3, 5, 7});
        }
        for (int slot = 1; slot <= 8; ++slot) {
            QCOMPARE(t.sent[slot].size(), 16);  // 15 of pack 1, the first of pack 2
            QCOMPARE(t.lastPack(slot).size(), 15);
        }
        // The eighth empty pass is answered by its BSTA and at once by the next pack.
        const auto roun2 = t.log.indexOf(QStringLiteral("*:ROUN2~"));
        QCOMPARE(t.log.at(roun2 - 1), QStringLiteral("*:BSTA6~"));
        QCOMPARE(t.log.at(roun2 - 2), QStringLiteral("*:BSTA4~"));
        QVERIFY(t.log.at(roun2 - 3).startsWith(QLatin1String("*:BSTA")));
        QCOMPARE(t.engine->packNumber(), 2);
    }

    void snowOnlyForItsPack()
    {
        Table t;
        t.packSize = 1;
        t.start({0, 1}, 3, {"Mirage", "Ice Age", "ice age", "", "", ""});
        t.pickRound({1, 2});
        t.pickRound({2, 1});
        t.pickRound({1, 2});
        QCOMPARE(t.broadcasts.count(QStringLiteral("SNOW~")), 1);
        const auto roun2 = t.log.indexOf(QStringLiteral("*:ROUN2~"));
        QCOMPARE(t.log.at(roun2 + 1), QStringLiteral("*:SNOW~"));
        QVERIFY(t.log.at(roun2 + 2).startsWith(QLatin1String("1:BOOSBIce Age #3.0")));
        QCOMPARE(t.roundMarks().last(), QStringLiteral("OVER~"));
    }

    void snowForAlliances()
    {
        Table t;
        t.start({0}, 3, {"Alliances", "Mirage", "Mirage", "", "", ""});
        QCOMPARE(t.log.mid(0, 2), (QStringList{"*:ROUN1~", "*:SNOW~"}));
    }

    void realPacksFallBackFromTheFirstSeat()
    {
        Table t;
        t.real = true;
        t.sheetMissing = true;
        t.start({0, 1, 2});
        QCOMPARE(t.kinds, (QStringList{"M", "M", "M"}));
        QCOMPARE(t.fellBack, 1);
        QVERIFY(!t.real);
        QCOMPARE(t.sent[3].size(), 1);
    }

    // Real packs of 15 cards fall back to random packs of 14 while the fourth seat's is made.
    void fallbackPartWayThroughARoundRemakesTheRound()
    {
        Table t;
        t.packSize = 14;
        t.realPackSize = 15;
        t.real = true;
        t.sheetStuckAt = 4;
        t.start({0, 1, 2, 3, 4});
        QCOMPARE(t.kinds, (QStringList{"R", "R", "R", "M", "M", "M", "M", "M"}));
        QCOMPARE(t.fellBack, 1);
        for (int slot = 1; slot <= 5; ++slot)
            QCOMPARE(t.lastPack(slot).size(), 14);

        // Every seat runs out in the same pick round, and the next pack follows at once.
        for (int round = 0; round < 14; ++round)
            t.pickRound(slotsOf(5));
        QCOMPARE(t.roundMarks(), (QStringList{"ROUN1~", "ROUN2~"}));
        QCOMPARE(t.engine->packNumber(), 2);
    }

    void emptyPackIsNeverDealt()
    {
        Table t;
        t.packSize = 0;
        t.start({0, 1});
        QCOMPARE(t.failed, 1);
        QCOMPARE(t.sent[1], QStringList());
        QCOMPARE(t.sent[2], QStringList());
    }

    void realPacksFollowTheOptionAtEachPack()
    {
        Table t;
        t.packSize = 1;
        t.real = true;
        t.start({0, 1});
        t.real = false;  // the host switches real packs off during pack 1
        t.pickRound({1, 2});
        t.real = true;
        t.pickRound({1, 2});
        QCOMPARE(t.kinds, (QStringList{"R", "R", "M", "M", "R", "R"}));
        QCOMPARE(t.fellBack, 0);
    }

    void unreadableSetStopsTheDraft()
    {
        Table t;
        t.brokenAt = 2;
        t.start({0, 1});
        QCOMPARE(t.failed, 1);
        QCOMPARE(t.log, QStringList{"*:ROUN1~"});
        t.bpck(1, QString());
        QCOMPARE(t.log, QStringList{"*:ROUN1~"});
    }

    // A pass that is not the dealt pack less one card, or a second pass in the same round,
    // changes nothing; the honest pass afterwards goes through as usual.
    void refusedPasses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the whole pack back") << "whole";
        QTest::newRow("a card added") << "added";
        QTest::newRow("two cards taken") << "twoTaken";
        QTest::newRow("order changed") << "reordered";
        QTest::newRow("a foreign card in place of one") << "foreign";
        QTest::newRow("text after the last bar") << "junk";
        QTest::newRow("empty while cards remain") << "empty";
        QTest::newRow("from a slot nobody sits at") << "unseated";
        QTest::newRow("a slot number out of range") << "outOfRange";
        QTest::newRow("a second pass in the round") << "second";
        QTest::newRow("CARD alone") << "card";
    }
    void refusedPasses()
    {
        QFETCH(QString, kind);
        Table t;
        t.packSize = 4;
        t.start({0, 1, 2});
        const QStringList held = t.lastPack(1);
        QStringList rest = held.mid(1);
        int slot = 1;
        QString payload;
        if (kind == QLatin1String("whole")) {
            payload = Wire::packText(held);
        } else if (kind == QLatin1String("added")) {
            payload = Wire::packText(rest) + QStringLiteral("RBlack Lotus|");
        } else if (kind == QLatin1String("twoTaken")) {
            payload = Wire::packText(held.mid(2));
        } else if (kind == QLatin1String("reordered")) {
            rest.swapItemsAt(0, 2);
            payload = Wire::packText(rest);
        } else if (kind == QLatin1String("foreign")) {
            rest[1] = QStringLiteral("RBlack Lotus");
            payload = Wire::packText(rest);
        } else if (kind == QLatin1String("junk")) {
            payload = Wire::packText(rest) + QStringLiteral("RBlack Lotus");
        } else if (kind == QLatin1String("unseated")) {
            slot = 5;
            payload = Wire::packText(rest);
        } else if (kind == QLatin1String("outOfRange")) {
            slot = 9;
            payload = Wire::packText(rest);
        } else if (kind == QLatin1String("second")) {
            t.pick(1, 3);
            payload = Wire::packText(rest);
        }
        const QStringList logBefore = t.log;
        const QString neighbourBefore = Wire::packText(t.engine->seatPack(1));
        const int picksBefore = t.engine->picksThisRound();

        if (kind == QLatin1String("card"))
            t.engine->handle(1, Command::Card, held.first());
        else
            t.bpck(slot, payload);
        QCOMPARE(t.log, logBefore);
        QCOMPARE(Wire::packText(t.engine->seatPack(1)), neighbourBefore);
        QCOMPARE(t.engine->picksThisRound(), picksBefore);

        if (kind != QLatin1String("second")) {
            t.pick(1, 2);
            QCOMPARE(t.log.last(), QStringLiteral("*:BSTA0~"));
        }
        t.pickRound({2, 3});
        QCOMPARE(t.lastPack(2), (QStringList{held.at(0), held.at(1), held.at(kind == QLatin1String("second") ? 2 : 3)}));
    }

    // A player who passes twice cannot finish another seat's round.
    void doublePassDoesNotCompleteTheRound()
    {
        Table t;
        t.packSize = 3;
        t.start({0, 1});
        const QStringList held = t.lastPack(1);
        t.pick(1, 0);
        t.bpck(1, Wire::packText(held.mid(0, 2)));
        QCOMPARE(t.engine->picksThisRound(), 1);
        QCOMPARE(t.sent[1].size(), 1);
        QCOMPARE(t.sent[2].size(), 1);
    }
    // An away seat passes at once with the bot's choice, and again as soon as the next round
    // is dealt; a BPCK from its old slot counts no more.
    void awaySeatPassesAtOnce()
    {
        Table t;
        t.packSize = 3;
        t.start({0, 1, 2});
        t.log.clear();
        t.engine->setAway(1, true);
        QCOMPARE(t.log, QStringList{"*:BSTA1~"});
        QCOMPARE(t.engine->record().taken(1), QStringList{"BMirage #2.0"});
        QCOMPARE(Wire::packText(t.engine->seatPack(2)), QStringLiteral("UMirage #2.1|GMirage #2.2|"));
        QVERIFY(EngineWire::resumeMessages(*t.engine, 1).isEmpty());  // it has passed: nothing to hand back

        t.log.clear();
        t.pick(1);
        t.pick(3);
        QCOMPARE(t.log.size(), 6);
        QCOMPARE(t.log.mid(0, 2), (QStringList{"*:BSTA0~", "*:BSTA2~"}));
        for (int i = 2; i < 5; ++i)
            QVERIFY2(t.log.at(i).contains(QLatin1String(":BOOS")), qPrintable(t.log.at(i)));
        QCOMPARE(t.log.last(), QStringLiteral("*:BSTA1~"));

        // Back again, the seat is handed the pack it holds and picks it itself.
        t.engine->setAway(0, true);
        t.engine->setAway(1, false);
        t.log.clear();
        t.pick(3);
        QCOMPARE(t.log.size(), 5);
        QCOMPARE(t.log.first(), QStringLiteral("*:BSTA2~"));
        QCOMPARE(t.log.last(), QStringLiteral("*:BSTA0~"));
        QCOMPARE(EngineWire::resumeMessages(*t.engine, 1), QStringList{"BOOS" + Wire::packText(t.lastPack(2)) + "~"});
        t.log.clear();
        t.pick(2);
        QCOMPARE(t.log, QStringList{"*:BSTA1~"});
    }

    // Every seat away: the draft runs to its end at once, and every card made is taken once.
    void tableOfAwaySeatsRunsToTheEnd()
    {
        Table t;
        t.packSize = 3;
        t.start({0, 1, 2});
        for (int seat = 0; seat < 3; ++seat)
            t.engine->setAway(seat, true);
        QCOMPARE(t.state, QStringLiteral("O"));
        QCOMPARE(t.broadcasts.last(), QStringLiteral("OVER~"));
        QStringList taken;
        for (int seat = 0; seat < 3; ++seat) {
            QCOMPARE(t.engine->record().picks(seat).size(), 9);
            taken += t.engine->record().taken(seat);
        }
        QStringList made;
        for (int pack = 1; pack <= 9; ++pack) {
            for (int c = 0; c < 3; ++c)
                made.append(QStringLiteral("BUG").at(c) + QStringLiteral("Mirage #%1.%2").arg(pack).arg(c));
        }
        taken.sort();
        made.sort();
        QCOMPARE(taken, made);
    }

    // A player lost while a round is dealt: its seat's pick waits until the deal is done, so no
    // round starts inside another.
    void lossInsideADealWaitsForTheDeal()
    {
        Table t;
        t.packSize = 3;
        t.start({0, 1, 2});
        t.onSend = [&t](int slot) {
            if (slot == 2 && t.engine->picksThisRound() == 0 && t.engine->record().taken(0).size() == 1)
                t.engine->setAway(1, true);
        };
        t.log.clear();
        t.pickRound({1, 2, 3});
        QCOMPARE(t.log.size(), 7);
        for (int i = 3; i < 6; ++i)
            QVERIFY2(t.log.at(i).contains(QLatin1String(":BOOS")), qPrintable(t.log.at(i)));
        QCOMPARE(t.log.last(), QStringLiteral("*:BSTA1~"));
        QCOMPARE(t.engine->record().taken(1).size(), 2);
    }

    // --- the pick timer (one tick a second) ---

    void clockShrinksWithThePack_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("cardsLeft");
        QTest::addColumn<int>("packSize");
        QTest::addColumn<int>("expected");
        QTest::newRow("a full pack") << 60 << 15 << 15 << 60;
        QTest::newRow("one card gone, rounded down") << 60 << 14 << 15 << 56;
        QTest::newRow("half the pack") << 120 << 8 << 16 << 60;
        QTest::newRow("the last card: never under 5") << 60 << 1 << 15 << 5;
        QTest::newRow("short timer, small rest") << 20 << 3 << 15 << 5;
        QTest::newRow("no pack size known") << 30 << 3 << 0 << 30;
    }
    void clockShrinksWithThePack()
    {
        QFETCH(int, seconds);
        QFETCH(int, cardsLeft);
        QFETCH(int, packSize);
        QFETCH(int, expected);
        QCOMPARE(BoosterEngine::clockSeconds(seconds, cardsLeft, packSize), expected);
    }

    // Each seat is told its clock just before its pack, and only a client that said it knows it.
    void clockGoesBeforeEachPackToTimerClients()
    {
        Table t;
        t.packSize = 3;
        t.knowsTimer[1] = true;
        t.start({0, 1}, 3, {"Mirage", "Mirage", "Mirage"}, 60);
        QCOMPARE(t.sent[1].mid(0, 2), (QStringList{"BTIM60~", "BOOSBMirage #1.0|UMirage #1.1|GMirage #1.2|~"}));
        QCOMPARE(t.sent[2].size(), 1);
        t.pickRound({1, 2});
        QCOMPARE(t.sent[1].mid(2, 1), QStringList{"BTIM40~"});
    }

    // When the seat's time is up the card its player selected goes, the player is told, and the
    // rest travels on; the other seat keeps its own clock. A pass after that changes nothing.
    void timeUpTakesTheSelectedCard()
    {
        Table t;
        t.packSize = 3;
        t.knowsTimer[1] = true;
        t.start({0, 1}, 3, {"Mirage", "Mirage", "Mirage"}, 20);
        const QStringList dealt = t.lastPack(1);
        t.engine->handle(1, Command::Bsel, dealt.at(2));
        t.ticks(10);
        t.pick(2);
        t.ticks(10 + BoosterEngine::kGraceSeconds);
        QCOMPARE(t.engine->waiting(), (QList<DraftEngine::Wait>{{0, 22, 0}}));
        QCOMPARE(t.engine->picksThisRound(), 1);
        const qsizetype before = t.log.size();
        t.ticks(1);
        QCOMPARE(t.log.mid(before, 2), (QStringList{"1:BTAK" + dealt.at(2) + "~", "*:BSTA0~"}));
        QCOMPARE(t.engine->record().taken(0), QStringList{dealt.at(2)});
        QCOMPARE(Wire::packText(t.engine->seatPack(1)).isEmpty(), false);

        // The late client's own pass of the old pack, after the next round was dealt.
        const qsizetype dealtRound = t.log.size();
        t.bpck(1, Wire::packText(dealt.mid(1)));
        QCOMPARE(t.log.size(), dealtRound);
        QCOMPARE(t.engine->record().taken(0).size(), 1);
    }

    // Without a selection (or with one that is not in the pack) the shared choice is taken.
    void timeUpWithoutASelectionTakesTheSharedChoice_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::newRow("nothing selected") << QString();
        QTest::newRow("a card of another pack") << QStringLiteral("BMirage #9.0");
    }
    void timeUpWithoutASelectionTakesTheSharedChoice()
    {
        QFETCH(QString, selection);
        Table t;
        t.packSize = 3;
        t.start({0, 1}, 3, {"Mirage", "Mirage", "Mirage"}, 20);
        if (!selection.isEmpty())
            t.engine->handle(1, Command::Bsel, selection);
        const QStringList dealt = t.lastPack(1);
        t.ticks(20 + BoosterEngine::kGraceSeconds + 1);
        // Neither client said it knows the timer: nothing is sent them beyond the next deal.
        QCOMPARE(t.engine->record().taken(0), QStringList{dealt.at(PickChoice::choose(dealt, {}))});
        QCOMPARE(t.engine->record().taken(1).size(), 1);
        QCOMPARE(t.sent[1].filter(QStringLiteral("BTAK")), QStringList{});
        QCOMPARE(t.engine->picksThisRound(), 0);
        QCOMPARE(t.lastPack(1).size(), 2);
    }

    // A pass one tick before the deadline still counts; the untimed table never takes a card.
    void untimedTableWaitsAndTimedTableTakesOnlyAfterTheDeadline()
    {
        Table untimed;
        untimed.start({0, 1});
        untimed.ticks(1000);
        QCOMPARE(untimed.engine->record().taken(0).size(), 0);
        QCOMPARE(untimed.engine->waiting(), (QList<DraftEngine::Wait>{{0, 1000, -1}, {1, 1000, -1}}));

        Table timed;
        timed.packSize = 3;
        timed.start({0, 1}, 3, {"Mirage", "Mirage", "Mirage"}, 20);
        timed.ticks(20 + BoosterEngine::kGraceSeconds);
        timed.pick(1, 1);
        timed.ticks(1);
        QCOMPARE(timed.engine->record().taken(0), QStringList{QStringLiteral("UMirage #1.1")});
    }
};

QTEST_GUILESS_MAIN(TestBoosterEngine)
#include "tst_boosterengine.moc"
