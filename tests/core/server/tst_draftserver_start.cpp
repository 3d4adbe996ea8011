/*
 * Drives a DraftServer through fake connections and checks the exact text that players receive,
 * the signals the host gets and the settings that are stored. A test builds its own Table, seats
 * players, scripts the random draws where the outcome depends on them, and calls startDraft. From
 * then on the server moves when a connection delivers a reply, so the tests play the clients: they
 * take the pending messages, find the pack and hand the rest of it back. Reading is destructive,
 * so a test must take or forget earlier output before it can claim that a step sent nothing.
 */
#include "ServerTable.h"
#include "SetFolder.h"

#include "core/cards/SetData.h"
#include "core/protocol/Wire.h"
#include "core/table/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "core/shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kMirage = QStringLiteral("Mirage");
const QString kDraftInProgress = QStringLiteral("STATDraft in progress~");
// PAKS has six fields, one per chooser, and a "|" closes each of them. With three packs in use the
// last three are empty, which is why four bars follow the third name.
const QString kMirageAnnouncements =
    QStringLiteral("PAKSMirage|Mirage|Mirage||||~MESGDraft is Mirage - Mirage - Mirage~INFOB~");

// packCount stays 3 whatever the list holds, so choosers 4 to 6 are carried along but not drafted.
// Tests change type or fixSeats on the returned copy.
DraftSetup booster(const QStringList& sets = {kMirage, kMirage, kMirage, QString(), QString(), QString()})
{
    DraftSetup setup;
    setup.packSets = sets;
    setup.packCount = 3;
    return setup;
}

// The complete messages in a stretch of bytes, without their "~".
QStringList messagesIn(const QString& bytes)
{
    // A closing "~" leaves an empty piece behind it: "ROUN1~INFOB~" splits into "ROUN1", "INFOB"
    // and "". Without the removal, the size checks and list comparisons below would count that
    // piece as a message.
    QStringList out = bytes.split(QLatin1Char('~'));
    out.removeAll(QString());
    return out;
}

// The pack of the last BOOS among the messages, or nothing.
std::optional<QString> lastPack(const QStringList& messages)
{
    // Searches from the back because one take can span several messages, and the newest pack is
    // the one to answer. No BOOS at all gives nullopt, while a BOOS without cards gives an empty
    // string; draftToTheEnd skips both.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).startsWith(QLatin1String("BOOS")))
            return messages.at(i).mid(4);
    }
    return std::nullopt;
}

// The table with a working directory holding the set "Mirage".
struct Table : ServerTable {
    SetFolder sets;
    // The set is written when the table is built, before a test can call startDraft, which refuses
    // sets whose file it cannot read. The members of ServerTable, the server among them, already
    // exist by then.
    Table() { sets.addSet(kMirage); }
};

// Every player still connected takes the first card of each pack it is dealt, until OVER;
// the packs dealt, in order.
QStringList draftToTheEnd(Table& t, bool* over)
{
    QStringList packs;
    *over = false;
    // The limit turns a stuck draft into a failed test instead of an endless loop: the caller sees
    // over still false. Two players need nine turns of picks, three packs of three cards, so 50
    // leaves ample room.
    for (int turn = 0; turn < 50 && !*over; ++turn) {
        for (FakeConnection* c : t.players) {
            // The list keeps connections that have closed, as in the second draft below, where the
            // player who left is still in it. Such a seat has no pack to answer.
            if (c->state() != Connection::State::Connected)
                continue;
            const QStringList messages = messagesIn(c->take());
            *over = *over || messages.contains(QStringLiteral("OVER"));
            const std::optional<QString> pack = lastPack(messages);
            if (!pack || pack->isEmpty())
                continue;
            packs.append(*pack);
            QStringList rest = Wire::packEntries(*pack);
            const QString card = rest.takeFirst();
            // CARD names the pick and BPCK returns what is left of the pack. The last card of a
            // pack sends a BPCK without entries, which still has to go out for the draft to move
            // on.
            c->deliver(QStringLiteral("CARD%1~BPCK%2~").arg(card, Wire::packText(rest)));
        }
    }
    return packs;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot whose name ends in _data
// is not a test itself: it fills the table of rows for the slot of the same name without the
// suffix, which then runs once per row.
class TestDraftServerStart : public QObject {
    Q_OBJECT

private slots:
    void withoutPlayersNothingStarts();
    void randomSeating_data();
    void randomSeating();
    void holeOverrulesFixedSeats_data();
    void holeOverrulesFixedSeats();
    void fixedSeatsWaitForTheHost();
    void packSetsAreAnnounced();
    void rochesterDealsTheFirstOpenPack();
    void rochesterNextSeatHearsThePicksAtOnce();
    void boosterDraftRunsToTheEnd();
    void theHostIsToldWhatHappened();
    void realPacks_data();
    void realPacks();
    void unusableSetsRefuseTheStart_data();
    void unusableSetsRefuseTheStart();
    void setFilesGoneAfterTheStart_data();
    void setFilesGoneAfterTheStart();
    void draftStartsOnce();
    void aSecondDraftWithTheSameTable();
};

// A connection that has not given its name does not count as a player. The refused start must
// leave no trace: the lobby keeps listening, the connection hears nothing, no signal goes out and
// no setting is stored.
void TestDraftServerStart::withoutPlayersNothingStarts()
{
    Table t;
    FakeConnection* nameless = t.listener->knock(QStringLiteral("10.0.0.9"));
    // Discards what the server sent on connecting, so that the empty take further down speaks for
    // startDraft alone.
    nameless->take();
    QSignalSpy locked(&t.server, &DraftServer::setupLocked);

    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::NoPlayers);
    QCOMPARE(t.server.draftState(), DraftPhase::NotStarted);
    QVERIFY(t.server.slotTable().isListening());
    QCOMPARE(nameless->take(), QString());
    QCOMPARE(locked.count(), 0);
    QCOMPARE(t.settings.readAll(QStringLiteral("Server")).size(), 0);
}

