#include "FakeDraftTable.h"

#include "core/draft/PickChoice.h"
#include "core/draft/RochesterEngine.h"
#include "core/protocol/Wire.h"

#include <QtTest>

#include <memory>

namespace {

const QStringList kMirage{"Mirage", "Mirage", "Mirage", "Mirage", "Mirage", "Mirage"};

// A Rochester table: the fake server side, packs of eight by default, with the engine it runs
// and honest clients around it that keep the open pack.
struct Table : FakeDraftTable {
    Table() { packSize = 8; }

    std::unique_ptr<RochesterEngine> engine;
    QStringList openPack;  // every client's copy of the open pack

    void wireBroadcast(const QString& text) override
    {
        FakeDraftTable::wireBroadcast(text);
        // What every client does with the open pack.
        if (text.startsWith(QLatin1String("BOOS")))
            openPack = Wire::packEntries(text.mid(4, text.size() - 5));
        if (text.startsWith(QLatin1String("RPCK"))) {
            const auto pick = Wire::parseRpck(text.mid(4, text.size() - 5));
            QVERIFY(pick && pick->index < openPack.size());
            openPack.removeAt(pick->index);
        }
    }

    // order(k): the slot index at seat k. The default seats the slots out of their order, so
    // a seat taken for a slot shows.
    void start(const QList<int>& order = {2, 0, 1}, int packCount = 3, const QStringList& sets = kMirage,
               int pickSeconds = 0)
    {
        seating = Seating::fromOrder(order);
        engine = std::make_unique<RochesterEngine>(*this, *this, seating, packCount, sets, pickSeconds);
        engine->start();
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            engine->tick();
    }

    int slotAt(int seat) const { return seating.slotOfSeat[seat]; }
    QList<int> slotsBySeat() const
    {
        QList<int> slotList;
        for (int seat = 0; seat < seating.playerCount; ++seat)
            slotList.append(slotAt(seat));
        return slotList;
    }

    // What was broadcast since the mark, and a new mark.
    QStringList since(qsizetype& mark) const
    {
        const QStringList out = broadcasts.mid(mark);
        mark = broadcasts.size();
        return out;
    }
    QStringList takeAll()
    {
        qsizetype mark = 0;
        const QStringList out = since(mark);
        broadcasts.clear();
        return out;
    }

    void send(int slot, Command command, const QString& payload = {}) { engine->handle(slot, command, payload); }

    void reviewAll()
    {
        for (const int slot : slotsBySeat())
            send(slot, Command::Rrok);
    }
    void confirmAll()
    {
        for (const int slot : slotsBySeat())
            send(slot, Command::Rpok);
    }

    // The seat number (seat + 1) of the last TURN, or 0.
    int turnNumber() const
    {
        for (auto it = broadcasts.crbegin(); it != broadcasts.crend(); ++it) {
            if (it->startsWith(QLatin1String("TURN")))
                return it->mid(4, it->size() - 5).toInt();
        }
        return 0;
    }
    int pickerSlot() const { return slotAt(turnNumber() - 1); }

    // The player whose turn it is takes the card at index, as an honest client does.
    void pick(int index = 0, bool automatic = false)
    {
        const int slot = pickerSlot();
        send(slot, Command::Card, openPack.value(index));
        if (automatic)
            send(slot, Command::Rand);
        send(slot, Command::Rpck, QString::number(index));
    }

    // Reviews the open pack and picks it empty (the first card each time); the TURN numbers.
    QList<int> playRound()
    {
        reviewAll();
        QList<int> turns;
        for (int t = 0; t < engine->turnCount(); ++t) {
            turns.append(turnNumber());
            pick();
        }
        return turns;
    }

    QStringList roundMarks() const
    {
        QStringList marks;
        for (const QString& b : broadcasts) {
            if (b.startsWith(QLatin1String("ROUN")) || b == QLatin1String("RPAU~") || b == QLatin1String("OVER~"))
                marks.append(b);
        }
        return marks;
    }
};

QList<int> ones(int count) { return QList<int>(count, 1); }

} // namespace

