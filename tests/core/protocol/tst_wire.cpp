/*
 * Pins down the text protocol in tables: how a message splits into letters and payload, which
 * bytes the builders produce, and which payloads the parsers accept. A parser returns an optional
 * that is empty when it refuses, and the tests map that to -1, an empty list or valid = false.
 * Numbers sit next to each other on the wire with few separators, so the rows concentrate on where
 * one field ends and the next begins, and on both sides of each limit.
 */
#include "core/protocol/Message.h"
#include "core/protocol/Wire.h"

#include <QTest>

#include <climits>
#include <optional>

// Every builder's bytes and every parser's answer, one table each: what a peer reads or sends.
class TestWire : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared here. One whose name ends in _data is not a
    // test itself but fills the rows for its partner, which runs once per row.
    void messageSplit();
    void commandLetters();
    void builders_data();
    void builders();
    void digit_data();
    void digit();
    void indexed_data();
    void indexed();
    void parseSeat_data();
    void parseSeat();
    void parsePaks_data();
    void parsePaks();
    void parseInfo_data();
    void parseInfo();
    void parseRpck_data();
    void parseRpck();
    void parseInt32_data();
    void parseInt32();
    void parseCode_data();
    void parseCode();
    void packText();
};

void TestWire::messageSplit()
{
    // Only the first four characters are the command; the 3 stays in the payload for a parser to
    // read as an index.
    const Message m = Message::split(QStringLiteral("NAME3Ann"));
    QCOMPARE(m.letters, QStringLiteral("NAME"));
    QCOMPARE(m.command, Command::Name);
    QCOMPARE(m.payload, QStringLiteral("3Ann"));
    // Commands are compared exactly.
    QCOMPARE(Message::split(QStringLiteral("name3Ann")).command, Command::Unknown);
    QCOMPARE(Message::split(QStringLiteral("XYZW")).command, Command::Unknown);
}

void TestWire::commandLetters()
{
    // Every command's letters name that command again.
    for (int c = int(Command::Addr); c <= int(Command::Vers); ++c) {
        // The cast relies on the commands from Addr to Vers having consecutive values. One
        // declared outside that range would not be visited here.
        const auto command = Command(c);
        // Four letters exactly, since split() cuts there whatever the command is.
        QCOMPARE(lettersOf(command).size(), 4);
        QCOMPARE(commandOf(QString(lettersOf(command))), command);
    }
    QCOMPARE(lettersOf(Command::Unknown), QLatin1String(""));
}

void TestWire::builders_data()
{
    // The builders run while this table is filled; builders() afterwards only compares text.
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("helo") << Wire::helo(3) << "HELO3~";
    QTest::newRow("vers") << Wire::vers() << "VERS1.4~";
    // There are six set fields, each closed by a bar, so three sets leave three empty fields and
    // the bars pile up at the end.
    QTest::newRow("paks for three packs")
        << Wire::paksPieces({"Ice Age", "Alliances", "Alliances"}).join(QString())
        << "PAKSIce Age|Alliances|Alliances||||~";
    // A single set still gives eight pieces. The count is turned into text because the column
    // holds strings.
    QTest::newRow("paks in eight pieces") << QString::number(Wire::paksPieces({"A"}).size()) << "8";
    // Read as R, then 1 for timed, then 5 seconds; it is not the number fifteen.
    QTest::newRow("info rochester") << Wire::infoRochester(true, "5") << "INFOR15~";
    QTest::newRow("roun rochester") << Wire::rounRochester(2, 3) << "ROUN2:3~";
    // Seats count from zero in the code and from one in this message.
    QTest::newRow("turn carries seat plus one") << Wire::turn(0) << "TURN1~";
    // Seat 2, index 4, and "!" for a pick made automatically; parseRpck reads the same layout.
    QTest::newRow("automatic rpck") << Wire::rpckPieces(2, 4, true).join(QString()) << "RPCK24!~";
    // The slot is always one digit, so the code can follow it directly with its own minus sign.
    QTest::newRow("negative code") << Wire::codeOf(3, -12345) << "CODE3-12345~";
    QTest::newRow("empty bpck") << Wire::bpck(QString()) << "BPCK~";
    // A lone terminator carries no command, and Framer returns no message for it.
    QTest::newRow("poke") << Wire::poke() << "~";
}

