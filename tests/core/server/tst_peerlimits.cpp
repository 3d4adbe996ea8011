/*
 * Feeds protocol text into a server through fake connections and compares what each connection was
 * sent in return. Text goes in with deliver, and take hands back and empties what has been heard
 * since the last take, so the order of takes decides which messages a comparison sees. Time moves
 * only when a test calls for a tick, which makes the chat window and the PING allowance exact.
 * Expected texts are built from the constants in Limits where they can be, so most tests follow a
 * change of limit.
 */
#include "ServerTable.h"
#include "SetFolder.h"

#include "core/protocol/Limits.h"
#include "core/protocol/Wire.h"
#include "core/server/DraftServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A second passes at the server; both players pinged in it, as every client does.
void second(ServerTable& t)
{
    for (FakeConnection* c : t.players)
        c->deliver(Wire::ping());
    t.server.pokeTick();
    // The tick sends "~" and the PINGs are answered; dropping both lets the next take show only
    // what the test itself caused.
    t.forget();
}
} // namespace

// What one peer may send the server, and what the others then see: names the server refuses,
// chat cut and slowed, PINGs and codes that cost the table nothing, one slot per address.
class TestPeerLimits : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void namedPlayerKeepsItsNameOnARefusedRename();
    void chatLinesAreCutBeforeTheRelay_data();
    void chatLinesAreCutBeforeTheRelay();
    void chatFloodIsToldOnceAndDropped();
    void chatWindowSlides();
    void pingFloodIsAnsweredAFewTimesASecond_data();
    void pingFloodIsAnsweredAFewTimesASecond();
    void codesAreBoundedAndKeptOncePerSeat();
    void returningPlayerHearsEachSeatsLastCodeOnce();
    void oneAddressHoldsOneSlot();
};

void TestPeerLimits::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");  // empty: admitted
    const QString tooLong = QStringLiteral("STATName refused: longer than 12 characters~");
    const QString control = QStringLiteral("STATName refused: control character~");
    QTest::newRow("empty") << QString() << QStringLiteral("STATName refused: empty~");
    // A free row shows a single space, so a player with this name could not be told from an empty
    // slot.
    QTest::newRow("one space, a free row's text") << QStringLiteral(" ") << QStringLiteral("STATName refused: empty~");
    QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("STATName refused: empty~");
    QTest::newRow("twelve characters") << QStringLiteral("Abcdefghijkl") << QString();
    // Letters above 0x7f are admitted; the control rows below include 0x9b, which is above 0x7f
    // too but is no letter.
    QTest::newRow("Latin-1 letters") << QStringLiteral("Zo\u00eb \u00c6sa") << QString();
    QTest::newRow("thirteen characters") << QStringLiteral("Abcdefghijklm") << tooLong;
    QTest::newRow("250 characters") << QString(250, QLatin1Char('n')) << tooLong;
    QTest::newRow("65,000 characters") << QString(65000, QLatin1Char('n')) << tooLong;
    QTest::newRow("ESC: clear the screen") << QStringLiteral("A\x1b[2J") << control;
    QTest::newRow("BEL") << QStringLiteral("Ann\x07") << control;
    QTest::newRow("NUL") << QString(QStringLiteral("An")).append(QChar(0)) << control;
    QTest::newRow("DEL") << QStringLiteral("Ann\x7f") << control;
    QTest::newRow("C1 CSI") << QStringLiteral("Ann\u009b2J") << control;
    // There is no row for "~": on the wire it ends the NAME message, so it cannot arrive inside a
    // name.
    QTest::newRow("bar") << QStringLiteral("A|nn") << QStringLiteral("STATName refused: \"|\" and \"~\" are reserved~");
}