// The draw picks one of the n! orders of the rows: r is the whole part of draw times n!. In SEAT30
// the first digit is the row and the second the seat. For four players 23.5 / 24 gives r = 23, the
// last order, which seats the rows in reverse; the half keeps the value clear of rounding at the
// border between two orders.
void TestDraftServerStart::randomSeating_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<double>("draw");
    QTest::addColumn<QString>("seats");
    QTest::newRow("one player in row 1") << QList<int>{1} << 0.6 << QStringLiteral("SEAT10~");
    QTest::newRow("four, r = 0") << QList<int>{0, 1, 2, 3} << 0.0 << QStringLiteral("SEAT00~SEAT11~SEAT22~SEAT33~");
    QTest::newRow("four, r = 23") << QList<int>{0, 1, 2, 3} << 23.5 / 24.0
                                  << QStringLiteral("SEAT30~SEAT21~SEAT12~SEAT03~");
}

// Checks the opening as one unbroken prefix, so the order of the messages counts as well as their
// text: status, seats, announcements, round, then the pack.
void TestDraftServerStart::randomSeating()
{
    QFETCH(QList<int>, rows);
    QFETCH(double, draw);
    QFETCH(QString, seats);
    Table t;
    t.seatRows(rows);
    // One scripted value covers the seating. The draws for the pack come after it and are not
    // scripted, which is why the cards below are checked by pool and not by number.
    t.random.script({draw});

    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::Started);
    QCOMPARE(t.server.draftState(), DraftPhase::Drafting);
    // The listener stays open for a player who comes back.
    QVERIFY(t.server.slotTable().isListening());
    QCOMPARE(t.server.playerCount(), int(rows.size()));

    const QString opening = kDraftInProgress + seats + kMirageAnnouncements + QStringLiteral("ROUN1~");
    const QStringList seatMessages = messagesIn(seats);
    for (const int row : rows) {
        const QString got = t.players.at(row)->take();
        QVERIFY2(got.startsWith(opening), qPrintable(got));
        // Exactly one pack, after the opening, of one card from each pool of the set.
        const QStringList rest = messagesIn(got.mid(opening.size()));
        QCOMPARE(rest.size(), 1);
        // mid(4) cuts off the "BOOS" in front of the entries.
        const QStringList pack = Wire::packEntries(rest.first().mid(4));
        QCOMPARE(pack.size(), 3);
        QVERIFY(pack.at(0).startsWith(QLatin1String("BMirage R")));
        QVERIFY(pack.at(1).startsWith(QLatin1String("UMirage U")));
        QVERIFY(pack.at(2).startsWith(QLatin1String("GMirage C")));
    }
}

// Row 1 is empty, so the rows to be ordered are 0, 2 and 3, and the seats are still numbered 0 to
// 2 without a gap. A draw of 0.9 gives 0.9 * 6 = 5.4, so r = 5: row 3 at seat 0, row 2 at seat 1,
// row 0 at seat 2.
void TestDraftServerStart::holeOverrulesFixedSeats_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<QString>("seats");
    QTest::newRow("r = 5 of the 3! orders of rows 0, 2, 3") << 0.9 << QStringLiteral("SEAT30~SEAT21~SEAT02~");
    QTest::newRow("r = 0: the rows in order") << 0.0 << QStringLiteral("SEAT00~SEAT21~SEAT32~");
}