void TestWire::builders()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestWire::digit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // -1: refused
    QTest::newRow("7 in 0..7") << "7" << 7;
    QTest::newRow("0 in 0..7") << "0" << 0;
    QTest::newRow("8 above") << "8" << -1;
    QTest::newRow("letter") << "x" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("two digits") << "12" << -1;
    // Unicode counts this character as a digit, so a check by character class would let it
    // through; only ASCII 0 to 9 may pass.
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0663)) << -1;
}

void TestWire::digit()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // -1 can stand for a refusal because it lies outside the range 0 to 7 asked for here.
    QCOMPARE(Wire::digit(text, 0, 7).value_or(-1), expected);
}

void TestWire::indexed_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("index");  // -1: refused
    QTest::addColumn<QString>("rest");
    QTest::newRow("name") << "2Ann" << 2 << "Ann";
    // Nothing after the index is valid too and gives an empty rest.
    QTest::newRow("free slot") << "7" << 7 << "";
    QTest::newRow("slot index 8") << "8Ann" << -1 << "";
    QTest::newRow("no index") << "Ann" << -1 << "";
    QTest::newRow("empty") << "" << -1 << "";
}

void TestWire::indexed()
{
    QFETCH(QString, payload);
    QFETCH(int, index);
    QFETCH(QString, rest);
    const auto parsed = Wire::indexed(payload);
    QCOMPARE(parsed ? parsed->index : -1, index);
    // The rest is compared only after a successful parse, so its value in refused rows has no
    // meaning.
    if (parsed)
        QCOMPARE(parsed->rest, rest);
}

void TestWire::parseSeat_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("slotIndex");  // -1: refused
    QTest::addColumn<int>("seat");
    // The slot comes first, then the seat, one digit each; "21" is not twenty-one.
    QTest::newRow("slot 2 seat 1") << "21" << 2 << 1;
    QTest::newRow("both 7") << "77" << 7 << 7;
    QTest::newRow("seat 8") << "28" << -1 << 0;
    QTest::newRow("one digit") << "2" << -1 << 0;
    QTest::newRow("three digits") << "210" << -1 << 0;
    QTest::newRow("letter") << "2x" << -1 << 0;
}

void TestWire::parseSeat()
{
    QFETCH(QString, payload);
    QFETCH(int, slotIndex);
    QFETCH(int, seat);
    const auto parsed = Wire::parseSeat(payload);
    QCOMPARE(parsed ? parsed->slotIndex : -1, slotIndex);
    if (parsed)
        QCOMPARE(parsed->seat, seat);
}

void TestWire::parsePaks_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("sets");  // empty: refused
    // Unused fields come back as empty strings, so an accepted list has six entries however many
    // packs are named.
    QTest::newRow("three packs") << "A|B|C||||" << QStringList{"A", "B", "C", "", "", ""};
    QTest::newRow("six packs") << "A|B|C|D|E|F|" << QStringList{"A", "B", "C", "D", "E", "F"};
    QTest::newRow("four fields") << "A|B|C|" << QStringList{};
    QTest::newRow("seven fields") << "A|B|C|||||" << QStringList{};
    // The number of bars is right here, but the last bar must also end the payload.
    QTest::newRow("text after the last bar") << "A|B|C||||x" << QStringList{};
}

void TestWire::parsePaks()
{
    QFETCH(QString, payload);
    QFETCH(QStringList, sets);
    // An empty list can stand for a refusal, since an accepted one has six entries.
    QCOMPARE(Wire::parsePaks(payload).value_or(QStringList{}), sets);
}

void TestWire::parseInfo_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("rochester");
    QTest::addColumn<bool>("timed");
    QTest::addColumn<int>("seconds");
    QTest::newRow("booster") << "B" << true << false << false << 0;
    // Flag 0 means untimed, yet the 25 seconds are still read and kept.
    QTest::newRow("rochester untimed") << "R025" << true << true << false << 25;
    QTest::newRow("rochester timed") << "R130" << true << true << true << 30;
    // 3600 seconds is the largest value accepted; the next row is one second more.
    QTest::newRow("an hour") << "R13600" << true << true << true << 3600;
    QTest::newRow("over an hour") << "R13601" << false << false << false << 0;
    QTest::newRow("flag 2") << "R225" << false << false << false << 0;
    QTest::newRow("letters for seconds") << "R1x" << false << false << false << 0;
    // The 1 is taken as the flag, which leaves no digits for the seconds.
    QTest::newRow("no seconds") << "R1" << false << false << false << 0;
    QTest::newRow("booster with more") << "B1" << false << false << false << 0;
}

