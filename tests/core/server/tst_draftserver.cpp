/*
 * Drives a draft server through fake connections and compares the exact text that comes back, so
 * the order of notices is checked along with their content. A test builds a Table, lets players
 * connect or join, delivers raw client text and then reads what the other side was sent; take()
 * also empties that record, so the next comparison starts fresh. Time is simulated by calling the
 * tick methods by hand. Two numberings run side by side: HELO and slotState count slots from 1,
 * while NAME, ADDR, DROP and the player rows count from 0.
 */
#include "FakeDraftTable.h"
#include "ServerTable.h"
#include "SetFolder.h"

#include "core/draft/DraftEngine.h"
#include "core/table/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "core/shell/Settings.h"

#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>

namespace {

using Table = ServerTable;

// Builds the full name list a newcomer is sent, one message for each of the eight rows. Rows past
// the end of the list get an empty name: {"Zed", "Bob"} gives NAME0Zed~NAME1Bob~NAME2~ and so on
// up to NAME7~.
QString eightNames(const QStringList& names)
{
    QString text;
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("NAME%1%2~").arg(i).arg(i < names.size() ? names.at(i) : QString());
    return text;
}

// The table and packs of the recording engine, which tells the table nothing and draws no pack.
FakeDraftTable unheard;

// Stands in for a real draft so a test can see which commands the server hands on, and in what
// form. It starts nothing, moves for nobody and reports no pack in hand, so anything a player is
// sent while it is installed comes from the server itself.
class RecordingEngine : public DraftEngine {
public:
    explicit RecordingEngine(QStringList& log) : DraftEngine(unheard, unheard), log_(log) {}
    std::optional<QStringList> packInHand(int) const override { return std::nullopt; }

protected:
    void begin() override {}
    void onCommand(int slot, Command command, const QString& payload) override
    {
        // Writes slot, command letters and payload with single spaces between them, so an empty
        // payload leaves a trailing space, as in "2 BPCK ". Letters and payload go in through one
        // two-argument arg() call, which keeps a percent sign in the payload from being taken for
        // a place marker.
        log_.append(QStringLiteral("%1 %2 %3").arg(slot).arg(lettersOf(command), payload));
    }
    bool actForAway() override { return false; }
    bool onReplayPick(int, int) override { return false; }

private:
    // A reference to the test's own list, which therefore has to be alive whenever a command can
    // still arrive.
    QStringList& log_;
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a partner ending in _data
// runs once for each row that partner adds. The tests build their own Table, so none depends on
// what an earlier one left behind. A new test has to be declared here among the private slots to
// be run.
class TestDraftServer : public QObject {
    Q_OBJECT

private slots:
    void admissionTakesTheLowestFreeSlot();
    void ninthConnectionIsTurnedAway();
    void duplicateAddressIsToldToClose();
    void duplicateAddressIsComparedWithLowerSlotsOnly();
    void departure_data();
    void departure();
    void dropInsideBroadcast();
    void failedSocketIsDroppedByThePoke();
    void silentConnections_data();
    void silentConnections();
    void silentPlayerDuringTheDraftGoesAway();
    void intakeCutsMessagesPerSlot();
    void droppedSlotLeavesNothingPending();
    void overlongPendingTextDropsTheSlot();
    void joining_data();
    void joining();
    void takenName_data();
    void takenName();
    void namesDifferingInCaseAreBothAdmitted();
    void intentionalDrop();
    void chatRelay_data();
    void chatRelay();
    void silence();
    void ping_data();
    void ping();
    void pingStopsCountingAt99();
    void pingNeedsAConnectedNamedRow();
    void kick();
    void codeIsRelayedWithTheSlotIndex();
    void draftCommandsGoToTheEngine();
    void lightTogglesOnEveryMessage();
    void realPacksAreStoredAndAnnounced();
    void hostQuitAndProgramEnd();
};

// Fills slots 1 to 3, frees the middle one and checks that the gap is filled before the table
// grows: the next two newcomers get 2 and then 4, since 3 is still held.
void TestDraftServer::admissionTakesTheLowestFreeSlot()
{
    Table t;
    FakeConnection* a = t.connect(QStringLiteral("10.0.0.1"));
    FakeConnection* b = t.connect(QStringLiteral("10.0.0.2"));
    FakeConnection* c = t.connect(QStringLiteral("10.0.0.3"));
    QCOMPARE(a->written(), QStringLiteral("HELO1~"));
    QCOMPARE(b->written(), QStringLiteral("HELO2~"));
    QCOMPARE(c->written(), QStringLiteral("HELO3~"));

    b->closeFromPeer();
    // The slot is free as soon as the peer closes, with no tick needed in between.
    QCOMPARE(t.server.slotTable().slotState(2), Connection::State::Closed);
    FakeConnection* d = t.connect(QStringLiteral("10.0.0.4"));
    QCOMPARE(d->written(), QStringLiteral("HELO2~"));
    FakeConnection* e = t.connect(QStringLiteral("10.0.0.5"));
    QCOMPARE(e->written(), QStringLiteral("HELO4~"));
}

void TestDraftServer::ninthConnectionIsTurnedAway()
{
    Table t;
    for (int i = 1; i <= 8; ++i)
        t.join(QStringLiteral("P%1").arg(i), QStringLiteral("10.0.0.%1").arg(i));

    // Knocks on the listener directly, which keeps this connection out of t.players; the loop
    // below demands that the eight seated players are neither written to nor closed, while this
    // one is closed once.
    FakeConnection* ninth = t.listener->knock(QStringLiteral("10.0.0.9"));
    QCOMPARE(ninth->written(), QStringLiteral("STATServer is full~"));
    QCOMPARE(ninth->closes, 1);
    for (FakeConnection* c : t.players) {
        QCOMPARE(c->written(), QString());
        QCOMPARE(c->closes, 0);
    }
    // A full table does not stop the listening, so a caller who comes too many is still accepted
    // for long enough to be told why it is refused.
    QVERIFY(t.listener->isListening());
    QCOMPARE(t.server.slotTable().anyConnectionOpen(), true);
    // The extra place used for turning callers away is free again afterwards, ready for the next
    // one.
    QCOMPARE(t.server.slotTable().slotState(DraftServer::kOverflow), Connection::State::Closed);
}

void TestDraftServer::duplicateAddressIsToldToClose()
{
    Table t;
    FakeConnection* first = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* again = t.connect(QStringLiteral("10.0.0.1"));
    // The newcomer is given slot 2 first and checked afterwards, which is why HELO2 comes before
    // the refusal.
    QCOMPARE(again->written(), QStringLiteral("HELO2~MESGDuplicate connection~CLOS~"));
    // The server closes it itself; it never had a name, so only its row is told.
    QCOMPARE(again->closes, 1);
    // DROP counts rows from 0, so slot 2 is announced as DROP1. There is no "disconnected" line,
    // because that needs a name.
    QCOMPARE(first->take(), QStringLiteral("DROP1~"));
    QCOMPARE(t.server.slotTable().slotState(2), Connection::State::Closed);
    FakeConnection* next = t.connect(QStringLiteral("10.0.0.2"));
    QCOMPARE(next->written(), QStringLiteral("HELO2~"));
}

// Shows that the duplicate check depends on direction. The newcomer shares its address with slot 2
// but sits in slot 1, which has no lower slot to compare with, so it reads HELO1 and no complaint.
// A check against the whole table would break this test.
void TestDraftServer::duplicateAddressIsComparedWithLowerSlotsOnly()
{
    Table t;
    FakeConnection* a = t.connect(QStringLiteral("10.0.0.1"));
    t.connect(QStringLiteral("10.0.0.2"));
    a->closeFromPeer();
    // Slot 1 is free again; the newcomer from slot 2's address lands below it.
    FakeConnection* c = t.connect(QStringLiteral("10.0.0.2"));
    QCOMPARE(c->written(), QStringLiteral("HELO1~"));
}

void TestDraftServer::departure_data()
{
    QTest::addColumn<DraftPhase>("state");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<QString>("infoName");
    QTest::addColumn<QString>("infoAddress");

    // Before the draft the information rows are blanked; afterwards they keep the player.
    QTest::newRow("before the draft") << DraftPhase::NotStarted << QStringLiteral("MESGAnn disconnected~DROP0~") << QStringLiteral(" ")
                                      << QStringLiteral(" ");
    // Once the draft is over no DROP0 is sent either, so the clients are not told to clear the
    // row, in keeping with the information rows that stay filled.
    QTest::newRow("after the draft") << DraftPhase::Over << QStringLiteral("MESGAnn disconnected~") << QStringLiteral("Ann")
                                     << QStringLiteral("10.0.0.1");
}

void TestDraftServer::departure()
{
    QFETCH(DraftPhase, state);
    QFETCH(QString, heard);
    QFETCH(QString, infoName);
    QFETCH(QString, infoAddress);

    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    // Sets the phase directly, without playing a draft, since the phase is all that differs
    // between the two rows.
    t.server.setDraftState(state);

    ann->closeFromPeer();
    QCOMPARE(bob->take(), heard);
    QCOMPARE(ann->written(), QString());
    QCOMPARE(t.info.row(DraftInfo::Names, 0), infoName);
    QCOMPARE(t.info.row(DraftInfo::Addresses, 0), infoAddress);
    // The player table is cleared in both phases, even where the information rows keep the name. A
    // free row is shown as a single space, whereas playerName gives an empty string for it;
    // comparisons have to use the right one.
    QCOMPARE(t.server.players().shownNames(), QStringList({" ", "Bob", " ", " ", " ", " ", " ", " "}));
    QCOMPARE(t.server.players().playerName(0), QString());
    QVERIFY(!t.server.players().at(0).lampShown);
}

// Pins down what happens when a broadcast meets a dead connection halfway. The server writes in
// slot order, finds Bob not connected, and drops him on the spot, which sends two notices of its
// own before the outer broadcast goes on. Ann, ahead of Bob, therefore reads "hi" first, and Cid,
// behind him, reads it last.
void TestDraftServer::dropInsideBroadcast()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    FakeConnection* cid = t.join(QStringLiteral("Cid"), QStringLiteral("10.0.0.3"));
    // Leaves the connection neither connected nor closed, so the server finds out when it tries to
    // write.
    bob->setState(Connection::State::Other);