// An empty row between taken ones makes the server give up fixed seats: it signals the hole,
// clears fixSeats in its own setup and seats at random. The start then completes in one call, with
// Started and not FixingSeats.
void TestDraftServerStart::holeOverrulesFixedSeats()
{
    QFETCH(double, draw);
    QFETCH(QString, seats);
    Table t;
    t.seatRows({0, 2, 3});
    QSignalSpy hole(&t.server, &DraftServer::connectionHoleFound);
    QSignalSpy fixing(&t.server, &DraftServer::seatFixingRequested);
    t.random.script({draw});

    DraftSetup setup = booster();
    setup.fixSeats = true;
    QCOMPARE(t.server.startDraft(setup), DraftServer::StartResult::Started);

    QCOMPARE(hole.count(), 1);
    QCOMPARE(fixing.count(), 0);
    QVERIFY(!t.server.draftSetup().fixSeats);
    // Stored as the host asked, before the hole was found.
    QCOMPARE(t.settings.read(QStringLiteral("Server"), QStringLiteral("FixSeats")), QStringLiteral("1"));
    const QString got = t.players.at(0)->take();
    QVERIFY2(got.startsWith(kDraftInProgress + seats + QStringLiteral("PAKS")), qPrintable(got));
    QVERIFY(!got.contains(QLatin1String("fixing seat order")));
}

// With fixed seats and no hole the start has two halves. startDraft tells the players to wait and
// hands the names to the host; StartUp2 brings the host's order and sends the rest of the opening.
void TestDraftServerStart::fixedSeatsWaitForTheHost()
{
    Table t;
    t.seatRows({0, 1, 2});
    QSignalSpy fixing(&t.server, &DraftServer::seatFixingRequested);
    DraftSetup setup = booster();
    setup.fixSeats = true;
    // Building the table may already have used random numbers, so the check compares with this
    // count and not with zero.
    const int drawsBefore = t.random.drawn;

    QCOMPARE(t.server.startDraft(setup), DraftServer::StartResult::FixingSeats);
    QCOMPARE(fixing.count(), 1);
    // The signal carries one name for each of the eight rows, and a row without a player is a
    // single space, not an empty string.
    QCOMPARE(fixing.at(0).at(0).toStringList(),
             (QStringList{"P0", "P1", "P2", " ", " ", " ", " ", " "}));
    QCOMPARE(t.random.drawn, drawsBefore);  // no random seating
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), kDraftInProgress + QStringLiteral("MESG*Server is fixing seat order.*~"));

    // The list is indexed by seat and holds rows: {2, 0, 1} puts row 2 at seat 0, row 0 at seat 1
    // and row 1 at seat 2, hence SEAT20, SEAT01, SEAT12.
    t.server.StartUp2(Seating::fromOrder({2, 0, 1}));
    const QString got = t.players.at(0)->take();
    QVERIFY2(got.startsWith(QStringLiteral("SEAT20~SEAT01~SEAT12~") + kMirageAnnouncements + QStringLiteral("ROUN1~BOOS")),
             qPrintable(got));
    // Players 1 and 2 have not been read since StartUp2. Their openings must go before the second
    // call, or the empty takes below would fail on old output.
    t.forget();

    // The seating is settled once.
    t.server.StartUp2(Seating::fromOrder({0, 1, 2}));
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), QString());
}

void TestDraftServerStart::packSetsAreAnnounced()
{
    Table t;
    // The files are named differently from the choosers: "Ice Age" is found as IceAge and
    // "Alliances" as Alliance. The players are told the chooser's name.
    t.sets.addSet(QStringLiteral("IceAge"));
    t.sets.addSet(QStringLiteral("Alliance"));
    t.seatRows({0});
    const QStringList choosers{"Ice Age", "Alliances", "Alliances", "Mirage", "Mirage", "Mirage"};

    t.server.startDraft(booster(choosers));
    // mid(2, 5) skips STAT and the one SEAT message of a single player, then stops before the
    // pack. Here SNOW stands between ROUN1 and the pack; in the Mirage openings BOOS follows ROUN1
    // directly.
    QCOMPARE(messagesIn(t.players.at(0)->take()).mid(2, 5),
             (QStringList{"PAKSIce Age|Alliances|Alliances||||", "MESGDraft is Ice Age - Alliances - Alliances", "INFOB",
                          "ROUN1", "SNOW"}));
    // Every chooser is stored as it reads, used or not.
    for (int pack = 1; pack <= 6; ++pack)
        QCOMPARE(t.settings.read(QStringLiteral("Server"), QStringLiteral("Pack%1").arg(pack)), choosers.at(pack - 1));
    // They reach the disk once the draft is over or the table closes: no pick waits for it.
    QCOMPARE(Settings(t.file.path()).read(QStringLiteral("Server"), QStringLiteral("Pack1")), QString());
    // Closing the table is what saves here. Both checks build a new Settings on the same path,
    // because t.settings would show the values held in memory and prove nothing about the file.
    t.server.closeAll();
    QCOMPARE(Settings(t.file.path()).read(QStringLiteral("Server"), QStringLiteral("Pack1")), choosers.at(0));
}