void TestWire::parseInfo()
{
    QFETCH(QString, payload);
    QFETCH(bool, valid);
    QFETCH(bool, rochester);
    QFETCH(bool, timed);
    QFETCH(int, seconds);
    const auto info = Wire::parseInfo(payload);
    QCOMPARE(info.has_value(), valid);
    // A refused payload has no fields to compare, and reading them from an empty optional would be
    // undefined.
    if (!info)
        return;
    QCOMPARE(info->rochester, rochester);
    QCOMPARE(info->timed, timed);
    QCOMPARE(info->seconds, seconds);
}

void TestWire::parseRpck_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("seat");  // -1: refused
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("manual") << "03" << 0 << 3 << false;
    // The first digit is the seat and the "!" is taken off the end, which leaves 12 as the index.
    QTest::newRow("automatic") << "312!" << 3 << 12 << true;
    QTest::newRow("no index") << "9!" << -1 << 0 << false;
    QTest::newRow("seat 8") << "81" << -1 << 0 << false;
    // 1000 is the highest index accepted, and 1001 below is refused rather than cut down to it.
    QTest::newRow("index 1000") << "21000" << 2 << 1000 << false;
    QTest::newRow("index 1001") << "21001" << -1 << 0 << false;
    QTest::newRow("negative index") << "2-1" << -1 << 0 << false;
}

void TestWire::parseRpck()
{
    QFETCH(QString, payload);
    QFETCH(int, seat);
    QFETCH(int, index);
    QFETCH(bool, automatic);
    const auto pick = Wire::parseRpck(payload);
    QCOMPARE(pick ? pick->seat : -1, seat);
    if (!pick)
        return;
    QCOMPARE(pick->index, index);
    QCOMPARE(pick->automatic, automatic);
}

void TestWire::parseInt32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << "0" << true << qint64(0);
    QTest::newRow("largest") << "2147483647" << true << qint64(INT32_MAX);
    QTest::newRow("smallest") << "-2147483648" << true << qint64(INT32_MIN);
    // A value just outside 32 bits is refused; it neither wraps around nor sticks at the limit.
    QTest::newRow("one above") << "2147483648" << false << qint64(0);
    QTest::newRow("one below") << "-2147483649" << false << qint64(0);
    // The value would be -1 and fits, but the text is too long: the longest number needed,
    // -2147483648, has eleven characters.
    QTest::newRow("twelve characters") << "-00000000001" << false << qint64(0);
    QTest::newRow("plus sign") << "+5" << false << qint64(0);
    QTest::newRow("lone minus") << "-" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blank inside") << "1 2" << false << qint64(0);
}

void TestWire::parseInt32()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    const auto parsed = Wire::parseInt32(text);
    QCOMPARE(parsed.has_value(), valid);
    if (parsed)
        QCOMPARE(qint64(*parsed), value);
}

void TestWire::parseCode_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("slotIndex");  // -1: refused
    QTest::addColumn<qint64>("code");
    QTest::newRow("negative") << "3-12345" << 3 << qint64(-12345);
    QTest::newRow("smallest") << "3-2147483648" << 3 << qint64(INT32_MIN);
    // Slot 3 followed by 2147483648, which is one more than a 32-bit code can hold.
    QTest::newRow("too large") << "32147483648" << -1 << qint64(0);
    QTest::newRow("lone minus") << "3-" << -1 << qint64(0);
    QTest::newRow("slot index 8") << "812" << -1 << qint64(0);
}

void TestWire::parseCode()
{
    QFETCH(QString, payload);
    QFETCH(int, slotIndex);
    QFETCH(qint64, code);
    const auto parsed = Wire::parseCode(payload);
    QCOMPARE(parsed ? parsed->slotIndex : -1, slotIndex);
    if (parsed)
        QCOMPARE(qint64(parsed->code), code);
}

void TestWire::packText()
{
    // The bar ends an entry rather than separating two, so the last one adds no empty entry.
    QCOMPARE(Wire::packEntries("UIsland|RBolt|"), (QStringList{"UIsland", "RBolt"}));
    // Empty text means no entries at all, not one entry with an empty name.
    QVERIFY(Wire::packEntries(QString()).isEmpty());
    // Writing closes every entry with a bar, the last one included, so packEntries gives the same
    // list back.
    QCOMPARE(Wire::packText({"UIsland", "RBolt"}), QStringLiteral("UIsland|RBolt|"));
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