    t.server.Broadcast(QStringLiteral("MESGhi~"));
    QCOMPARE(ann->take(), QStringLiteral("MESGhi~MESGBob disconnected~DROP1~"));
    QCOMPARE(cid->take(), QStringLiteral("MESGBob disconnected~DROP1~MESGhi~"));
    QCOMPARE(bob->written(), QString());
    QCOMPARE(bob->closes, 1);
}

void TestDraftServer::failedSocketIsDroppedByThePoke()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    // The failure alone changes nothing at the table: Ann keeps her row until the next poke comes
    // across her connection.
    ann->fail();
    QCOMPARE(bob->written(), QString());  // no error event is handled
    QCOMPARE(t.server.players().shownName(0), QStringLiteral("Ann"));

    t.server.pokeTick();
    // The last "~" is Bob's own poke, an empty message. Ann's slot comes before his, so the
    // notices of her leaving reach him ahead of it.
    QCOMPARE(bob->take(), QStringLiteral("MESGAnn disconnected~DROP0~~"));
    QCOMPARE(t.server.players().shownName(0), QStringLiteral(" "));
    QCOMPARE(ann->closes, 1);
}

void TestDraftServer::silentConnections_data()
{
    QTest::addColumn<QString>("hello");    // what the connection sends after its HELO
    QTest::addColumn<QString>("each");     // what it sends before every tick afterwards
    QTest::addColumn<int>("closedAt");     // the tick that closes it, 0: never
    QTest::addColumn<QString>("notices");  // what the other player reads at that tick

    const QString named = joinAs(QStringLiteral("Bob"));
    // A named player is dropped at the tenth tick without a complete message. Ann sits in the
    // lower slot, so her own "~" comes before the notices about Bob.
    QTest::newRow("named, then silent") << named << QString() << 10
                                        << QStringLiteral("~MESGBob disconnected~DROP1~");
    QTest::newRow("named and pinging") << named << QStringLiteral("PING~") << 0 << QString();
    // Only a whole message counts: a byte a second without "~" is silence.
    QTest::newRow("named, sending a long message slowly") << named << QStringLiteral("M") << 10
                                                          << QStringLiteral("~MESGBob disconnected~DROP1~");
    // A connection that gives no name has 30 ticks instead of 10, and its end brings just the row
    // notice.
    QTest::newRow("no name, silent") << QString() << QString() << 30 << QStringLiteral("~DROP1~");
    // Pinging does not extend the time of a nameless connection: it is closed at tick 30, the same
    // as a silent one. A name is what lifts that limit.
    QTest::newRow("no name, pinging") << QString() << QStringLiteral("PING~") << 30
                                      << QStringLiteral("~DROP1~");
}