class TestRochesterEngine : public QObject {
    Q_OBJECT
private slots:
    void roundOpensForReview();
    void firstTurnFollowsTheLastReview();
    void turnOrder_data();
    void turnOrder();
    void roundsRunInOrder_data();
    void roundsRunInOrder();
    void pauseWaitsForEveryConfirmation();
    void automaticPickIsMarked();
    void refusedPicks_data();
    void refusedPicks();
    void indexFollowsTheShrinkingPack();
    void nothingCountsInTheWrongPhase();
    void snowIsOfferedOncePerPackNumber();
    void packsFollowTheRealOption();
    void unreadableSetStopsTheDraft();
    void emptyPackEndsWithItsReview();
    void awaySeatAnswersAndPicksAtOnce();
};

void TestRochesterEngine::roundOpensForReview()
{
    Table t;
    t.packSize = 3;
    t.start();
    QCOMPARE(t.takeAll(), (QStringList{"ROUN1:1~", "BOOSBMirage #1.0|UMirage #1.1|GMirage #1.2|~", "REVW~"}));
    QCOMPARE(t.sendCount(), 0);  // a Rochester draft sends nothing to one slot alone
    QCOMPARE(t.engine->turnCount(), 3);
    QCOMPARE(t.engine->phase(), RochesterEngine::Phase::Review);
}

void TestRochesterEngine::firstTurnFollowsTheLastReview()
{
    Table t;
    t.start({2, 0, 1});  // slot 3 at seat 0, slot 1 at seat 1, slot 2 at seat 2
    t.takeAll();

    t.send(1, Command::Rrok);
    t.send(1, Command::Rrok);  // twice from one seat counts once
    t.send(5, Command::Rrok);  // nobody sits at slot 5
    t.send(3, Command::Rrok);
    QCOMPARE(t.takeAll(), (QStringList{"RSTA1~", "RSTA0~"}));
    QCOMPARE(t.engine->reviewReadyCount(), 2);

    t.send(2, Command::Rrok);
    QCOMPARE(t.takeAll(), (QStringList{"RSTA2~", "TURN1~"}));
    t.send(2, Command::Rrok);
    QCOMPARE(t.takeAll(), QStringList());

    // Seat 0 is slot 3: its pick is relayed with its seat, and the next turn follows.
    t.send(3, Command::Card, t.openPack.at(4));
    t.send(3, Command::Rpck, QStringLiteral("4"));
    QCOMPARE(t.takeAll(), (QStringList{"RPCK04~", "TURN2~"}));
}

void TestRochesterEngine::turnOrder_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("packSize");
    QTest::addColumn<int>("round");  // counted from 1 over the draft
    QTest::addColumn<QList<int>>("turns");
    const QList<int> four{3, 1, 0, 2};
    QTest::newRow("four, pack 1 round 1") << four << 15 << 1
                                          << QList<int>{1, 2, 3, 4, 4, 3, 2, 1, 1, 2, 3, 4, 4, 3, 2};
    QTest::newRow("four, pack 1 round 2") << four << 15 << 2
                                          << QList<int>{2, 3, 4, 1, 1, 4, 3, 2, 2, 3, 4, 1, 1, 4, 3};
    QTest::newRow("four, pack 2 round 1") << four << 15 << 5
                                          << QList<int>{4, 3, 2, 1, 1, 2, 3, 4, 4, 3, 2, 1, 1, 2, 3};
    QTest::newRow("three, 8 cards, pack 1 round 1") << QList<int>{2, 0, 1} << 8 << 1
                                                    << QList<int>{1, 2, 3, 3, 2, 1, 1, 2};
    QTest::newRow("three, 8 cards, pack 2 round 3") << QList<int>{2, 0, 1} << 8 << 6
                                                    << QList<int>{1, 3, 2, 2, 3, 1, 1, 3};
    QTest::newRow("three, 8 cards, pack 2 round 2") << QList<int>{2, 0, 1} << 8 << 5
                                                    << QList<int>{2, 1, 3, 3, 1, 2, 2, 1};
    QTest::newRow("one player") << QList<int>{4} << 5 << 2 << ones(5);
    QTest::newRow("16 cards: 15 turns") << four << 16 << 1
                                        << QList<int>{1, 2, 3, 4, 4, 3, 2, 1, 1, 2, 3, 4, 4, 3, 2};
}