// In this draft type both players are shown the same open pack, and no turn starts until each of
// them has answered REVW with RROK.
void TestDraftServerStart::rochesterDealsTheFirstOpenPack()
{
    Table t;
    t.seatRows({0, 1});
    t.random.script({0.0, 0.0, 0.5, 0.9});  // seats in row order; the pack's rare 1, uncommon 2, common 3
    DraftSetup setup = booster();
    setup.type = DraftType::Rochester;

    t.server.startDraft(setup);
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), kDraftInProgress
                                + QStringLiteral("SEAT00~SEAT11~PAKSMirage|Mirage|Mirage||||~"
                                                 "MESGDraft is Mirage - Mirage - Mirage~INFOR15~"
                                                 "ROUN1:1~BOOSBMirage R01|UMirage U02|GMirage C03|~REVW~"));

    // The reviews reach the engine through the server: the first turn follows the last of them.
    t.players.at(1)->deliver(QStringLiteral("RROK~"));
    // Row 1 answered first, so RSTA1 comes before RSTA0. Both players have the same three messages
    // waiting, with TURN1 behind the second answer.
    t.players.at(0)->deliver(QStringLiteral("RROK~"));
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), QStringLiteral("RSTA1~RSTA0~TURN1~"));
}

// The lamps and the other seats' picks wait for a message that matters, except for the seat
// that picks next: it hears them while the turn before runs. Before the pause, every seat has.
void TestDraftServerStart::rochesterNextSeatHearsThePicksAtOnce()
{
    Table t;
    t.seatRows({0, 1, 2});
    DraftSetup setup = booster();
    setup.type = DraftType::Rochester;
    t.server.startDraft(setup);
    QList<FakeConnection*> seat;
    for (int s = 0; s < 3; ++s) {
        // The seating is random here, so the connections are put in seat order first. slotOfSeat
        // counts slots from 1 and the list of players from 0, hence the - 1.
        seat.append(t.players.at(t.server.slotOfSeat(s) - 1));
        // From here on the fake connection keeps back messages that may wait, in held, and take
        // does not return them. The opening was sent before this, so it is read whole on the next
        // line.
        seat.last()->holdsSoon = true;
        QVERIFY(seat.last()->take().endsWith(QLatin1String("REVW~")));
    }
    for (FakeConnection* c : seat)
        c->deliver(Wire::rrok());
    // Seat 0 picks first, seat 1 next.
    QVERIFY(seat[0]->take().endsWith(QLatin1String("TURN1~")));
    QVERIFY(seat[1]->take().endsWith(QLatin1String("TURN1~")));
    // Seat 2 neither picks now nor next, so its TURN1 is still held back. It arrives further down,
    // in one stretch with TURN2.
    QCOMPARE(seat[2]->take(), QString());

    // The pick makes seat 1 the picker and seat 2 the next one, so both hear of it at once. Seat 0
    // has had its turn and gets nothing yet.
    seat[0]->deliver(Wire::rpck(0));
    QCOMPARE(seat[0]->take(), QString());
    const QString second = seat[1]->take();
    QVERIFY2(second.contains(QLatin1String("RPCK0")) && second.endsWith(QLatin1String("TURN2~")), qPrintable(second));
    const QString third = seat[2]->take();
    QVERIFY2(third.contains(QLatin1String("TURN1~")) && third.endsWith(QLatin1String("TURN2~")), qPrintable(third));

    // The round's last turn: nobody is left holding anything.
    seat[1]->deliver(Wire::rpck(0));
    for (FakeConnection* c : seat) {
        QCOMPARE(c->held, QString());
        QVERIFY(c->take().endsWith(QLatin1String("TURN3~")));
    }
}

