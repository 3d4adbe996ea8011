#include "MirageTable.h"
#include "SetFolder.h"

#include "core/draft/DraftEngine.h"
#include "core/protocol/Wire.h"
#include "core/server/DraftServer.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kOpening = QStringLiteral("PAKSMirage|Mirage|Mirage||||~INFOB~");

QString eightNames(const QStringList& names)
{
    QString text;
    for (int i = 0; i < 8; ++i)
        text += Wire::nameOf(i, names.value(i));
    return text;
}

// An honest player: takes the first card of the pack it holds and passes the rest.
void pickFirst(FakeConnection* c, const QString& pack)
{
    QStringList entries = Wire::packEntries(pack);
    if (entries.isEmpty())
        return;
    const QString card = entries.takeFirst();
    c->deliver(Wire::card(card) + Wire::bpck(Wire::packText(entries)));
}

// The same bytes with every seat key shown as "SKEY*~".
QString keysHidden(QString bytes)
{
    static const QRegularExpression key(QStringLiteral("SKEY[0-9a-f]{32}~"));
    return bytes.replace(key, QStringLiteral("SKEY*~"));
}

QString back(const QString& name, const QString& key) { return Wire::back(name, key); }

// The Mirage table of Ann, Bob and Cid with the test's moves on it: a second going by, and
// what each player heard kept for its next pick.
struct Table : MirageTable {
    using MirageTable::MirageTable;

    // A second of the table, every live player pinging as its program does.
    void tick()
    {
        for (FakeConnection* c : players) {
            if (c->state() == Connection::State::Connected)
                c->deliver(QByteArray("PING~"));
        }
        server.pokeTick();
    }

    // Forgets what was said, keeping each connection's last pack for its next pick.
    void forget()
    {
        for (FakeConnection* c : players)
            history[c] += c->take();
    }
    QString packOf(FakeConnection* c) const { return lastPack(history.value(c) + c->written()); }

    // Bob and Cid pick until the draft is over; Ann's seat, away, is picked for.
    void bobAndCidFinish()
    {
        for (int round = 0; round < 9 && server.draftState() != DraftPhase::Over; ++round) {
            forget();
            pickFirst(bob, packOf(bob));
            pickFirst(cid, packOf(cid));
        }
        forget();
    }

    QHash<FakeConnection*, QString> history;
};

} // namespace

class TestAwaySeats : public QObject {
    Q_OBJECT

private slots:
    void lostPlayerLeavesItsSeatDrafting();
    void newcomersAreTurnedAway_data();
    void newcomersAreTurnedAway();
    void returningPlayerTakesItsSeatBack();
    void sameAddressTakesOverALiveSeat();
    void severalReturnersWaitAtOnce();
    void seatTheftIsRefused_data();
    void seatTheftIsRefused();
    void hostConsentForAKeylessReturn();
    void tableOfAwaySeatsRunsToTheEndAndLeavesLogs();
    void rochesterAwaySeatPicksAutomatically();
    void nobodyDropsNothingNewOnTheWire();
    void awayAtTheEndComesBackForItsCards();
    void strangersAfterTheEndAreRefused_data();
    void strangersAfterTheEndAreRefused();

private:
    SetFolder sets_;

public:
    TestAwaySeats() { sets_.addSet(kMirage); }
};