void TestDraftServer::silentConnections()
{
    QFETCH(QString, hello);
    QFETCH(QString, each);
    QFETCH(int, closedAt);
    QFETCH(QString, notices);

    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.connect(QStringLiteral("10.0.0.2"));
    bob->deliver(hello);
    t.forget();

    // Forty ticks go past both limits, 10 and 30, so the rows that expect a close also show that
    // it happens once and is announced once.
    for (int tick = 1; tick <= 40; ++tick) {
        ann->deliver(QByteArray("PING~"));  // an honest client is never dropped
        if (!each.isEmpty() && bob->closes == 0)
            bob->deliver(each);
        // Throws away the PONG replies to the pings just delivered, so that what Ann reads next
        // comes from the poke alone.
        t.forget();
        t.server.pokeTick();
        const QString seen = ann->take();
        if (tick == closedAt) {
            QCOMPARE(bob->closes, 1);
            QCOMPARE(seen, notices);
            QCOMPARE(t.server.slotTable().slotState(2), Connection::State::Closed);
            QCOMPARE(t.server.players().shownName(1), QStringLiteral(" "));
        } else {
            // Before the closing tick the count must be 0 and after it 1. With closedAt at 10,
            // tick 9 expects 0 and tick 11 expects 1; with closedAt at 0 the first condition fails
            // and 0 is expected throughout.
            QCOMPARE(bob->closes, closedAt && tick > closedAt ? 1 : 0);
            QCOMPARE(seen, QStringLiteral("~"));
        }
    }
    QCOMPARE(ann->closes, 0);
    QCOMPARE(t.server.players().shownName(0), QStringLiteral("Ann"));
}