// Plays every pick of a two-player draft and checks two things: the full run of messages heard by
// one player, and that the cards picked are the cards dealt, none lost or doubled on the way
// round.
void TestDraftServerStart::boosterDraftRunsToTheEnd()
{
    Table t;
    t.seatRows({0, 1});
    t.random.script({0.75});  // r = 1: row 1 at seat 0, row 0 at seat 1
    QSignalSpy states(&t.server, &DraftServer::draftStateChanged);
    t.server.startDraft(booster());

    QStringList dealt;
    QStringList picked;
    QStringList heard;  // what the player in row 0 hears besides its packs
    // Nine turns are three rounds of three cards. In each of them both players must find a pack
    // waiting, so a missing pack fails the test at that turn.
    for (int turn = 0; turn < 9; ++turn) {
        for (FakeConnection* c : t.players) {
            const QStringList got = messagesIn(c->take());
            if (c == t.players.at(0)) {
                for (const QString& m : got) {
                    if (!m.startsWith(QLatin1String("BOOS")) && !m.startsWith(QLatin1String("SEAT"))
                        && !m.startsWith(QLatin1String("PAKS")) && !m.startsWith(QLatin1String("MESG")))
                        heard.append(m);
                }
            }
            const std::optional<QString> pack = lastPack(got);
            QVERIFY2(pack, qPrintable(got.join(QLatin1Char('~'))));
            QStringList entries = Wire::packEntries(*pack);
            // A pack has three entries only when it is first dealt; after that it comes round with
            // two, then one. Counting just the full ones gives 2 players * 3 rounds * 3 cards =
            // 18.
            if (entries.size() == 3)
                dealt += entries;
            const QString card = entries.takeFirst();
            picked.append(card);
            c->deliver(Wire::card(card) + Wire::bpck(Wire::packText(entries)));
        }
    }
    // The replies to the ninth turn are read after the loop: the last BSTA pair and OVER.
    heard += messagesIn(t.players.at(0)->take());

    // Row 0 sits at seat 1 and answers first in each turn, so BSTA1 comes before BSTA0. Three such
    // pairs follow each ROUN, one for each card of the pack.
    QCOMPARE(heard, (QStringList{"STATDraft in progress", "INFOB", "ROUN1", "BSTA1", "BSTA0", "BSTA1", "BSTA0", "BSTA1",
                                 "BSTA0", "ROUN2", "BSTA1", "BSTA0", "BSTA1", "BSTA0", "BSTA1", "BSTA0", "ROUN3", "BSTA1",
                                 "BSTA0", "BSTA1", "BSTA0", "BSTA1", "BSTA0", "OVER"}));
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    // The two changes are the step into Drafting and the step to Over.
    QCOMPARE(states.count(), 2);
    QCOMPARE(dealt.size(), 18);
    QCOMPARE(picked.size(), 18);
    // Both lists have 18 entries, so equal counts for each dealt card also rule out a picked card
    // that was never dealt. Counting matters because two packs of the same set can hold the same
    // card.
    for (const QString& card : dealt)
        QCOMPARE(picked.count(card), dealt.count(card));
}

// Writes the signals into one list as text, so that their order across different signals is
// checked too, which a QSignalSpy per signal would not show.
void TestDraftServerStart::theHostIsToldWhatHappened()
{
    Table t;
    QStringList told;
    DraftServer& s = t.server;
    QObject::connect(&s, &DraftServer::playerJoined, &s, [&](int index, const QString& name, const QString& address) {
        told.append(QStringLiteral("joined %1 %2 %3").arg(index).arg(name, address));
    });
    QObject::connect(&s, &DraftServer::playerLeft, &s, [&](int index) { told.append(QStringLiteral("left %1").arg(index)); });
    QObject::connect(&s, &DraftServer::playerSeated, &s,
                     [&](int index, int seat) { told.append(QStringLiteral("seat %1 %2").arg(index).arg(seat)); });
    QObject::connect(&s, &DraftServer::roundStarted, &s, [&](int pack, int opener) {
        told.append(QStringLiteral("round %1 %2").arg(pack).arg(opener));
    });
    QObject::connect(&s, &DraftServer::draftEnded, &s, [&] { told.append(QStringLiteral("end")); });
    QObject::connect(&s, &DraftServer::codeRelayed, &s,
                     [&](int index, const QString& code) { told.append(QStringLiteral("code %1 %2").arg(index).arg(code)); });

    t.join(QStringLiteral("Ann"));
    t.join(QStringLiteral("Bob"));
    // Cy leaves before the start. He is reported as joined and left but gets no seat, and the
    // draft runs with rows 0 and 1.
    t.join(QStringLiteral("Cy"))->closeFromPeer();
    t.random.script({0.75});  // r = 1: row 1 at seat 0, row 0 at seat 1
    s.startDraft(booster());
    // The QVERIFY inside also ends the loop: if a player gets no pack, it returns from the test
    // instead of going round forever.
    while (s.draftState() == DraftPhase::Drafting) {
        for (int row = 0; row < 2; ++row) {
            const std::optional<QString> pack = lastPack(messagesIn(t.players.at(row)->take()));
            QVERIFY(pack);
            QStringList entries = Wire::packEntries(*pack);
            entries.removeFirst();
            // No CARD is sent here. The returned pack alone moves the draft on.
            t.players.at(row)->deliver(Wire::bpck(Wire::packText(entries)));
        }
    }
    // Sent after the end of the draft: the code must still reach the host, with its minus sign.
    t.players.at(0)->deliver(Wire::code(-123));

    // Seats are reported in seat order, so row 1 at seat 0 comes before row 0 at seat 1.
    QCOMPARE(told, (QStringList{"joined 0 Ann 10.0.0.1", "joined 1 Bob 10.0.0.2", "joined 2 Cy 10.0.0.3", "left 2",
                                "seat 1 0", "seat 0 1", "round 1 0", "round 2 0", "round 3 0", "end", "code 0 -123"}));
}

void TestDraftServerStart::realPacks_data()
{
    QTest::addColumn<bool>("sheets");
    QTest::newRow("with print sheets") << true;
    QTest::newRow("without: random packs from then on") << false;
}