void TestAwaySeats::lostPlayerLeavesItsSeatDrafting()
{
    Table t;
    t.forget();
    QSignalSpy away(&t.server, &DraftServer::awayChanged);
    t.ann->closeFromPeer();

    // No CLOS: the seat passes its pack at once and the table goes on.
    const QString heard = QStringLiteral("MESGAnn disconnected~MESGAnn's seat drafts on its own until they return.~BSTA0~");
    QCOMPARE(t.bob->take(), heard);
    QCOMPARE(t.cid->take(), heard);
    QCOMPARE(t.server.players().shownNames().mid(0, 3), (QStringList{"Ann", "Bob", "Cid"}));
    QCOMPARE(t.server.players().playerName(0), QStringLiteral("Ann"));
    QVERIFY(t.server.players().at(0).away);
    QVERIFY(!t.server.players().at(0).lampShown);
    QCOMPARE(away.count(), 1);
    QCOMPARE(t.server.engine()->record().taken(0).size(), 1);

    // The slot stays the seat's: a newcomer waits for its answer without one.
    FakeConnection* newcomer = t.connect(QStringLiteral("10.0.0.9"));
    QCOMPARE(newcomer->take(), QStringLiteral("HELO9~"));
    QCOMPARE(t.bob->take(), QString());
    QCOMPARE(t.server.slotTable().slotState(4), Connection::State::Closed);
}

void TestAwaySeats::newcomersAreTurnedAway_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("says");
    QTest::newRow("a name during the draft") << QStringLiteral("10.0.0.9") << QStringLiteral("VERS1.4~NAMEZed~");
    QTest::newRow("an old client's name") << QStringLiteral("10.0.0.9") << QStringLiteral("NAMEAnn~");
    QTest::newRow("back with no such seat") << QStringLiteral("10.0.0.9") << QStringLiteral("BACKZed~");
    QTest::newRow("back as a seat connected elsewhere") << QStringLiteral("10.0.0.9") << QStringLiteral("BACKBob~");
    QTest::newRow("back with a name's other case") << QStringLiteral("10.0.0.1") << QStringLiteral("BACKann~");
}

void TestAwaySeats::newcomersAreTurnedAway()
{
    QFETCH(QString, address);
    QFETCH(QString, says);
    Table t;
    t.forget();
    FakeConnection* newcomer = t.connect(address);
    QCOMPARE(newcomer->take(), QStringLiteral("HELO9~"));
    // Until it says who it is, it hears nothing of the table.
    pickFirst(t.bob, t.packOf(t.bob));
    QCOMPARE(newcomer->take(), QString());
    t.forget();
    newcomer->deliver(says + QStringLiteral("MESGhello~CODE5~"));

    QCOMPARE(newcomer->take(), QStringLiteral("STATDraft in progress~CLOS~"));
    QCOMPARE(newcomer->closes, 1);
    for (FakeConnection* c : {t.ann, t.bob, t.cid}) {
        QCOMPARE(c->take(), QString());
        QCOMPARE(c->closes, 0);
    }
    QCOMPARE(t.server.players().shownNames().mid(0, 4), (QStringList{"Ann", "Bob", "Cid", " "}));
    QVERIFY(!t.server.players().at(0).away);
    QCOMPARE(t.server.slotTable().waiterCount(), 0);
}