// The silence limit holds during a draft too, but its outcome differs: the connection is closed
// while the player keeps the row and is marked as away.
void TestDraftServer::silentPlayerDuringTheDraftGoesAway()
{
    Table t;
    SetFolder sets;
    sets.addSet(QStringLiteral("Mirage"));
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    DraftSetup setup;
    setup.packSets = QStringList{"Mirage", "Mirage", "Mirage", "", "", ""};
    QCOMPARE(t.server.startDraft(setup), DraftServer::StartResult::Started);
    t.forget();

    // Stops one tick short of the limit, so Bob must still be connected after the loop; the single
    // poke further down is the one that reaches kSilentTicks. Ann pings before each tick to keep
    // herself out of it.
    for (int tick = 1; tick < DraftServer::kSilentTicks; ++tick) {
        ann->deliver(QByteArray("PING~"));
        t.server.pokeTick();
    }
    QCOMPARE(bob->closes, 0);
    ann->deliver(QByteArray("PING~"));
    t.forget();
    t.server.pokeTick();
    QCOMPARE(bob->closes, 1);
    // What follows is whatever a player's close during the draft brings: the seat drafts on.
    QVERIFY(ann->take().startsWith(
        QLatin1String("~MESGBob disconnected~MESGBob's seat drafts on its own until they return.~")));
    // Before the draft this row would have been blanked. Here the name has to stay, since the seat
    // goes on drafting and is held for Bob's return.
    QCOMPARE(t.server.players().shownName(1), QStringLiteral("Bob"));
    QVERIFY(t.server.players().at(1).away);
}