void TestPeerLimits::names()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    FakeConnection* bob = t.connect(QStringLiteral("10.0.0.2"));
    // Empties the greeting, so that the refusal can be compared whole below.
    bob->take();

    // The chat line comes in the same delivery as the name. After a refusal it must go nowhere;
    // after an admission it may follow the join message, hence startsWith below.
    bob->deliver(joinAs(name) + QStringLiteral("MESGhi~"));
    if (refusal.isEmpty()) {
        QVERIFY(ann->take().startsWith(QStringLiteral("MESG") + name + QStringLiteral(" has joined~")));
        QCOMPARE(t.server.players().shownName(1), name);
        return;
    }
    // The sender alone hears why; the connection is gone, and what followed goes nowhere.
    QCOMPARE(bob->take(), refusal);
    QCOMPARE(bob->closes, 1);
    QCOMPARE(ann->take(), QString());
    QCOMPARE(t.server.players().shownName(1), QStringLiteral(" "));
    QCOMPARE(t.info.row(DraftInfo::Names, 1), QStringLiteral(" "));
    QVERIFY(!t.server.players().at(1).lampShown);
    // The seat is free again: seats count from 0 and HELO from 1, so HELO2 is the seat 1 that was
    // just refused.
    FakeConnection* next = t.connect(QStringLiteral("10.0.0.3"));
    QCOMPARE(next->take(), QStringLiteral("HELO2~"));
}

void TestPeerLimits::namedPlayerKeepsItsNameOnARefusedRename()
{
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"));
    // Unlike a refused first name, this costs only a STAT: the connection stays open and the old
    // name stands.
    bob->deliver(QStringLiteral("NAME") + QString(20, QLatin1Char('B')) + QLatin1Char('~'));
    QCOMPARE(bob->take(), QStringLiteral("STATName refused: longer than 12 characters~"));
    QCOMPARE(bob->closes, 0);
    QCOMPARE(ann->take(), QString());
    QCOMPARE(t.server.players().shownName(1), QStringLiteral("Bob"));
}

void TestPeerLimits::chatLinesAreCutBeforeTheRelay_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("relayed");
    const QString x400(Limits::kChatChars, QLatin1Char('x'));
    // The head with the sender's name does not count towards the limit, so a full kChatChars of
    // text passes behind it.
    QTest::newRow("just within") << QStringLiteral("<Ann> ") + x400 << QStringLiteral("MESG<Ann> ") + x400 + '~';
    // The odd last letter shows that the cut is made at the end.
    QTest::newRow("one over") << QStringLiteral("<Ann> ") + x400 + 'y' << QStringLiteral("MESG<Ann> ") + x400 + '~';
    QTest::newRow("an action") << QStringLiteral("*Ann ") + x400 + 'y' << QStringLiteral("MESG*Ann ") + x400 + '~';
    // A line without a head is given the sender's own, and is then cut like the others.
    QTest::newRow("65,000 characters without a head")
        << QString(65000, QLatin1Char('x')) << QStringLiteral("MESG<Ann> ") + x400 + '~';
    // Bob's head from Ann is plain text behind her own. Its 6 characters count, so kChatChars - 6
    // of the x's are left.
    QTest::newRow("posing as another") << QStringLiteral("<Bob> ") + x400
                                       << QStringLiteral("MESG<Ann> <Bob> ") + x400.left(Limits::kChatChars - 6) + '~';
}

void TestPeerLimits::chatLinesAreCutBeforeTheRelay()
{
    QFETCH(QString, line);
    QFETCH(QString, relayed);
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"));
    ann->deliver(QStringLiteral("MESG") + line + QLatin1Char('~'));
    // The sender hears the cut line as well, the same as everyone else.
    QCOMPARE(ann->take(), relayed);
    QCOMPARE(bob->take(), relayed);
    QCOMPARE(bob->closes, 0);
}