// Real packs need the print sheets of the set. Without them the start does not fail: the server
// turns real packs off, says so once, stores "0" and deals random packs.
void TestDraftServerStart::realPacks()
{
    QFETCH(bool, sheets);
    Table t;
    if (sheets)
        t.sets.addSheets(kMirage);
    t.server.setRealPacks(true);
    t.seatRows({0, 1});
    // Created after setRealPacks, so that it counts the change made by startDraft and not the one
    // made by the test.
    QSignalSpy real(&t.server, &DraftServer::realPacksChanged);

    t.server.startDraft(booster());
    for (FakeConnection* c : t.players) {
        // value_or turns a missing pack into an empty one, which fails the size check instead of
        // reading an optional that holds nothing.
        const QStringList pack = Wire::packEntries(lastPack(messagesIn(c->take())).value_or(QString()));
        QCOMPARE(pack.size(), 3);
        // A real pack lists sheet 3 first; a random pack its rare first.
        QVERIFY2(pack.first().startsWith(sheets ? QLatin1String("RMirage S3-") : QLatin1String("BMirage R")),
                 qPrintable(pack.first()));
    }
    QCOMPARE(t.server.realPacks(), sheets);
    QCOMPARE(real.count(), sheets ? 0 : 1);
    QCOMPARE(t.settings.read(QStringLiteral("Server"), QStringLiteral("Reality")),
             sheets ? QStringLiteral("1") : QStringLiteral("0"));
}

// Each row spoils one thing and leaves the rest usable, so the refusal can have one cause. An
// empty brokenFile means an empty Broken.nd where "Broken" is among the sets, and no file at all
// in the other rows.
void TestDraftServerStart::unusableSetsRefuseTheStart_data()
{
    using SetFixtures::Card;
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QByteArray>("brokenFile");  // written as Broken.nd when the set is in use
    QTest::addColumn<QString>("refusal");

    const QString dash = QStringLiteral(" \u2014 ");
    // Three commons are enough for the rows that ask for one common per pack, the third number
    // given to dataFile.
    const QList<Card> commons = SetFixtures::pool(QStringLiteral("C"), 3, QStringLiteral("-"), QStringLiteral("G"));
    QTest::newRow("first run: nothing chosen")
        << QStringList{"", "", "", "", "", ""} << QByteArray()
        << "Pack 1: no set chosen\nPack 2: no set chosen\nPack 3: no set chosen";
    QTest::newRow("one chooser left empty") << QStringList{kMirage, "", kMirage} << QByteArray()
                                            << "Pack 2: no set chosen";
    // The folders differ from run to run, so {looked} stands in for them until the test fills them
    // in. Each pack gets its own line, even when two packs lack the same file.
    QTest::newRow("missing file, named once per pack")
        << QStringList{kMirage, "Ice Age", "Ice Age"} << QByteArray()
        << "Pack 2: Ice Age" + dash + "IceAge.nd cannot be read{looked}\nPack 3: Ice Age" + dash
               + "IceAge.nd cannot be read{looked}";
    QTest::newRow("empty file") << QStringList{"Broken", kMirage, kMirage} << QByteArray()
                                << "Pack 1: Broken" + dash + "Broken.nd is empty";
    QTest::newRow("unknown marker")
        << QStringList{kMirage, kMirage, "Broken"}
        << SetFixtures::dataFile(0, 0, 1, commons + QList<Card>{{"Odd", "*", "R"}})
        << "Pack 3: Broken" + dash + "Broken.nd is broken: a card has the rarity marker \"*\"";
    QTest::newRow("no END") << QStringList{"Broken", kMirage, kMirage}
                            << SetFixtures::dataFile(0, 0, 1, commons, false)
                            << "Pack 1: Broken" + dash + "Broken.nd is broken: its card list has no END";
    // The carriage return appears as "?" in the refusal, so the quoted name cannot break the line
    // it stands in.
    QTest::newRow("a card name with a CR")
        << QStringList{"Broken", kMirage, kMirage}
        << SetFixtures::dataFile(0, 0, 1, commons + QList<Card>{{"Fire\rIce", "-", "R"}})
        << "Pack 1: Broken" + dash
               + "Broken.nd is broken: the card \"Fire?Ice\" has a control character, \"|\" or \"~\" in its name";
    QTest::newRow("a card name with a tab")
        << QStringList{"Broken", kMirage, kMirage}
        << SetFixtures::dataFile(0, 0, 1, commons + QList<Card>{{"Fire\tIce", "+", "R"}})
        << "Pack 1: Broken" + dash
               + "Broken.nd is broken: the card \"Fire?Ice\" has a control character, \"|\" or \"~\" in its name";
    QTest::newRow("packs of no card") << QStringList{"Broken", kMirage, kMirage}
                                      << SetFixtures::dataFile(0, 0, 0, commons)
                                      << "Pack 1: Broken" + dash + "Broken.nd makes packs of 0 cards; a pack holds 1 to 16";
    // Twenty commons would fill 17 places, so the size of the pack is the sole reason to refuse.
    // Together with the row for 0 cards this tests just outside both ends of 1 to 16.
    QTest::newRow("packs of 17 cards")
        << QStringList{"Broken", kMirage, kMirage}
        << SetFixtures::dataFile(0, 0, 17, SetFixtures::pool("C", 20, "-", "G"))
        << "Pack 1: Broken" + dash + "Broken.nd makes packs of 17 cards; a pack holds 1 to 16";
    // Three different commons cannot fill four places, since a pack does not repeat a card.
    QTest::newRow("too few commons") << QStringList{"Broken", kMirage, kMirage} << SetFixtures::dataFile(0, 0, 4, commons)
                                     << "Pack 1: Broken" + dash
                                            + "Broken.nd cannot make every pack: too few different common cards";
    // Once GElkhorn is in a pack, GElk can never join it: some packs could not be filled.
    QTest::newRow("a common only inside another")
        << QStringList{"Broken", kMirage, kMirage}
        << SetFixtures::dataFile(0, 0, 2, {{"Elkhorn", "-", "G"}, {"Elk", "-", "G"}})
        << "Pack 1: Broken" + dash + "Broken.nd cannot make every pack: too few different common cards";
    // The name is judged before the file: no file is written for this set, yet the refusal speaks
    // of the name and not of a file that cannot be read.
    QTest::newRow("a set name the players cannot receive")
        << QStringList{"Mir|age", kMirage, kMirage} << QByteArray()
        << "Pack 1: Mir|age" + dash
               + "its name holds \"|\", \"~\" or a control character, which the players cannot receive";
}