void TestDraftServer::intakeCutsMessagesPerSlot()
{
    Table t;
    FakeConnection* ann = t.connect(QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.connect(QStringLiteral("10.0.0.2"));
    t.forget();

    // Two messages in one arrival, CR and LF anywhere, and a message split between arrivals
    // with another slot's data in between.
    ann->deliver(QByteArray("PI\r\nNG~PI"));
    bob->deliver(QByteArray("PING~"));
    ann->deliver(QByteArray("N\nG~~~ab~"));
    // The first arrival gives one PING and leaves "PI" waiting; the second completes it to a
    // second PING. The two empty messages and the unknown "ab" get no answer, so there are exactly
    // two replies. Bob's data in between must not mix with Ann's half message, which is why each
    // slot needs its own pending text.
    QCOMPARE(ann->take(), QStringLiteral("PONG~PONG~"));
    QCOMPARE(bob->take(), QStringLiteral("PONG~"));

    ann->deliver(QByteArray("PIN"));
    // Text without a closing "~" is kept but not acted on. pendingMessage counts from 0, so 0
    // stands for slot 1.
    QCOMPARE(t.server.slotTable().pendingMessage(0), QStringLiteral("PIN"));
    QCOMPARE(ann->written(), QString());
}

void TestDraftServer::droppedSlotLeavesNothingPending()
{
    Table t;
    FakeConnection* ann = t.connect(QStringLiteral("10.0.0.1"));
    // Has no "~", so it is still pending when Ann leaves. The next connection takes over slot 1,
    // and if the remainder were kept its PING would be glued to the end of this line and get no
    // answer.
    ann->deliver(QByteArray("MESG<Ann> half a li"));
    ann->closeFromPeer();
    QCOMPARE(t.server.slotTable().pendingMessage(0), QString());

    FakeConnection* next = t.connect(QStringLiteral("10.0.0.2"));
    // Discards the HELO so that the comparison below sees the answer to the PING alone.
    next->take();
    next->deliver(QByteArray("PING~"));
    QCOMPARE(next->take(), QStringLiteral("PONG~"));
}

void TestDraftServer::overlongPendingTextDropsTheSlot()
{
    Table t;
    FakeConnection* ann = t.connect(QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    // One byte more than may be pending, with a complete message in front. The PING is cut off and
    // answered before the remainder is measured, so the reply is written first and the close comes
    // after.
    ann->deliver(QByteArray("PING~") + QByteArray(Framer::kMaxPending + 1, 'x'));
    QCOMPARE(ann->written(), QStringLiteral("PONG~"));  // what came before still counts
    QCOMPARE(ann->closes, 1);
    QCOMPARE(bob->take(), QStringLiteral("DROP0~"));  // it never had a name
    QCOMPARE(t.server.slotTable().pendingMessage(0), QString());
}

void TestDraftServer::joining_data()
{
    QTest::addColumn<QString>("hello");
    QTest::addColumn<QString>("toNewcomer");
    QTest::addColumn<QString>("toOthers");

    const QString join = QStringLiteral("MESGBob has joined~NAME1Bob~ADDR110.0.0.2~");
    // The newcomer alone hears its seat key, after the names.
    const QString names = eightNames({"Zed", "Bob"}) + QStringLiteral("SKEY*~");
    const QString versionLines = QStringLiteral("MESGThis server is version 1.4~");

    QTest::newRow("VERS 1.4") << joinAs(QStringLiteral("Bob")) << join + names << join;
    // An older version is admitted all the same. The newcomer is told both versions, and the whole
    // table hears about it before the join. That notice says "2", the slot number, because no name
    // is known yet when VERS arrives.
    QTest::newRow("VERS 1.3") << QStringLiteral("VERS1.3~NAMEBob~")
                              << QStringLiteral("MESGYou are using version 1.3~") + versionLines
                                     + QStringLiteral("MESG2 is using an old version.~") + join + names
                              << QStringLiteral("MESG2 is using an old version.~") + join;
    // A client that sends no VERS is treated as 1.3 and told so, but the others get no notice
    // about an old version.
    QTest::newRow("NAME without VERS")
        << QStringLiteral("NAMEBob~") << QStringLiteral("MESGYou are using version 1.3~") + versionLines + join + names
        << join;
}

void TestDraftServer::joining()
{
    QFETCH(QString, hello);
    QFETCH(QString, toNewcomer);
    QFETCH(QString, toOthers);

    Table t;
    FakeConnection* zed = t.join(QStringLiteral("Zed"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.connect(QStringLiteral("10.0.0.2"));
    QCOMPARE(bob->take(), QStringLiteral("HELO2~"));

    bob->deliver(hello);
    static const QRegularExpression key(QStringLiteral("SKEY[0-9a-f]{32}~"));
    // The key differs from run to run, so 32 hexadecimal digits are replaced by "*" before the
    // comparison. A key of another length or with capital letters would not match the pattern and
    // would fail the test.
    QCOMPARE(bob->take().replace(key, QStringLiteral("SKEY*~")), toNewcomer);
    // Zed gets neither the name list nor a key, so a key that leaked to the table would show up
    // here.
    QCOMPARE(zed->take(), toOthers);
    QCOMPARE(bob->closes, 0);
    QCOMPARE(t.server.players().shownName(1), QStringLiteral("Bob"));
    QVERIFY(t.server.players().at(1).lampShown);
    // Records whether VERS was really received, not whether a version was assumed: the row without
    // VERS must give false.
    QVERIFY(t.server.players().at(1).versionSeen == hello.startsWith(QLatin1String("VERS")));
    QCOMPARE(t.info.row(DraftInfo::Names, 1), QStringLiteral("Bob"));
    QCOMPARE(t.info.row(DraftInfo::Addresses, 1), QStringLiteral("10.0.0.2"));
}

void TestDraftServer::takenName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a connected player's name") << QStringLiteral("Ann");
}

// Delivers the name and a chat line in one go, to check that the messages left over from an
// arrival are not handled once one of them has closed the connection. Ann would otherwise read a
// line spoken under her own name by a stranger.
void TestDraftServer::takenName()
{
    QFETCH(QString, name);
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* twin = t.connect(QStringLiteral("10.0.0.2"));
    twin->take();

    // The chat line after the refused name belongs to a connection that is gone.
    twin->deliver(joinAs(name) + QStringLiteral("MESG<") + name + QStringLiteral("> hi~"));
    // The newcomer is told why; the table hears of nobody's leaving, only of the refusal.
    QCOMPARE(ann->take(), QStringLiteral("DROP1~MESGKicking duplicate ") + name + QLatin1Char('~'));
    QCOMPARE(twin->written(), QStringLiteral("STATName taken~CLOS~"));
    QCOMPARE(twin->closes, 1);
    QCOMPARE(t.server.players().shownName(1), QStringLiteral(" "));
}

void TestDraftServer::namesDifferingInCaseAreBothAdmitted()
{
    Table t;
    t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* lower = t.join(QStringLiteral("ann"), QStringLiteral("10.0.0.2"));
    QCOMPARE(lower->closes, 0);
    // Names are compared exactly, capitals included, so "Ann" and "ann" can sit side by side.
    QCOMPARE(t.server.players().shownNames().mid(0, 2), QStringList({"Ann", "ann"}));

    // A renamed player's own name counts as taken too.
    lower->deliver(QByteArray("NAMEann~"));
    QCOMPARE(lower->closes, 1);
}

void TestDraftServer::intentionalDrop()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    ann->deliver(QByteArray("DROP~"));
    // DROP announces the intention and nothing else: the row stays taken until the connection
    // really closes, and then the usual two notices follow. The table thus hears of one departure
    // twice, in different words.
    QCOMPARE(bob->take(), QStringLiteral("MESGAnn intentionally dropped.~"));
    QCOMPARE(ann->closes, 0);  // the client closes its side itself
    ann->closeFromPeer();
    QCOMPARE(bob->take(), QStringLiteral("MESGAnn disconnected~DROP0~"));
}

void TestDraftServer::chatRelay_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("relayed");

    QTest::newRow("own line") << QStringLiteral("<Ann> hello") << QStringLiteral("MESG<Ann> hello~");
    QTest::newRow("own action") << QStringLiteral("*Ann waves") << QStringLiteral("MESG*Ann waves~");
    QTest::newRow("empty own line") << QStringLiteral("<Ann> ") << QStringLiteral("MESG<Ann> ~");
    QTest::newRow("posing as another") << QStringLiteral("<Bob> I resign")
                                       << QStringLiteral("MESG<Ann> <Bob> I resign~");
    QTest::newRow("acting as another") << QStringLiteral("*Bob resigns") << QStringLiteral("MESG<Ann> *Bob resigns~");
    // A line passes unchanged if it starts with the sender's name in brackets and a space;
    // otherwise the server puts the true sender in front. Here the space is missing, so "<Ann>x"
    // becomes "<Ann> <Ann>x".
    QTest::newRow("prefix without its space") << QStringLiteral("<Ann>x") << QStringLiteral("MESG<Ann> <Ann>x~");
    // Starts with the letters of "<Ann" yet belongs to another name, so a comparison that left out
    // the closing bracket would let it through.
    QTest::newRow("a longer name") << QStringLiteral("<Anne> hi") << QStringLiteral("MESG<Ann> <Anne> hi~");
}

void TestDraftServer::chatRelay()
{
    QFETCH(QString, line);
    QFETCH(QString, relayed);

    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    ann->deliver(QStringLiteral("MESG") + line + QLatin1Char('~'));
    QCOMPARE(ann->take(), relayed);  // the sender sees its own line through the relay
    QCOMPARE(bob->take(), relayed);

    // A connection without an admitted name has nobody to speak for.
    FakeConnection* anon = t.connect(QStringLiteral("10.0.0.3"));
    t.forget();
    anon->deliver(QStringLiteral("MESG") + line + QLatin1Char('~'));
    QCOMPARE(bob->take(), QString());
    QCOMPARE(anon->take(), QString());
}

void TestDraftServer::silence()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    QSignalSpy changed(&t.server, &DraftServer::silenceChanged);

    t.server.setSilence(true);
    // The choice is written to the settings at once, as "1" or "0", not when the server ends.
    QCOMPARE(t.settings.read(QStringLiteral("Server"), QStringLiteral("Silence")), QStringLiteral("1"));
    QCOMPARE(changed.count(), 1);
    ann->deliver(QByteArray("MESG<Ann> psst~"));
    // The sender alone is told that the draft is silent; Bob reads nothing, not even that somebody
    // tried to speak.
    QCOMPARE(ann->take(), QStringLiteral("MESG-silent draft-~"));
    QCOMPARE(bob->take(), QString());

    // Server notices still reach everyone.
    t.server.console().selectRow(0);
    t.server.console().kick();
    QCOMPARE(bob->take(), QStringLiteral("MESGAnn disconnected~DROP0~MESGKicked Ann~"));

    t.server.setSilence(false);
    QCOMPARE(t.settings.read(QStringLiteral("Server"), QStringLiteral("Silence")), QStringLiteral("0"));
    bob->deliver(QByteArray("MESG<Bob> back~"));
    QCOMPARE(bob->take(), QStringLiteral("MESG<Bob> back~"));
}