void TestAwaySeats::returningPlayerTakesItsSeatBack()
{
    Table t;
    // Ann picks once herself, then her connection is lost with her second pack in hand.
    pickFirst(t.ann, t.packOf(t.ann));
    pickFirst(t.bob, t.packOf(t.bob));
    pickFirst(t.cid, t.packOf(t.cid));
    t.ann->closeFromPeer();
    t.forget();
    const QStringList held = t.server.engine()->record().taken(0);
    QCOMPARE(held.size(), 2);

    FakeConnection* back = t.connect(QStringLiteral("10.0.0.7"));
    QCOMPARE(back->take(), QStringLiteral("HELO9~"));
    back->deliver(Wire::back(QStringLiteral("Ann"), t.keys.value(QStringLiteral("Ann"))));

    // The table as a newcomer at the start would have heard it (with the players' addresses,
    // hers as she came back), with a fresh key, then her picks, then nothing more: her seat has
    // passed the pack of this round already.
    QString expected = QStringLiteral("HELO1~") + eightNames({"Ann", "Bob", "Cid"})
                       + QStringLiteral("ADDR010.0.0.7~ADDR110.0.0.2~ADDR210.0.0.3~SKEY*~SEAT00~SEAT11~SEAT22~") + kOpening
                       + QStringLiteral("ROUN1~");
    for (const QString& entry : held)
        expected += QStringLiteral("PICK") + entry + QLatin1Char('~');
    const QString heard = back->take();
    QCOMPARE(keysHidden(heard), expected);
    QVERIFY(keyIn(heard) != t.keys.value(QStringLiteral("Ann")));
    QCOMPARE(t.bob->take(), QStringLiteral("MESGAnn is back.~"));
    QCOMPARE(t.cid->take(), QStringLiteral("MESGAnn is back.~"));
    QVERIFY(!t.server.players().at(0).away);
    QVERIFY(t.server.players().at(0).lampShown);
    QCOMPARE(t.server.slotTable().slotState(1), Connection::State::Connected);
    QCOMPARE(t.server.slotTable().waiterCount(), 0);

    // From the next round on she picks herself: the pack waits for her.
    pickFirst(t.bob, t.packOf(t.bob));
    pickFirst(t.cid, t.packOf(t.cid));
    const QString dealt = back->take();
    QCOMPARE(dealt.left(16), QStringLiteral("BSTA1~BSTA2~BOOS"));
    QVERIFY(!dealt.contains(QLatin1String("BSTA0")));
    t.forget();
    pickFirst(back, lastPack(dealt));
    QCOMPARE(t.bob->take(), QStringLiteral("BSTA0~"));
    QCOMPARE(t.server.engine()->record().taken(0).size(), 3);
}

void TestAwaySeats::sameAddressTakesOverALiveSeat()
{
    Table t;
    t.forget();
    // Ann's old connection looks alive yet; her program, started again, comes from her address.
    FakeConnection* again = t.connect(QStringLiteral("10.0.0.1"));
    QCOMPARE(again->take(), QStringLiteral("HELO9~"));  // no duplicate refusal while drafting
    again->deliver(Wire::back(QStringLiteral("Ann"), t.keys.value(QStringLiteral("Ann"))));

    // The connection replaced is told why.
    QCOMPARE(t.ann->take(), QStringLiteral("STATYour seat was taken back by another connection~"));
    QCOMPARE(t.ann->closes, 1);
    QVERIFY(again->take().startsWith(QStringLiteral("HELO1~NAME0Ann~")));
    QCOMPARE(t.bob->take(), QStringLiteral("MESGAnn is back.~"));
    QCOMPARE(t.server.slotTable().slotState(1), Connection::State::Connected);

    // Her pack of this round was never passed: it is handed to the new connection.
    const QString pack = t.packOf(t.ann);
    t.forget();
    pickFirst(again, pack);
    QCOMPARE(t.bob->take(), QStringLiteral("BSTA0~"));
}

// A stranger holding a waiting connection blocks nobody: returners wait beside it, one per
// address, each for a few seconds, and one that says too much before its answer is closed.
void TestAwaySeats::severalReturnersWaitAtOnce()
{
    Table t;
    t.bob->closeFromPeer();
    t.cid->closeFromPeer();
    t.forget();

    FakeConnection* holder = t.connect(QStringLiteral("10.0.0.30"));
    FakeConnection* twin = t.connect(QStringLiteral("10.0.0.30"));
    FakeConnection* chatty = t.connect(QStringLiteral("10.0.0.31"));
    FakeConnection* bob = t.connect(QStringLiteral("10.0.0.20"));
    FakeConnection* cid = t.connect(QStringLiteral("10.0.0.21"));
    QCOMPARE(holder->take(), QStringLiteral("HELO9~"));
    QCOMPARE(twin->take(), QStringLiteral("STATServer is full~"));
    QCOMPARE(twin->closes, 1);
    QCOMPARE(t.server.slotTable().waiterCount(), 4);

    chatty->deliver(QByteArray(SlotTable::kWaiterBytes + 1, 'x'));
    QCOMPARE(chatty->closes, 1);
    holder->deliver(QByteArray("PING~VERS1.4~"));  // passed over: only an answer counts

    bob->deliver(QStringLiteral("PING~") + back(QStringLiteral("Bob"), t.keys.value(QStringLiteral("Bob"))));
    cid->deliver(back(QStringLiteral("Cid"), t.keys.value(QStringLiteral("Cid"))) + QStringLiteral("PING~"));
    QVERIFY(bob->take().startsWith(QStringLiteral("HELO9~HELO2~NAME0Ann~")));
    QVERIFY(cid->take().startsWith(QStringLiteral("HELO9~HELO3~NAME0Ann~")));
    QVERIFY(!t.server.players().at(1).away);
    QVERIFY(!t.server.players().at(2).away);
    QCOMPARE(t.ann->take(), QStringLiteral("MESGBob is back.~MESGCid is back.~"));

    // The holder's few seconds run out without a word to anyone.
    for (int tick = 1; tick < SlotTable::kWaitTicks; ++tick)
        t.tick();
    QCOMPARE(holder->closes, 0);
    t.tick();
    QCOMPARE(holder->closes, 1);
    QCOMPARE(holder->take(), QString());
    QCOMPARE(t.server.slotTable().waiterCount(), 0);
}