void TestRochesterEngine::turnOrder()
{
    QFETCH(QList<int>, order);
    QFETCH(int, packSize);
    QFETCH(int, round);
    QFETCH(QList<int>, turns);
    Table t;
    t.packSize = packSize;
    t.start(order);
    for (int r = 1; r < round; ++r) {
        t.playRound();
        t.confirmAll();
    }
    QCOMPARE(t.playRound(), turns);
    // The cards beyond the turns stay in the open pack.
    QCOMPARE(int(t.openPack.size()), packSize - int(turns.size()));
    QCOMPARE(t.broadcasts.last(), QStringLiteral("RPAU~"));
}

void TestRochesterEngine::roundsRunInOrder_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("packCount");
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("three players, three packs")
        << QList<int>{2, 0, 1} << 3
        << QStringList{"ROUN1:1~", "RPAU~", "ROUN1:2~", "RPAU~", "ROUN1:3~", "RPAU~", "ROUN2:1~", "RPAU~", "ROUN2:2~",
                       "RPAU~",    "ROUN2:3~", "RPAU~", "ROUN3:1~", "RPAU~", "ROUN3:2~", "RPAU~", "ROUN3:3~", "OVER~"};
    QTest::newRow("four players, three packs")
        << QList<int>{0, 1, 2, 3} << 3
        << QStringList{"ROUN1:1~", "RPAU~", "ROUN1:2~", "RPAU~", "ROUN1:3~", "RPAU~", "ROUN1:4~", "RPAU~",
                       "ROUN2:1~", "RPAU~", "ROUN2:2~", "RPAU~", "ROUN2:3~", "RPAU~", "ROUN2:4~", "RPAU~",
                       "ROUN3:1~", "RPAU~", "ROUN3:2~", "RPAU~", "ROUN3:3~", "RPAU~", "ROUN3:4~", "OVER~"};
    QTest::newRow("one player, four packs")
        << QList<int>{0} << 4
        << QStringList{"ROUN1:1~", "RPAU~", "ROUN2:1~", "RPAU~", "ROUN3:1~", "RPAU~", "ROUN4:1~", "OVER~"};
}

void TestRochesterEngine::roundsRunInOrder()
{
    QFETCH(QList<int>, order);
    QFETCH(int, packCount);
    QFETCH(QStringList, marks);
    Table t;
    t.start(order, packCount);
    const int players = int(order.size());
    int picks = 0;
    int rsta = 0;
    for (int r = 0; r < players * packCount; ++r) {
        picks += int(t.playRound().size());
        if (!t.engine->isOver())
            t.confirmAll();
    }
    QCOMPARE(t.roundMarks(), marks);
    QCOMPARE(t.state, QStringLiteral("O"));
    QCOMPARE(t.made, players * packCount);
    QCOMPARE(picks, players * packCount * 8);
    for (const QString& b : t.broadcasts)
        rsta += b.startsWith(QLatin1String("RSTA")) ? 1 : 0;
    // One RSTA per review answer, and one per confirmation of every pause but the last round's.
    QCOMPARE(rsta, players * (2 * players * packCount - 1));

    // After the end nothing counts.
    const qsizetype before = t.broadcasts.size();
    t.reviewAll();
    t.confirmAll();
    t.send(t.slotAt(0), Command::Rpck, QStringLiteral("0"));
    QCOMPARE(t.broadcasts.size(), before);
    QCOMPARE(t.made, players * packCount);
}

void TestRochesterEngine::pauseWaitsForEveryConfirmation()
{
    Table t;
    t.packSize = 2;
    t.start({2, 0, 1});
    t.playRound();
    qsizetype mark = t.broadcasts.size();
    QCOMPARE(t.broadcasts.last(), QStringLiteral("RPAU~"));

    t.send(1, Command::Rpok);
    t.send(1, Command::Rpok);
    t.send(3, Command::Rpok);
    t.send(3, Command::Rpok);
    t.send(6, Command::Rpok);
    QCOMPARE(t.since(mark), (QStringList{"RSTA1~", "RSTA0~"}));
    QCOMPARE(t.made, 1);

    t.send(2, Command::Rpok);
    QCOMPARE(t.since(mark), (QStringList{"RSTA2~", "ROUN1:2~", "BOOSBMirage #2.0|UMirage #2.1|~", "REVW~"}));
    // A confirmation left over from the pause does not count as a review answer.
    t.send(2, Command::Rpok);
    QCOMPARE(t.since(mark), QStringList());
    QCOMPARE(t.engine->reviewReadyCount(), 0);
}