void TestDraftServer::ping_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("poorLine");
    // An answer before the first tick shows "0", which differs from the empty text shown while the
    // ping is still unanswered.
    QTest::newRow("within the first second") << 0 << QString();
    QTest::newRow("exactly 10 seconds") << 10 << QString();
    // The notice about a poor connection begins above 10, so 10 itself still passes. It goes to
    // the player who answered late.
    QTest::newRow("11 seconds") << 11 << QStringLiteral("STATDetected poor connection~");
}

void TestDraftServer::ping()
{
    QFETCH(int, ticks);
    QFETCH(QString, poorLine);

    Table t;
    t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    t.server.console().selectRow(1);
    QVERIFY(t.server.console().pingEnabled());

    t.server.console().ping();
    QCOMPARE(bob->take(), QStringLiteral("PING~"));
    // The button stays off while an answer is awaited, so a second ping cannot restart the count;
    // the PONG turns it on again and stops the timer.
    QVERIFY(!t.server.console().pingEnabled());
    QVERIFY(t.server.console().tmrPing().isActive());
    QCOMPARE(t.server.console().pingText(), QString());
    for (int i = 0; i < ticks; ++i)
        t.server.console().pingTick();

    bob->deliver(QByteArray("PONG~"));
    QCOMPARE(t.server.console().pingText(), QString::number(ticks));
    QCOMPARE(bob->take(), poorLine);
    QVERIFY(!t.server.console().tmrPing().isActive());
    QVERIFY(t.server.console().pingEnabled());
}