// Nobody takes a seat without its key: a wrong key, none (and the host never answers), or a
// key used up by an earlier return, from another address or the seat's own. The seat drafts
// on, the host is told who was refused, and the real player then comes back with its key.
void TestAwaySeats::seatTheftIsRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");  // "old": the one Ann held before her last return
    QTest::addColumn<bool>("seatAway");
    QTest::addColumn<bool>("hostAsked");
    const QString wrong = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("away seat, wrong key, another address") << "10.0.0.9" << wrong << true << false;
    QTest::newRow("away seat, wrong key, same address") << "10.0.0.1" << wrong << true << false;
    QTest::newRow("away seat, no key, another address") << "10.0.0.9" << QString() << true << true;
    QTest::newRow("away seat, no key, same address") << "10.0.0.1" << QString() << true << true;
    QTest::newRow("away seat, a key used up") << "10.0.0.9" << "old" << true << false;
    QTest::newRow("away seat, key of another seat") << "10.0.0.9" << "Bob" << true << false;
    QTest::newRow("live seat, no key, same address") << "10.0.0.1" << QString() << false << false;
    QTest::newRow("live seat, wrong key, same address") << "10.0.0.1" << wrong << false << false;
    QTest::newRow("live seat, right key, another address") << "10.0.0.9" << "Ann" << false << false;
}

void TestAwaySeats::seatTheftIsRefused()
{
    QFETCH(QString, address);
    QFETCH(QString, key);
    QFETCH(bool, seatAway);
    QFETCH(bool, hostAsked);
    Table t;
    QString annKey = t.keys.value(QStringLiteral("Ann"));
    FakeConnection* ann = t.ann;
    if (key == QLatin1String("old")) {
        // Ann has come back once already: the key she came back with is spent.
        ann->closeFromPeer();
        ann = t.connect(QStringLiteral("10.0.0.1"));
        ann->deliver(back(QStringLiteral("Ann"), annKey));
        key = annKey;
        annKey = keyIn(ann->written());
        QVERIFY(!annKey.isEmpty() && annKey != key);
    } else if (key == QLatin1String("Ann") || key == QLatin1String("Bob")) {
        key = t.keys.value(key);
    }
    if (seatAway)
        ann->closeFromPeer();
    t.forget();
    ann->take();
    QSignalSpy refused(&t.server.rejoin(), &Rejoin::returnRefused);
    QSignalSpy asked(&t.server.rejoin(), &Rejoin::consentRequested);

    FakeConnection* thief = t.connect(address);
    thief->deliver(back(QStringLiteral("Ann"), key));
    QCOMPARE(asked.count(), hostAsked ? 1 : 0);
    if (hostAsked) {
        // Nobody answers: the wait runs out.
        QCOMPARE(thief->closes, 0);
        for (int tick = 0; tick < Rejoin::kConsentTicks; ++tick)
            t.tick();
    }
    QCOMPARE(keysHidden(thief->take()), QStringLiteral("HELO9~STATDraft in progress~CLOS~"));
    QCOMPARE(thief->closes, 1);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0), (QVariantList{0, QStringLiteral("Ann"), address}));
    QCOMPARE(t.bob->take().contains(QLatin1String("Ann is back")), false);
    QCOMPARE(t.server.players().at(0).away, seatAway);
    QCOMPARE(ann->closes, seatAway ? 1 : 0);
    QCOMPARE(ann->take(), QString());

    // The seat has drafted on meanwhile; the real player comes back with her key.
    if (!seatAway)
        ann->closeFromPeer();
    FakeConnection* real = t.connect(QStringLiteral("10.0.0.1"));
    real->deliver(back(QStringLiteral("Ann"), annKey));
    QVERIFY(real->take().startsWith(QStringLiteral("HELO9~HELO1~NAME0Ann~")));
    QVERIFY(!t.server.players().at(0).away);
    QCOMPARE(t.bob->take().endsWith(QStringLiteral("MESGAnn is back.~")), true);
}