void TestRochesterEngine::automaticPickIsMarked()
{
    Table t;
    t.start({2, 0, 1});
    t.reviewAll();
    qsizetype mark = t.broadcasts.size();

    // A RAND from anyone but the picker marks nothing.
    t.send(1, Command::Rand);
    t.pick(5);
    QCOMPARE(t.since(mark), (QStringList{"RPCK05~", "TURN2~"}));

    t.pick(5, true);
    QCOMPARE(t.since(mark), (QStringList{"RPCK15!~", "TURN3~"}));
    QVERIFY(!t.engine->randomPickFlag());
    t.pick(0);
    QCOMPARE(t.since(mark), (QStringList{"RPCK20~", "TURN3~"}));
}

void TestRochesterEngine::refusedPicks_data()
{
    QTest::addColumn<int>("slot");  // 0: the picker's
    QTest::addColumn<QString>("payload");
    QTest::newRow("out of turn") << 1 << "0";
    QTest::newRow("nobody's slot") << 7 << "0";
    QTest::newRow("slot beyond the table") << 9 << "0";
    QTest::newRow("index at the pack's size") << 0 << "8";
    QTest::newRow("index far beyond") << 0 << "900";
    QTest::newRow("negative") << 0 << "-1";
    QTest::newRow("not a number") << 0 << "x";
    QTest::newRow("trailing text") << 0 << "1!";
    QTest::newRow("empty") << 0 << "";
}

void TestRochesterEngine::refusedPicks()
{
    QFETCH(int, slot);
    QFETCH(QString, payload);
    Table t;
    t.start({2, 0, 1});  // seat 0, the first picker, is slot 3
    t.reviewAll();
    qsizetype mark = t.broadcasts.size();

    t.send(slot == 0 ? 3 : slot, Command::Rpck, payload);
    QCOMPARE(t.since(mark), QStringList());
    QCOMPARE(t.engine->turnIndex(), 0);
    QCOMPARE(t.engine->cardsLeft(), 8);

    // The table goes on with the right player.
    t.pick(7);
    QCOMPARE(t.since(mark), (QStringList{"RPCK07~", "TURN2~"}));
}

void TestRochesterEngine::indexFollowsTheShrinkingPack()
{
    Table t;
    t.packSize = 3;
    t.start({0});
    t.reviewAll();
    t.pick(2);
    qsizetype mark = t.broadcasts.size();
    t.send(1, Command::Rpck, QStringLiteral("2"));  // only two cards are left
    QCOMPARE(t.since(mark), QStringList());
    t.send(1, Command::Rpck, QStringLiteral("1"));
    QCOMPARE(t.since(mark), (QStringList{"RPCK01~", "TURN1~"}));
    QCOMPARE(t.openPack, (QStringList{"BMirage #1.0"}));
}

void TestRochesterEngine::nothingCountsInTheWrongPhase()
{
    Table t;
    t.packSize = 2;
    t.start({2, 0, 1});
    qsizetype mark = t.broadcasts.size();

    // In the review: no picks, no confirmations.
    t.send(3, Command::Rand);
    t.send(3, Command::Rpck, QStringLiteral("0"));
    t.send(3, Command::Rpok);
    t.send(3, Command::Bpck, QStringLiteral("x|"));
    QCOMPARE(t.since(mark), QStringList());

    // In the turns: no more review answers, no confirmations.
    t.reviewAll();
    t.since(mark);
    t.send(3, Command::Rrok);
    t.send(3, Command::Rpok);
    QCOMPARE(t.since(mark), QStringList());
    QCOMPARE(t.engine->pauseReadyCount(), 0);

    // In the pause: no picks, no review answers.
    t.pick();
    t.pick();
    QCOMPARE(t.since(mark), (QStringList{"RPCK00~", "TURN2~", "RPCK10~", "RPAU~"}));
    t.send(1, Command::Rpck, QStringLiteral("0"));
    t.send(2, Command::Rpck, QStringLiteral("0"));
    t.send(3, Command::Rpck, QStringLiteral("0"));
    t.send(1, Command::Rrok);
    QCOMPARE(t.since(mark), QStringList());
}