void TestPeerLimits::chatFloodIsToldOnceAndDropped()
{
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"));
    QString flood;
    // Five lines too many in one delivery, numbered so that it shows which were dropped: the last
    // five.
    for (int i = 0; i < Limits::kChatLines + 5; ++i)
        flood += QStringLiteral("MESG<Ann> line %1~").arg(i);
    ann->deliver(flood);

    QString relayed;
    for (int i = 0; i < Limits::kChatLines; ++i)
        relayed += QStringLiteral("MESG<Ann> line %1~").arg(i);
    QCOMPARE(bob->take(), relayed);
    QCOMPARE(ann->take(), relayed + QStringLiteral("MESG*Slow down: your lines are not relayed for a while.*~"));

    // Until the window has passed, nothing more is relayed and nobody is told again.
    for (int tick = 1; tick < Limits::kChatTicks; ++tick) {
        second(t);
        ann->deliver(QByteArray("MESG<Ann> still here~"));
        QCOMPARE(ann->take(), QString());
        QCOMPARE(bob->take(), QString());
    }
    // This is second number kChatTicks since the flood, when its lines leave the window.
    second(t);
    ann->deliver(QByteArray("MESG<Ann> calm again~"));
    QCOMPARE(bob->take(), QStringLiteral("MESG<Ann> calm again~"));
    // Bob's own lines were never held back.
    bob->deliver(QByteArray("MESG<Bob> hi~"));
    // Ann's last line was not taken from her connection above, so it comes first here.
    QCOMPARE(ann->take(), QStringLiteral("MESG<Ann> calm again~MESG<Bob> hi~"));
}

void TestPeerLimits::chatWindowSlides()
{
    // Lines that left the window make room: half at the start, half later, then one more each
    // second as the first half's second passes.
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"));
    // Sends that many lines from Ann and returns how many reached Bob. Counting at Bob leaves out
    // the slow-down notice, which goes to Ann alone and has an "a" of its own.
    const auto say = [&](int lines) {
        for (int i = 0; i < lines; ++i)
            ann->deliver(QByteArray("MESGa~"));
        const QString heard = bob->take().remove(QLatin1Char('~')).remove(QStringLiteral("MESG<Ann> "));
        return int(heard.count(QLatin1Char('a')));
    };
    // The counts below need an even kChatLines: with 7, half would be 3 and the second burst would
    // let 4 through.
    const int half = Limits::kChatLines / 2;
    QCOMPARE(say(half), half);
    // Runs kChatTicks - 2 times. With a window of 10 ticks, the three bursts below would fall at
    // seconds 8, 9 and 10.
    for (int tick = 1; tick < Limits::kChatTicks - 1; ++tick)
        second(t);
    QCOMPARE(say(Limits::kChatLines), half);  // the window is full
    second(t);
    QCOMPARE(say(Limits::kChatLines), 0);     // one second short of the first half's end
    second(t);
    // This also shows that dropped lines are not counted: the two bursts before would otherwise
    // have kept the window full.
    QCOMPARE(say(Limits::kChatLines), half);  // the first half has left the window
}

void TestPeerLimits::pingFloodIsAnsweredAFewTimesASecond_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("a player") << true;
    QTest::newRow("a connection without a name") << false;
}

void TestPeerLimits::pingFloodIsAnsweredAFewTimesASecond()
{
    QFETCH(bool, named);
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    // The flooder without a name has only connected, so the allowance is shown to hold before a
    // player is admitted too.
    FakeConnection* flooder = named ? t.join(QStringLiteral("Bob")) : t.connect(QStringLiteral("10.0.0.2"));
    flooder->take();
    const QString pongs = Wire::pong().repeated(Limits::kPingsPerTick);
    // The loop variable hides the function second() here. The tick is made directly, so that what
    // it sends can be compared.
    for (int second = 0; second < 3; ++second) {
        // PINGs beyond the allowance get no answer and are not saved up: the next round again
        // brings exactly kPingsPerTick.
        flooder->deliver(Wire::ping().repeated(1000));
        QCOMPARE(flooder->take(), pongs);
        t.server.pokeTick();
        QCOMPARE(flooder->take(), QStringLiteral("~"));
    }
    // Ann was not read during the loop: three ticks reached her and nothing of the flood.
    QCOMPARE(ann->take(), QStringLiteral("~~~"));
    QCOMPARE(flooder->closes, 0);
}