// Without her key Ann comes back when the host allows it; the host's no refuses her.
void TestAwaySeats::hostConsentForAKeylessReturn()
{
    Table t;
    t.ann->closeFromPeer();
    QSignalSpy asked(&t.server.rejoin(), &Rejoin::consentRequested);
    QSignalSpy refused(&t.server.rejoin(), &Rejoin::returnRefused);

    FakeConnection* first = t.connect(QStringLiteral("10.0.0.7"));
    first->deliver(QStringLiteral("BACKAnn~"));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0), (QVariantList{0, QStringLiteral("Ann"), QStringLiteral("10.0.0.7")}));
    // One question at a time for a seat.
    FakeConnection* second = t.connect(QStringLiteral("10.0.0.8"));
    second->deliver(QStringLiteral("BACKAnn~"));
    QCOMPARE(second->closes, 1);
    QCOMPARE(refused.count(), 1);

    t.server.rejoin().deny(QStringLiteral("Ann"));
    QCOMPARE(first->take(), QStringLiteral("HELO9~STATDraft in progress~CLOS~"));
    QCOMPARE(refused.count(), 2);

    FakeConnection* third = t.connect(QStringLiteral("10.0.0.7"));
    third->deliver(QStringLiteral("BACKAnn~"));
    QVERIFY(!t.server.rejoin().allow(QStringLiteral("Bob")));
    QVERIFY(!t.server.rejoin().allow(QStringLiteral("Ann"), QStringLiteral("10.0.0.8")));
    QVERIFY(t.server.rejoin().allow(QStringLiteral("Ann")));
    const QString heard = third->take();
    QVERIFY(heard.startsWith(QStringLiteral("HELO9~HELO1~NAME0Ann~")));
    QVERIFY(!keyIn(heard).isEmpty());
    QVERIFY(!t.server.players().at(0).away);
    QVERIFY(!t.server.rejoin().allow(QStringLiteral("Ann")));  // nobody waits any more
}

void TestAwaySeats::tableOfAwaySeatsRunsToTheEndAndLeavesLogs()
{
    Table t;
    QSignalSpy written(&t.server.logs(), &DraftLogWriter::written);
    FakeConnection* newcomer = t.connect(QStringLiteral("10.0.0.9"));
    t.ann->closeFromPeer();
    t.bob->closeFromPeer();
    t.cid->closeFromPeer();

    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    // Every seat may still come for its cards: the door stays open, the newcomer waits.
    QVERIFY(t.server.slotTable().isListening());
    QVERIFY(!t.server.draftSettled());
    QCOMPARE(newcomer->closes, 0);
    QCOMPARE(newcomer->take(), QStringLiteral("HELO9~"));
    QStringList all;
    for (int seat = 0; seat < 3; ++seat) {
        QCOMPARE(t.server.engine()->record().picks(seat).size(), 9);
        all += t.server.engine()->record().taken(seat);
    }
    QCOMPARE(all.size(), 27);
    QVERIFY(written.wait());
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.at(0).at(0).toString(), QDir::cleanPath(t.logFolder.path()));
    const QStringList files = QDir(t.logFolder.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    QVERIFY(files.at(0).endsWith(QLatin1String(" seat 1 Ann.txt")));

    // The host goes on without them: the waiting connection has no seat to come back to now.
    QVERIFY(t.server.newDraft());
    QCOMPARE(newcomer->closes, 1);
    QCOMPARE(newcomer->take(), QString());
}