void TestDraftServer::pingStopsCountingAt99()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    t.server.console().selectRow(0);
    t.server.console().ping();
    // More ticks than the limit, to show that the count stays at 99 and that further ticks do no
    // harm once the timer is stopped.
    for (int i = 0; i < 120; ++i)
        t.server.console().pingTick();
    QCOMPARE(t.server.console().pingTicks(), 99);
    QVERIFY(!t.server.console().tmrPing().isActive());
    QCOMPARE(t.server.console().pingText(), QString());  // unanswered: stays empty
    QVERIFY(!t.server.console().pingEnabled());
    QCOMPARE(ann->closes, 0);  // nobody is dropped for it

    t.server.console().selectRow(0);  // clicking the row again gives the button back
    QVERIFY(t.server.console().pingEnabled());
}

void TestDraftServer::pingNeedsAConnectedNamedRow()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));

    t.server.console().ping();  // no row selected
    t.server.console().selectRow(3);
    QVERIFY(!t.server.console().pingEnabled());
    t.server.console().ping();  // a free row
    QCOMPARE(ann->written(), QString());
    QVERIFY(!t.server.console().tmrPing().isActive());

    t.server.console().selectRow(0);
    QVERIFY(t.server.console().pingEnabled());
    // The connection is lost after the row was selected, while the button is still enabled. ping()
    // therefore has to look at the connection itself and cannot rely on the button's state.
    ann->setState(Connection::State::Other);
    t.server.console().ping();  // not connected: nothing happens
    QCOMPARE(ann->written(), QString());
    QVERIFY(!t.server.console().tmrPing().isActive());
}

void TestDraftServer::kick()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));

    t.server.console().selectRow(2);  // a free row: nothing
    t.server.console().kick();
    QCOMPARE(ann->written(), QString());

    t.server.console().selectRow(1);
    t.server.console().kick();
    // The kick closes the connection first and reports afterwards, so the ordinary notices of
    // leaving come before "Kicked Bob". Bob himself is sent nothing.
    QCOMPARE(ann->take(), QStringLiteral("MESGBob disconnected~DROP1~MESGKicked Bob~"));
    QCOMPARE(bob->written(), QString());
    QCOMPARE(bob->closes, 1);
    QCOMPARE(t.server.players().shownName(1), QStringLiteral(" "));
}

void TestDraftServer::codeIsRelayedWithTheSlotIndex()
{
    Table t;
    for (int i = 1; i <= 4; ++i)
        t.join(QStringLiteral("P%1").arg(i), QStringLiteral("10.0.0.%1").arg(i));
    // The fourth player has index 3, which the server inserts after the command: CODE-12345
    // becomes CODE3-12345. The sender gets the relayed line as well.
    t.players.at(3)->deliver(QByteArray("CODE-12345~"));
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), QStringLiteral("CODE3-12345~"));
}