void TestRochesterEngine::snowIsOfferedOncePerPackNumber()
{
    Table t;
    t.packSize = 1;
    t.start({0, 1}, 3, {"Mirage", "Ice Age", "Mirage", "", "", ""});
    for (int r = 0; r < 6; ++r) {
        t.playRound();
        t.confirmAll();
    }
    QStringList heard;
    for (const QString& b : t.broadcasts) {
        if (b.startsWith(QLatin1String("ROUN")) || b == QLatin1String("SNOW~") || b.startsWith(QLatin1String("BOOS")))
            heard.append(b.left(4) == QLatin1String("BOOS") ? QStringLiteral("BOOS") : b);
    }
    QCOMPARE(heard, (QStringList{"ROUN1:1~", "BOOS", "ROUN1:2~", "BOOS", "ROUN2:1~", "SNOW~", "BOOS", "ROUN2:2~", "BOOS",
                                 "ROUN3:1~", "BOOS", "ROUN3:2~", "BOOS"}));
}

void TestRochesterEngine::packsFollowTheRealOption()
{
    Table t;
    t.packSize = 1;
    t.real = true;
    t.start({0}, 4);
    t.playRound();
    // The sheets go missing: the next pack falls back, and every pack after it is random.
    t.sheetMissing = true;
    t.confirmAll();
    t.playRound();
    t.confirmAll();
    QCOMPARE(t.kinds, (QStringList{"R", "M", "M"}));
    QCOMPARE(t.fellBack, 1);
    QVERIFY(!t.real);
    // The host may switch the option back on during the draft: the next pack follows it.
    t.real = true;
    t.sheetMissing = false;
    t.playRound();
    t.confirmAll();
    QCOMPARE(t.kinds, (QStringList{"R", "M", "M", "R"}));
}

void TestRochesterEngine::unreadableSetStopsTheDraft()
{
    Table t;
    t.brokenAt = 2;
    t.start({0, 1});
    t.playRound();
    qsizetype mark = t.broadcasts.size();
    t.confirmAll();
    QCOMPARE(t.failed, 1);
    QCOMPARE(t.since(mark), (QStringList{"RSTA0~", "RSTA1~"}));  // no round half announced
    t.reviewAll();
    t.confirmAll();
    t.send(1, Command::Rpck, QStringLiteral("0"));
    QCOMPARE(t.since(mark), QStringList());
    QCOMPARE(t.failed, 1);
}

void TestRochesterEngine::emptyPackEndsWithItsReview()
{
    Table t;
    t.packSize = 0;
    t.start({0, 1}, 1);
    QCOMPARE(t.takeAll(), (QStringList{"ROUN1:1~", "BOOS~", "REVW~"}));
    t.reviewAll();
    QCOMPARE(t.takeAll(), (QStringList{"RSTA0~", "RSTA1~", "RPAU~"}));
    t.confirmAll();
    t.reviewAll();
    QCOMPARE(t.takeAll(), (QStringList{"RSTA0~", "RSTA1~", "ROUN1:2~", "BOOS~", "REVW~", "RSTA0~", "RSTA1~", "OVER~"}));
    QCOMPARE(t.state, QStringLiteral("O"));
}

// An away seat's review and pause count as given and its turns are picked at once, relayed as
// automatic; once back, it answers for itself again and hears what it needs to go on.
void TestRochesterEngine::awaySeatAnswersAndPicksAtOnce()
{
    Table t;
    t.packSize = 3;
    t.start({0, 1});
    t.takeAll();
    t.engine->setAway(1, true);
    QCOMPARE(t.takeAll(), QStringList{"RSTA1~"});
    QCOMPARE(EngineWire::resumeMessages(*t.engine, 1), QStringList{"BOOSBMirage #1.0|UMirage #1.1|GMirage #1.2|~"});
    t.send(1, Command::Rrok);
    QCOMPARE(t.takeAll(), (QStringList{"RSTA0~", "TURN1~"}));
    QCOMPARE(EngineWire::resumeMessages(*t.engine, 1), (QStringList{"BOOSBMirage #1.0|UMirage #1.1|GMirage #1.2|~", "TURN1~"}));
    t.send(2, Command::Rpck, QStringLiteral("0"));  // not its turn: nothing
    t.send(1, Command::Card, QStringLiteral("BMirage #1.0"));
    t.send(1, Command::Rpck, QStringLiteral("0"));
    // Seats 1, 2, 2: the away seat picks twice in a row, then confirms the pause.
    QCOMPARE(t.takeAll(), (QStringList{"RPCK00~", "TURN2~", "RPCK10!~", "TURN2~", "RPCK10!~", "RPAU~", "RSTA1~"}));
    QCOMPARE(t.engine->record().taken(1), (QStringList{"UMirage #1.1", "GMirage #1.2"}));
    QCOMPARE(t.engine->record().taken(0), QStringList{"BMirage #1.0"});
    QCOMPARE(t.engine->record().picks(1).at(0).pack, (QStringList{"UMirage #1.1", "GMirage #1.2"}));

    t.engine->setAway(1, false);
    t.send(1, Command::Rpok);
    QCOMPARE(t.takeAll(), (QStringList{"RSTA0~", "ROUN1:2~", "BOOSBMirage #2.0|UMirage #2.1|GMirage #2.2|~", "REVW~"}));
    t.send(1, Command::Rrok);
    QCOMPARE(t.takeAll(), QStringList{"RSTA0~"});  // the returned seat's review is its own again
    t.send(2, Command::Rrok);
    QCOMPARE(t.takeAll(), (QStringList{"RSTA1~", "TURN2~"}));
}