void TestAwaySeats::rochesterAwaySeatPicksAutomatically()
{
    Table t(DraftType::Rochester);
    t.forget();
    t.bob->closeFromPeer();
    QCOMPARE(t.ann->take(),
             QStringLiteral("MESGBob disconnected~MESGBob's seat drafts on its own until they return.~RSTA1~"));
    t.ann->deliver(Wire::rrok());
    t.cid->deliver(Wire::rrok());
    t.forget();
    // Seats 1, 2, 3 of a three-card pack: Ann picks, Bob's turn is taken for him at once.
    t.ann->deliver(Wire::card(QStringLiteral("x")) + Wire::rpck(0));
    QCOMPARE(t.cid->take(), QStringLiteral("RPCK00~TURN2~RPCK10!~TURN3~"));

    // Back during the turns: the open pack and whose turn it is.
    FakeConnection* back = t.connect(QStringLiteral("10.0.0.2"));
    back->take();
    back->deliver(Wire::back(QStringLiteral("Bob"), t.keys.value(QStringLiteral("Bob"))));
    const QString heard = back->take();
    const QString entry = t.server.engine()->record().taken(1).value(0);
    QVERIFY2(heard.contains(QStringLiteral("INFOR0") + DraftStart::secondsText(25) + QStringLiteral("~ROUN1:1~PICK") + entry
                            + QStringLiteral("~BOOS")),
             qPrintable(heard));
    QVERIFY(heard.endsWith(QStringLiteral("|~TURN3~")));
    QVERIFY(heard.startsWith(QStringLiteral("HELO2~")));
}

// A draft where nobody drops: each player hears exactly what the old wire said, in its order,
// and never a command it does not know.
void TestAwaySeats::nobodyDropsNothingNewOnTheWire()
{
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"));
    t.random.script({0.0});
    t.server.startDraft(mirageDraft());

    QString annHeard = ann->take();
    QString bobHeard = bob->take();
    for (int pack = 1; pack <= 3; ++pack) {
        for (int round = 0; round < 3; ++round) {
            pickFirst(ann, lastPack(annHeard));
            annHeard += ann->take();
            bobHeard += bob->take();
            pickFirst(bob, lastPack(bobHeard));
            annHeard += ann->take();
            bobHeard += bob->take();
        }
    }
    ann->deliver(Wire::code(-42));
    annHeard += ann->take();

    // The old wire's bytes, with every pack's contents left out.
    QString expected = QStringLiteral("STATDraft in progress~SEAT00~SEAT11~PAKSMirage|Mirage|Mirage||||~"
                                      "MESGDraft is Mirage - Mirage - Mirage~INFOB~");
    for (int pack = 1; pack <= 3; ++pack) {
        expected += QStringLiteral("ROUN%1~BOOS*~").arg(pack);
        for (int round = 0; round < 3; ++round) {
            expected += QStringLiteral("BSTA0~BSTA1~");
            if (round < 2)
                expected += QStringLiteral("BOOS*~");
        }
    }
    expected += QStringLiteral("OVER~CODE0-42~");
    static const QRegularExpression pack(QStringLiteral("BOOS[^~]*~"));
    QCOMPARE(QString(annHeard).replace(pack, QStringLiteral("BOOS*~")), expected);
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
}