void TestPeerLimits::codesAreBoundedAndKeptOncePerSeat()
{
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"));
    QSignalSpy relayed(&t.server, &DraftServer::codeRelayed);
    // A code is compared only with the seat's last one. The first is relayed, its repeat is not,
    // the 12-character one is too long, 5 is relayed, and the first code then counts as new again.
    // Bob sees the seat in front, so "CODE05" is code 5 from seat 0.
    ann->deliver(QByteArray("CODE-2147483648~CODE-2147483648~CODE123456789012~CODE5~CODE-2147483648~"));
    // Too long for a code: not relayed. The same code again: nothing new.
    QCOMPARE(bob->take(), QStringLiteral("CODE0-2147483648~CODE05~CODE0-2147483648~"));
    QCOMPARE(relayed.count(), 3);
}

void TestPeerLimits::returningPlayerHearsEachSeatsLastCodeOnce()
{
    SetFolder sets;
    sets.addSet(QStringLiteral("Mirage"));
    ServerTable t;
    QTemporaryDir logs;
    // What the draft writes goes to a temporary folder that is removed with the test.
    t.server.logs().setLogFolder(logs.path());
    FakeConnection* ann = t.join(QStringLiteral("Ann"));
    FakeConnection* bob = t.join(QStringLiteral("Bob"));
    t.random.script({0.0});
    DraftSetup setup;
    setup.timed = false;
    setup.packCount = 3;
    // Six entries, of which the three packs use the first three.
    setup.packSets = QStringList{"Mirage", "Mirage", "Mirage", "", "", ""};
    QCOMPARE(t.server.startDraft(setup), DraftServer::StartResult::Started);

    QString codes;
    for (int i = 0; i < 10000; ++i)
        codes += Wire::code(i % 3);
    bob->deliver(codes);
    ann->deliver(Wire::code(-7));
    // She leaves while the draft runs, and her seat's last code has to outlive the connection.
    ann->closeFromPeer();
    t.forget();

    FakeConnection* back = t.connect(QStringLiteral("10.0.0.1"));
    back->deliver(QByteArray("BACKAnn~"));
    // Without her key, the host lets her back.
    QVERIFY(t.server.rejoin().allow(QStringLiteral("Ann")));
    const QString heard = back->take();
    // Two codes for two seats, her own among them, and not the ten thousand that Bob sent.
    QCOMPARE(heard.count(QLatin1String("CODE")), 2);
    QVERIFY(heard.contains(QStringLiteral("CODE0-7~CODE10~")));
}

void TestPeerLimits::oneAddressHoldsOneSlot()
{
    ServerTable t;
    FakeConnection* ann = t.join(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    // Each refused connection must give its slot back: if one were kept, the next greeting would
    // be HELO3 and not HELO2.
    for (int i = 0; i < 7; ++i) {
        FakeConnection* again = t.connect(QStringLiteral("10.0.0.1"));
        QCOMPARE(again->take(), QStringLiteral("HELO2~MESGDuplicate connection~CLOS~"));
        // Closed by the server, whatever the client does next.
        QCOMPARE(again->closes, 1);
        QCOMPARE(ann->take(), QStringLiteral("DROP1~"));  // it never had a name
        // A join sent on the closed connection must not bring the player in, so Ann hears nothing
        // of it.
        again->deliver(joinAs(QStringLiteral("Dup%1").arg(i)));
        QCOMPARE(ann->take(), QString());
    }
    QCOMPARE(t.server.players().shownNames(), (QStringList{"Ann", " ", " ", " ", " ", " ", " ", " "}));
    // The slot refused seven times is open to another address.
    FakeConnection* other = t.connect(QStringLiteral("10.0.0.2"));
    QCOMPARE(other->take(), QStringLiteral("HELO2~"));
    QCOMPARE(other->closes, 0);
}

// Q_OBJECT is used in a .cpp file here, so the moc include below must stay, or the class has no
// meta-object to link with.
QTEST_GUILESS_MAIN(TestPeerLimits)
#include "tst_peerlimits.moc"