QTEST_GUILESS_MAIN(TestRochesterEngine)
#include "tst_rochesterengine.moc"
    // --- the deadlines of a timed table (one tick a second) ---

    // The turn's seconds plus the grace: one tick more and the server picks, as for an away seat.
    void timedTurnRunsOutIntoTheSharedChoice()
    {
        Table t;
        t.start({0, 1}, 3, kMirage, 5);
        t.reviewAll();
        QCOMPARE(t.turnNumber(), 1);
        qsizetype mark = t.broadcasts.size();
        t.ticks(5 + RochesterEngine::kGraceSeconds);
        QCOMPARE(t.since(mark), QStringList{});
        QCOMPARE(t.engine->waiting(), (QList<DraftEngine::Wait>{{0, 7, 0}}));
        const int choice = PickChoice::choose(t.openPack, {});
        t.ticks(1);
        QCOMPARE(t.since(mark), (QStringList{QStringLiteral("RPCK0%1!~").arg(choice), "TURN2~"}));
        // The seat's own pick arriving now is no longer its turn's.
        t.send(t.slotAt(0), Command::Rpck, QStringLiteral("0"));
        QCOMPARE(t.since(mark), QStringList{});
        QCOMPARE(t.engine->record().taken(0).size(), 1);
    }

    void timedReviewAndPauseCountSilentSeatsAsAnswered()
    {
        Table t;
        t.packSize = 1;
        t.start({0, 1}, 3, kMirage, 5);
        t.send(t.slotAt(1), Command::Rrok);
        qsizetype mark = t.broadcasts.size();
        t.ticks(RochesterEngine::kReviewSeconds + RochesterEngine::kGraceSeconds);
        QCOMPARE(t.since(mark), QStringList{});
        QCOMPARE(t.engine->waiting(), (QList<DraftEngine::Wait>{{0, 22, 0}}));
        t.ticks(1);
        QCOMPARE(t.since(mark), (QStringList{"RSTA0~", "TURN1~"}));

        t.send(t.slotAt(0), Command::Rpck, QStringLiteral("0"));
        QCOMPARE(t.engine->phase(), RochesterEngine::Phase::Pause);
        t.send(t.slotAt(0), Command::Rpok);
        mark = t.broadcasts.size();
        t.ticks(RochesterEngine::kPauseSeconds);
        QCOMPARE(t.since(mark), QStringList{});
        t.ticks(1);
        const QStringList next = t.since(mark);
        QCOMPARE(next.mid(0, 2), (QStringList{"RSTA1~", "ROUN1:2~"}));
        QCOMPARE(t.engine->phase(), RochesterEngine::Phase::Review);
    }

    // An untimed table waits for its players however long they take.
    void untimedTableWaits()
    {
        Table t;
        t.start({0, 1});
        qsizetype mark = t.broadcasts.size();
        t.ticks(500);
        QCOMPARE(t.since(mark), QStringList{});
        QCOMPARE(t.engine->waiting(), (QList<DraftEngine::Wait>{{0, 500, -1}, {1, 500, -1}}));
        t.reviewAll();
        t.since(mark);
        t.ticks(500);
        QCOMPARE(t.since(mark), QStringList{});
        QCOMPARE(t.engine->waiting(), (QList<DraftEngine::Wait>{{0, 500, -1}}));
    }