// Ann is lost at her first pick and comes back after the end: her nine picks, then OVER, so
// her program files them and builds a deck; her code is relayed, and the door then closes.
void TestAwaySeats::awayAtTheEndComesBackForItsCards()
{
    Table t;
    t.ann->closeFromPeer();
    t.bobAndCidFinish();
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    QVERIFY(t.server.slotTable().isListening());
    t.bob->deliver(Wire::code(11));
    t.cid->deliver(Wire::code(22));
    QVERIFY(!t.server.draftSettled());  // Ann's seat has sent no code and may still
    t.forget();

    const QStringList held = t.server.engine()->record().taken(0);
    QCOMPARE(held.size(), 9);
    FakeConnection* back = t.connect(QStringLiteral("10.0.0.7"));
    QCOMPARE(back->take(), QStringLiteral("HELO9~"));
    back->deliver(Wire::back(QStringLiteral("Ann"), t.keys.value(QStringLiteral("Ann"))));
    QString tail;
    for (const QString& entry : held)
        tail += QStringLiteral("PICK") + entry + QLatin1Char('~');
    tail += QStringLiteral("CODE111~CODE222~OVER~");
    const QString heard = back->take();
    QVERIFY2(heard.startsWith(QStringLiteral("HELO1~NAME0Ann~")), qPrintable(heard));
    QVERIFY2(heard.endsWith(QStringLiteral("ROUN3~") + tail), qPrintable(heard));
    QCOMPARE(t.bob->take(), QStringLiteral("MESGAnn is back.~"));
    QVERIFY(t.server.slotTable().isListening());

    back->deliver(Wire::code(33));
    QCOMPARE(t.bob->take(), QStringLiteral("CODE033~"));
    QVERIFY(t.server.draftSettled());
    QVERIFY(!t.server.slotTable().isListening());
}

void TestAwaySeats::strangersAfterTheEndAreRefused_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("hostAsked");
    QTest::newRow("wrong key") << back(QStringLiteral("Ann"), QStringLiteral("0123456789abcdef0123456789abcdef")) << false;
    QTest::newRow("key of another seat") << QStringLiteral("Bob") << false;
    QTest::newRow("no key, the host says no") << QStringLiteral("BACKAnn~") << true;
    QTest::newRow("a newcomer's name") << QStringLiteral("NAMEDee~") << false;
    QTest::newRow("a live seat's name") << QStringLiteral("BACKBob~") << false;
}

void TestAwaySeats::strangersAfterTheEndAreRefused()
{
    QFETCH(QString, answer);
    QFETCH(bool, hostAsked);
    Table t;
    t.ann->closeFromPeer();
    t.bobAndCidFinish();
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    if (answer == QLatin1String("Bob"))
        answer = back(QStringLiteral("Ann"), t.keys.value(QStringLiteral("Bob")));
    QSignalSpy asked(&t.server.rejoin(), &Rejoin::consentRequested);

    FakeConnection* thief = t.connect(QStringLiteral("10.0.0.9"));
    thief->deliver(answer);
    QCOMPARE(asked.count(), hostAsked ? 1 : 0);
    if (hostAsked)
        t.server.rejoin().deny(QStringLiteral("Ann"));
    QCOMPARE(thief->take(), QStringLiteral("HELO9~STATDraft in progress~CLOS~"));
    QCOMPARE(thief->closes, 1);
    QVERIFY(t.server.players().at(0).away);
    QVERIFY(!t.bob->take().contains(QLatin1String("is back")));

    // Ann herself still comes back with her key.
    FakeConnection* real = t.connect(QStringLiteral("10.0.0.1"));
    real->deliver(back(QStringLiteral("Ann"), t.keys.value(QStringLiteral("Ann"))));
    QVERIFY(real->take().endsWith(QStringLiteral("OVER~")));
}

QTEST_GUILESS_MAIN(TestAwaySeats)
#include "tst_awayseats.moc"