// A refused start must change nothing that players or settings can show, and it is not a fatal
// error. The same server must then accept a corrected setup, without a new table.
void TestDraftServerStart::unusableSetsRefuseTheStart()
{
    QFETCH(QStringList, sets);
    QFETCH(QByteArray, brokenFile);
    QFETCH(QString, refusal);
    Table t;
    // The folders a missing set was looked for in: the working folder, then the player's own.
    refusal.replace(QStringLiteral("{looked}"), QStringLiteral(" (looked in %1 and %2)")
                                                    .arg(QDir::toNativeSeparators(t.sets.path()),
                                                         QDir::toNativeSeparators(SetData::userSetsFolder())));
    if (sets.contains(QStringLiteral("Broken")))
        QVERIFY(SetFixtures::write(t.sets.path(), QStringLiteral("Broken.nd"), brokenFile));
    t.seatRows({0, 1});
    QSignalSpy locked(&t.server, &DraftServer::setupLocked);
    QSignalSpy fatal(&t.server, &DraftServer::fatal);

    // The rows may list just the three packs in use; the setup has six choosers, so the others are
    // filled with empty names.
    while (sets.size() < 6)
        sets.append(QString());
    QCOMPARE(t.server.startDraft(booster(sets)), DraftServer::StartResult::UnusableSets);
    QCOMPARE(t.server.startRefusal(), refusal);
    QCOMPARE(t.server.draftState(), DraftPhase::NotStarted);
    QVERIFY(t.server.slotTable().isListening());
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), QString());
    QCOMPARE(locked.count(), 0);
    QCOMPARE(fatal.count(), 0);
    QCOMPARE(t.settings.readAll(QStringLiteral("Server")).size(), 0);

    // Corrected, the draft starts.
    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::Started);
    // A successful start clears the refusal, so an old reason cannot be shown for a running draft.
    QCOMPARE(t.server.startRefusal(), QString());
    QVERIFY(t.players.at(0)->take().startsWith(kDraftInProgress));
}

void TestDraftServerStart::setFilesGoneAfterTheStart_data()
{
    QTest::addColumn<bool>("real");
    QTest::newRow("random packs") << false;
    QTest::newRow("real packs") << true;
}

// Removes the set files once the draft runs. The packs of rounds 2 and 3 are still to come, so
// they can be dealt only if the server kept the data it read at the start.
void TestDraftServerStart::setFilesGoneAfterTheStart()
{
    QFETCH(bool, real);
    Table t;
    // Needed for random packs as well: Mirage.ord is removed in both rows, and QFile::remove
    // returns false for a file that does not exist.
    t.sets.addSheets(kMirage);
    t.server.setRealPacks(real);
    t.seatRows({0, 1});
    QSignalSpy fatal(&t.server, &DraftServer::fatal);
    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::Started);
    QVERIFY(QFile::remove(t.sets.path() + QStringLiteral("/Mirage.nd")));
    QVERIFY(QFile::remove(t.sets.path() + QStringLiteral("/Mirage.ord")));

    // Every player takes the first card of each pack it is dealt, until the draft is over.
    QStringList packs;
    bool over = false;
    for (int turn = 0; turn < 50 && !over; ++turn) {
        for (FakeConnection* c : t.players) {
            const QStringList messages = messagesIn(c->take());
            over = over || messages.contains(QStringLiteral("OVER"));
            const std::optional<QString> pack = lastPack(messages);
            if (!pack || pack->isEmpty())
                continue;
            packs.append(*pack);
            QStringList rest = Wire::packEntries(*pack);
            const QString card = rest.takeFirst();
            c->deliver(QStringLiteral("CARD%1~BPCK%2~").arg(card, Wire::packText(rest)));
        }
    }
    QVERIFY(over);
    QCOMPARE(fatal.count(), 0);
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    QCOMPARE(packs.size(), 2 * 3 * 3);  // two players, three packs of three cards
    // The first card tells the kind of pack only while the pack is full, because the players take
    // the first card. Packs of two or one are therefore let through.
    for (const QString& pack : packs) {
        QVERIFY2(pack.startsWith(real ? QLatin1String("RMirage S") : QLatin1String("BMirage R"))
                     || Wire::packEntries(pack).size() < 3,
                 qPrintable(pack));
    }
    QCOMPARE(t.server.realPacks(), real);
}