void TestDraftServer::draftCommandsGoToTheEngine()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));

    // Without an engine they are ignored, like CARD and unknown commands.
    bob->deliver(QByteArray("CARDGGiant Growth~BPCKRShock|~RROK~XYZW~TEST~"));
    QCOMPARE(ann->written() + bob->written(), QString());

    QStringList log;
    // From here on the draft commands have somewhere to go; the same kind of text was ignored just
    // before.
    t.server.setEngine(std::make_unique<RecordingEngine>(log));
    bob->deliver(QByteArray("CARDGGiant Growth~BPCKRShock|~BPCK~RAND~RPCK3~RPOK~RROK~"));
    // The engine is given the slot counted from 1, so Bob is 2, and the payload without its "~".
    // CARD does not appear in the log, and commands with an empty payload are handed on too.
    QCOMPARE(log, QStringList({"2 BPCK RShock|", "2 BPCK ", "2 RAND ", "2 RPCK 3", "2 RPOK ", "2 RROK "}));
    QCOMPARE(ann->written() + bob->written(), QString());
}

// The light flips once per message, so its state shows whether an odd or even number has arrived:
// XYZW makes it bright, VERS dark, NAME bright, PING dark. It is flipped even while hidden, and
// shown once the name is accepted.
void TestDraftServer::lightTogglesOnEveryMessage()
{
    Table t;
    FakeConnection* ann = t.connect(QStringLiteral("10.0.0.1"));
    QSignalSpy lights(&t.server.players(), &PlayerTable::lightChanged);
    ann->deliver(QByteArray("XYZW~"));  // unknown, hidden light: toggled all the same
    QVERIFY(t.server.players().at(0).lampBright);
    QVERIFY(!t.server.players().at(0).lampShown);
    ann->deliver(joinAs(QStringLiteral("Ann")));
    QVERIFY(t.server.players().at(0).lampBright);  // two more toggles
    QVERIFY(t.server.players().at(0).lampShown);
    ann->deliver(QByteArray("PING~"));
    QVERIFY(!t.server.players().at(0).lampBright);
    QVERIFY(lights.count() >= 4);
    // The signal's first argument is the row and its third the brightness after the flip.
    QCOMPARE(lights.last().at(0).toInt(), 0);
    QCOMPARE(lights.last().at(2).toBool(), false);
}

void TestDraftServer::realPacksAreStoredAndAnnounced()
{
    Table t;
    QVERIFY(!t.server.realPacks());
    QSignalSpy changed(&t.server, &DraftServer::realPacksChanged);
    t.server.setRealPacks(true);
    QCOMPARE(t.settings.read(QStringLiteral("Server"), QStringLiteral("Reality")), QStringLiteral("1"));
    t.server.setRealPacks(false);
    QCOMPARE(t.settings.read(QStringLiteral("Server"), QStringLiteral("Reality")), QStringLiteral("0"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toBool(), false);

    // The next server of this store starts from what was stored.
    t.settings.write(QStringLiteral("Server"), QStringLiteral("Reality"), QStringLiteral("1"));
    t.settings.write(QStringLiteral("Server"), QStringLiteral("Silence"), QStringLiteral("1"));
    // Shares the settings with the first server but needs a listener of its own, since it takes
    // over ownership of it.
    DraftServer again(t.settings, t.info, std::make_unique<FakeListener>(), t.random);
    QVERIFY(again.realPacks());
    QVERIFY(again.silence());
}

void TestDraftServer::hostQuitAndProgramEnd()
{
    Table t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));
    bob->setState(Connection::State::Other);
    QVERIFY(t.server.slotTable().anyConnectionOpen());

    // Writes CLOS to connected players and closes nobody; Bob, in another state, is passed over.
    t.server.slotTable().sendClosToConnected();
    QCOMPARE(ann->take(), QStringLiteral("CLOS~"));
    QCOMPARE(bob->take(), QString());
    QCOMPARE(bob->closes, 0);

    // Unlike the call above, this closes whatever is still open, Bob's half-dead connection
    // included, and stops the listening. No notices of leaving are sent, although two named
    // players go.
    t.server.closeAll();
    QVERIFY(!t.listener->isListening());
    QVERIFY(!t.server.slotTable().anyConnectionOpen());
    QCOMPARE(ann->closes, 1);
    QCOMPARE(bob->closes, 1);
    QCOMPARE(ann->written() + bob->written(), QString());  // the end says nothing more
}

// Supplies main() with an application object that needs no display. The .moc file has to be
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDraftServer)
#include "tst_draftserver.moc"