// A second start during a draft is refused without side effects: the player hears nothing and the
// host gets no second setupLocked.
void TestDraftServerStart::draftStartsOnce()
{
    Table t;
    t.seatRows({0});
    t.server.startDraft(booster());
    t.forget();
    QSignalSpy locked(&t.server, &DraftServer::setupLocked);

    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::AlreadyStarted);
    QCOMPARE(t.players.at(0)->take(), QString());
    QCOMPARE(locked.count(), 0);
}

// After the end the table settles as the codes come or their players leave; the host then
// opens the lobby again and the players still here draft once more, with a newcomer.
void TestDraftServerStart::aSecondDraftWithTheSameTable()
{
    Table t;
    t.seatRows({0, 1});
    QSignalSpy settled(&t.server, &DraftServer::draftSettledChanged);
    // Each end writes its logs aside; the test ends once both are settled.
    QSignalSpy logsWritten(&t.server.logs(), &DraftLogWriter::written);
    QSignalSpy logsFailed(&t.server.logs(), &DraftLogWriter::failed);
    QCOMPARE(t.server.newDraft(), false);  // nothing to reopen before a draft
    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::Started);
    bool over = false;
    draftToTheEnd(t, &over);
    QVERIFY(over);
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    // Being over is not enough to start again. startDraft keeps answering AlreadyStarted until
    // newDraft has reopened the lobby.
    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::AlreadyStarted);
    QVERIFY(!t.server.slotTable().isListening());
    QVERIFY(!t.server.draftSettled());

    // The host's table shows the code whether or not the host plays.
    t.players.at(0)->deliver(QByteArray("CODE12345~"));
    QCOMPARE(t.info.row(DraftInfo::Codes, 0), QStringLiteral("12345"));
    QVERIFY(!t.server.draftSettled());
    QCOMPARE(settled.count(), 0);
    // Row 0 has sent its code and row 1 now leaves, so nobody is left to wait for. The draft
    // settles at this point, and the signal is sent once.
    t.players.at(1)->closeFromPeer();
    QVERIFY(t.server.draftSettled());
    QCOMPARE(settled.count(), 1);
    t.forget();

    QVERIFY(t.server.newDraft());
    QCOMPARE(t.server.draftState(), DraftPhase::NotStarted);
    QVERIFY(t.server.slotTable().isListening());
    // The player who stayed keeps row 0, and the row of the one who left is free again. The host's
    // table must agree, with the codes of the first draft cleared from all eight rows.
    QCOMPARE(t.server.players().shownNames().mid(0, 2), QStringList({"P0", " "}));
    QCOMPARE(t.info.rows(DraftInfo::Names).mid(0, 2), QStringList({"P0", " "}));
    QCOMPARE(t.info.rows(DraftInfo::Codes), QStringList(8, QStringLiteral(" ")));
    QVERIFY(t.players.at(0)->take().contains(QStringLiteral("DROP1~")));

    // The newcomer takes the freed row 1, so the second draft has two players again although the
    // list now holds three connections.
    t.join(QStringLiteral("Newcomer"), QStringLiteral("10.0.0.7"));
    QCOMPARE(t.server.players().shownName(1), QStringLiteral("Newcomer"));
    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::Started);
    QCOMPARE(t.server.playerCount(), 2);
    // Looks at the output without taking it. The first pack is in there too, and draftToTheEnd
    // must still find it to answer it.
    QVERIFY(t.players.at(0)->written().startsWith(kDraftInProgress));
    const QStringList packs = draftToTheEnd(t, &over);
    QVERIFY(over);
    QCOMPARE(packs.size(), 2 * 3 * 3);
    // The logs are finished in the background, so the check waits and runs the event loop. A
    // failed write counts too: what matters is that both drafts are done with their logs before
    // the table is destroyed.
    QTRY_COMPARE(logsWritten.count() + logsFailed.count(), 2);
}

// Runs the tests with an event loop but without a GUI application. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDraftServerStart)
#include "tst_draftserver_start.moc"
