/*
 * Checks that PackMaker builds packs from set files, either at random from rarity pools (the .nd
 * file) or by walking sheets (the .ord file), and that it refuses sets which could leave a pack
 * unfilled. Tests that need files write them to a temporary folder, and a ScriptedRandom with a
 * list of draws fixes the choices. A pack is text in which a bar closes each entry, a colour
 * letter followed by the card name, and an entry already found in that text is drawn again. The
 * last tests compare firstShortGroup, which finds a group that could run out of cards, with a slow
 * pairwise model.
 */
#include "RealPackText.h"
#include "ScriptedRandom.h"
#include "SetFixtures.h"
#include "core/cards/PackMaker.h"
#include "core/cards/SetData.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <random>

using SetFixtures::Card;

namespace {

// The marker decides which pool a card joins, and so which of the set's three counts draws it.
const QString kRare = QStringLiteral("+");
const QString kUncommon = QStringLiteral("=");
const QString kCommon = QStringLiteral("-");

// Element i is the largest r that still gives a step of i + 1: step 1 ends at 2050, step 2 covers
// 2051 to 2370 and step 21 covers 3751 to 4000. These are the limits NextSheetPosition is held to,
// so a change there needs the same change here.
constexpr int kCumulative[21] = {2050, 2370, 2435, 2535, 2600, 2610, 2665, 2765, 2820, 2850, 3210,
                                 3370, 3470, 3510, 3540, 3565, 3585, 3610, 3650, 3750, 4000};

// The draw that picks position i of n.
double pick(int i, int n) { return (i + 0.5) / n; }
// The draw that makes NextSheetPosition's r equal to the given value.
double r(int value) { return (value - 0.5) / 4000.0; }
// A draw that gives the step of that length.
double step(int length) { return r(kCumulative[length - 1]); }

// Splits pack text into its entries. A bar closes each entry instead of standing between two, so
// "A|B|" splits into A, B and an empty tail, which is dropped.
QStringList entriesOf(const QString& pack)
{
    QStringList entries = pack.split(QLatin1Char('|'));
    entries.removeLast();
    return entries;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name without that ending, and init runs before each row, so no row sees the files of
// another.
class TestPackMaker : public QObject {
    Q_OBJECT
private slots:
    void init();

    void packOfOneThreeElevenListsRaresUncommonsCommons();
    void poolExactlyAsLargeAsTheDrawYieldsEveryEntry();
    void entryInsideThePackIsDrawnAgain_data();
    void entryInsideThePackIsDrawnAgain();
    void unusableSetGivesNoPackAndNoHang_data();
    void unusableSetGivesNoPackAndNoHang();

    void nextSheetPosition_data();
    void nextSheetPosition();

    void realPackWalksSheetsThreeTwoOne();
    void realPackStepsPastEntriesAlreadyTaken();
    void realPackFallsBackToRandomPack_data();
    void realPackFallsBackToRandomPack();
    void loadedSetIsMadeFromMemory_data();
    void loadedSetIsMadeFromMemory();
    void unchangedSetIsNotReadAgain();

    void shortGroupFoundAsByPairs_data();
    void shortGroupFoundAsByPairs();
    void shortGroupOfDemoSetsAndRandomSetsAsByPairs();

private:
    // QVERIFY returns from this helper only. A failed write is recorded as a failure, but the
    // calling test carries on.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QVERIFY(SetFixtures::write(dir_->path(), name, bytes));
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

// Replacing the pointer destroys the previous QTemporaryDir, which removes that folder and the
// files in it.
void TestPackMaker::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestPackMaker::packOfOneThreeElevenListsRaresUncommonsCommons()
{
    // Each pool is larger than its count (5 for 1, 8 for 3, 20 for 11), so draws can be rejected
    // without a pool running out. The differing names show which pool an entry came from.
    const QList<Card> rares = SetFixtures::pool("Rare", 5, kRare, "R");
    const QList<Card> uncommons = SetFixtures::pool("Unc", 8, kUncommon, "U");
    const QList<Card> commons = SetFixtures::pool("Com", 20, kCommon, "G");
    // The set is asked for as "Ice Age" but stored as IceAge.nd, because spaces are dropped to get
    // the file name.
    writeFile("IceAge.nd", SetFixtures::dataFile(1, 3, 11, rares + uncommons + commons));
    ScriptedRandom random;
    PackMaker maker(random, dir_->path());
    for (int n = 0; n < 50; ++n) {
        const std::optional<QString> pack = maker.MakePack(QStringLiteral("Ice Age"));
        QVERIFY(pack);
        const QStringList entries = entriesOf(*pack);
        QCOMPARE(entries.size(), 15);
        // A QSet folds equal entries, so 15 here means that no card came twice.
        QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), 15);
        // Position 0 is the rare, 1 to 3 are the uncommons and 4 to 14 the commons. The first
        // letter of each prefix is the colour, which stands before the name.
        for (int i = 0; i < 15; ++i)
            QVERIFY2(entries[i].startsWith(i < 1 ? "RRare" : i < 4 ? "UUnc" : "GCom"), qPrintable(*pack));
    }
}

void TestPackMaker::poolExactlyAsLargeAsTheDrawYieldsEveryEntry()
{
    writeFile("Exact.nd", SetFixtures::dataFile(0, 3, 0, SetFixtures::pool("U", 3, kUncommon, "W")));
    // U01; U01 again (drawn anew), U02; U02 and U01 again, U03.
    ScriptedRandom random({pick(0, 3), pick(0, 3), pick(1, 3), pick(1, 3), pick(0, 3), pick(2, 3)});
    PackMaker maker(random, dir_->path());
    QCOMPARE(maker.MakePack(QStringLiteral("Exact")), QString("WU01|WU02|WU03|"));
    // Three accepted and three rejected draws: a rejection costs one draw, and drawing stops once
    // the third card is in.
    QCOMPARE(random.drawn, 6);
}

// An entry is looked for as text inside the pack built so far, so the order matters. GElk is found
// in "GElkhorn|" and drawn again, while GElkhorn is not found in "GElk|" and may follow it.
void TestPackMaker::entryInsideThePackIsDrawnAgain_data()
{
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<QString>("pack");
    // Pool: GElkhorn, GElk, GMoss; two commons a pack.
    QTest::newRow("shorter after longer is drawn again")
        << QList<double>{pick(0, 3), pick(1, 3), pick(2, 3)} << "GElkhorn|GMoss|";
    QTest::newRow("longer after shorter is allowed") << QList<double>{pick(1, 3), pick(0, 3)} << "GElk|GElkhorn|";
}

void TestPackMaker::entryInsideThePackIsDrawnAgain()
{
    QFETCH(QList<double>, draws);
    QFETCH(QString, pack);
    writeFile("Elk.nd", SetFixtures::dataFile(0, 0, 2, {{"Elkhorn", kCommon, "G"}, {"Elk", kCommon, "G"}, {"Moss", kCommon, "G"}}));
    ScriptedRandom random(draws);
    PackMaker maker(random, dir_->path());
    QCOMPARE(maker.MakePack(QStringLiteral("Elk")), pack);
    QCOMPARE(random.drawn, draws.size());
}

// Drawing again until an entry fits would go on for ever if none can fit, so such sets must be
// refused. Apart from the empty set name and the missing file, the rows differ in what the set
// file holds.
void TestPackMaker::unusableSetGivesNoPackAndNoHang_data()
{
    QTest::addColumn<QString>("setName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<double>>("draws");
    const QList<double> none;
    QTest::newRow("missing file") << "Missing" << QByteArray() << none;
    QTest::newRow("unused pack position") << "" << QByteArray() << none;
    QTest::newRow("bad marker") << "Bad" << SetFixtures::dataFile(1, 0, 0, {{"Odd", "*", "R"}}) << none;
    QTest::newRow("pool smaller than the draw")
        << "Bad" << SetFixtures::dataFile(0, 3, 0, SetFixtures::pool("U", 2, kUncommon, "U")) << none;
    // Two records but one distinct entry: after RTwin is taken, the second rare could only be
    // RTwin again.
    QTest::newRow("one entry twice in a pool of two")
        << "Bad" << SetFixtures::dataFile(2, 0, 0, {{"Twin", kRare, "R"}, {"Twin", kRare, "R"}}) << none;
    // The rare puts "GElkhorn|" into the pack, and the only common, GElk, is found inside it. The
    // check therefore has to look across the pools and not just within one.
    QTest::newRow("only entry is the start of one already drawn")
        << "Bad" << SetFixtures::dataFile(1, 0, 1, {{"Elkhorn", kRare, "G"}, {"Elk", kCommon, "G"}}) << none;
    // The scripted draw takes Elkhorn, after which both entries of the pool are already in the
    // pack text. Elk first would have left room for Elkhorn, but a set that works only by luck is
    // refused too.
    QTest::newRow("second entry fits only inside the first")
        << "Bad" << SetFixtures::dataFile(0, 0, 2, {{"Elkhorn", kCommon, "G"}, {"Elk", kCommon, "G"}})
        << QList<double>{pick(0, 2)};
    QTest::newRow("entry holding a tilde") << "Bad" << SetFixtures::dataFile(0, 0, 1, {{"A~B", kCommon, "G"}}) << none;
    // A pack nobody can pick from, or one the client cuts at sixteen, would stall the draft.
    QTest::newRow("no card in a pack") << "Bad" << SetFixtures::dataFile(0, 0, 0, SetFixtures::pool("C", 5, kCommon, "G")) << none;
    // 1 + 3 + 13 makes 17. The pools of 2, 4 and 14 cards are large enough for their counts, so
    // the total alone rules the set out.
    QTest::newRow("seventeen cards in a pack")
        << "Bad" << SetFixtures::dataFile(1, 3, 13, SetFixtures::pool("R", 2, kRare, "R") + SetFixtures::pool("U", 4, kUncommon, "U")
                                                         + SetFixtures::pool("C", 14, kCommon, "G"))
        << none;
}

void TestPackMaker::unusableSetGivesNoPackAndNoHang()
{
    QFETCH(QString, setName);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<double>, draws);
    // Rows without bytes write no file of their own, which is how the missing file comes about.
    if (!bytes.isEmpty())
        writeFile(setName + ".nd", bytes);
    writeFile(".nd", SetFixtures::dataFile(0, 0, 0, {}));  // an empty stem still names no file
    ScriptedRandom random(draws);
    PackMaker maker(random, dir_->path());
    QCOMPARE(maker.MakePack(setName), std::nullopt);
}

// Positions run from 1 to s. The step is added to p, and s is taken off when the sum passes the
// end: 28 + 5 is 33, which is 3 on a sheet of 30, and 25 + 11 is 36, which is 6.
void TestPackMaker::nextSheetPosition_data()
{
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("s");
    QTest::addColumn<double>("draw");
    QTest::addColumn<int>("next");
    QTest::newRow("(s, s) step 1 wraps to 1") << 30 << 30 << step(1) << 1;
    QTest::newRow("(s-2, s) step 5 gives 3") << 28 << 30 << step(5) << 3;
    // r 1 is the one value that is no step: from 17 the walk goes straight to position 1.
    QTest::newRow("jump to the top") << 17 << 30 << r(1) << 1;
    QTest::newRow("r 2 is step 1") << 4 << 30 << r(2) << 5;
    // 2050 and 2051 lie on either side of the first limit, so a comparison that is off by one
    // shows up in this row or the next.
    QTest::newRow("r 2050 is step 1") << 4 << 30 << r(2050) << 5;
    QTest::newRow("r 2051 is step 2") << 4 << 30 << r(2051) << 6;
    QTest::newRow("r 2610 is step 6") << 4 << 30 << r(2610) << 10;
    QTest::newRow("r 3751 is step 21") << 1 << 30 << r(3751) << 22;
    QTest::newRow("r 4000 is step 21") << 1 << 30 << r(4000) << 22;
    // The longest step from the end of a sheet of 21: 21 + 21 is 42, and taking off 21 once gives
    // 21. On a sheet of 20 the same move gives 41, where one subtraction would still leave 21,
    // past the end.
    QTest::newRow("step 21 from the end of 21") << 21 << 21 << step(21) << 21;
    QTest::newRow("step 11 past the end") << 25 << 30 << step(11) << 6;
}

void TestPackMaker::nextSheetPosition()
{
    QFETCH(int, p);
    QFETCH(int, s);
    QFETCH(double, draw);
    QFETCH(int, next);
    ScriptedRandom random({draw});
    QCOMPARE(PackMaker::NextSheetPosition(p, s, random), next);
    // A jump and a step both cost exactly one draw, which the scripts of the sheet tests below
    // count on.
    QCOMPARE(random.drawn, 1);
}

void TestPackMaker::realPackWalksSheetsThreeTwoOne()
{
    writeFile("Real.ord", SetFixtures::sheetFile({1, 1, 2}, {SetFixtures::sheet("B", "R", 21), SetFixtures::sheet("W", "U", 21),
                                                             SetFixtures::sheet("G", "C", 21)}));
    ScriptedRandom random({
        pick(0, 21), step(1), step(2),  // sheet 3: start at 1, take 2 and 4
        pick(20, 21), step(1),          // sheet 2: start at 21, take 1
        pick(4, 21), step(3),           // sheet 1: start at 5, take 8
    });
    PackMaker maker(random, dir_->path());
    // Starts as the opposite of the expected answer, so the comparison below fails if the call
    // leaves it alone.
    bool fellBack = true;
    QCOMPARE(realPackText(maker, QStringLiteral("Real"), fellBack), QString("GC02|GC04|WU01|BR08|"));
    QCOMPARE(fellBack, false);
    // Three starts and four moves make seven draws.
    QCOMPARE(random.drawn, 7);
}

// The walk goes on from the position it has just rejected, not from the last card taken. After the
// jump to 1, steps of 1 therefore visit 2, 3 and 4; going back to 2 each time would meet GElk at 3
// over and over.
void TestPackMaker::realPackStepsPastEntriesAlreadyTaken()
{
    QStringList commons = SetFixtures::sheet("G", "C", 21);
    commons[0] = commons[1] = QStringLiteral("GElkhorn");
    commons[2] = QStringLiteral("GElk");
    writeFile("Real.ord", SetFixtures::sheetFile({0, 0, 2}, {{}, {}, commons}));
    // Elkhorn at 2; then the jump to 1 (Elkhorn again), 2 (again), 3 (Elk, inside Elkhorn), 4.
    ScriptedRandom random({pick(0, 21), step(1), r(1), step(1), step(1), step(1)});
    PackMaker maker(random, dir_->path());
    bool fellBack = true;
    QCOMPARE(realPackText(maker, QStringLiteral("Real"), fellBack), QString("GElkhorn|GC04|"));
    QCOMPARE(fellBack, false);
}

// Sheets that are absent, malformed or unable to guarantee a full pack are no failure for the
// caller: the pack comes from the random pools instead, and fellBack reports it.
void TestPackMaker::realPackFallsBackToRandomPack_data()
{
    QTest::addColumn<QByteArray>("sheets");  // null: no sheet file at all
    QTest::addColumn<QList<double>>("draws");
    const QList<double> any;
    const QStringList good = SetFixtures::sheet("G", "C", 21);
    QTest::newRow("no sheet file") << QByteArray() << any;
    QTest::newRow("empty sheet file") << QByteArray("") << any;
    QTest::newRow("sheet of 20 lines") << SetFixtures::sheetFile({0, 0, 1}, {{}, {}, SetFixtures::sheet("G", "C", 20)}) << any;
    // Twenty-one lines are long enough for a sheet, but they hold only two different entries and
    // the pack asks for three.
    QStringList twoKinds;
    for (int i = 0; i < 21; ++i)
        twoKinds.append(i % 2 ? "GOne" : "GTwo");
    QTest::newRow("fewer different entries than taken") << SetFixtures::sheetFile({0, 0, 3}, {{}, {}, twoKinds}) << any;
    QTest::newRow("file shorter than announced") << SetFixtures::sheetFile({0, 0, 1}, {{}, {}, good}).chopped(6) << any;
    QTest::newRow("counts not numbers") << QByteArray("0,x,1\r\n0,0,21\r\n") + good.join("\r\n").toLatin1() << any;
    // 70000 is above 65535, the largest unsigned 16-bit value; cut to 16 bits it would pass for
    // 4464.
    QTest::newRow("count beyond 16 bits") << QByteArray("0,0,70000\r\n0,0,21\r\n") + good.join("\r\n").toLatin1() << any;
    // The bar closes an entry in the pack text, so GA|B would read back as two entries.
    QStringList barred = good;
    barred[5] = QStringLiteral("GA|B");
    QTest::newRow("entry holding a bar") << SetFixtures::sheetFile({0, 0, 1}, {{}, {}, barred}) << any;
    QTest::newRow("no card in a pack") << SetFixtures::sheetFile({0, 0, 0}, {{}, {}, good}) << any;
    QTest::newRow("seventeen cards in a pack") << SetFixtures::sheetFile({0, 0, 17}, {{}, {}, SetFixtures::sheet("G", "C", 40)}) << any;
    QStringList trap(20, QStringLiteral("GElkhorn"));
    trap.prepend(QStringLiteral("GElk"));
    QTest::newRow("walk that can only meet entries already taken")
        << SetFixtures::sheetFile({0, 0, 2}, {{}, {}, trap}) << QList<double>{pick(10, 21), step(1)};
}

void TestPackMaker::realPackFallsBackToRandomPack()
{
    QFETCH(QByteArray, sheets);
    QFETCH(QList<double>, draws);
    // Pools of one card each: the random pack is known whatever is drawn.
    writeFile("Real.nd", SetFixtures::dataFile(1, 1, 1, {{"Crown", kRare, "A"}, {"Ward", kUncommon, "W"}, {"Wolf", kCommon, "G"}}));
    // The test is for null, not for empty: QByteArray("") is empty but not null, and its row needs
    // a file of zero bytes.
    if (!sheets.isNull())
        writeFile("Real.ord", sheets);
    ScriptedRandom random(draws);
    PackMaker maker(random, dir_->path());
    bool fellBack = false;
    QCOMPARE(realPackText(maker, QStringLiteral("Real"), fellBack), QString("ACrown|WWard|GWolf|"));
    QVERIFY(fellBack);

    // The fallback inherits MakePack's failure.
    QVERIFY(QFile::remove(dir_->filePath("Real.nd")));
    fellBack = false;
    QCOMPARE(realPackText(maker, QStringLiteral("Real"), fellBack), std::nullopt);
    QVERIFY(fellBack);
}

void TestPackMaker::loadedSetIsMadeFromMemory_data()
{
    QTest::addColumn<QByteArray>("sheets");
    QTest::addColumn<bool>("real");  // whether real packs can be cut from them
    const QStringList good = SetFixtures::sheet("G", "C", 21);
    QTest::newRow("usable sheets") << SetFixtures::sheetFile({0, 0, 2}, {{}, {}, good}) << true;
    // Once GElkhorn is taken, GElk can never be: a walk could step for ever.
    QStringList trap(20, QStringLiteral("GElkhorn"));
    trap.prepend(QStringLiteral("GElk"));
    QTest::newRow("a walk that could get stuck") << SetFixtures::sheetFile({0, 0, 2}, {{}, {}, trap}) << false;
    // The same cards on two sheets: what sheet 3 gives, sheet 2 has plenty besides.
    const QStringList shared = SetFixtures::sheet("G", "C", 21);
    // Sheet 3 is cut first and gives one card, which leaves sheet 2 with 20 of the 21 for its two.
    QTest::newRow("sheets sharing their cards") << SetFixtures::sheetFile({0, 2, 1}, {{}, shared, shared}) << true;
    // Twenty-one lines, but only two different cards, and both may already be in the pack.
    QStringList two;
    for (int i = 0; i < 21; ++i)
        two.append(i % 2 ? QStringLiteral("GC01") : QStringLiteral("GC02"));
    // Sheet 3 gives two cards first. They may be GC01 and GC02, and then sheet 2 has nothing left
    // for its one.
    QTest::newRow("sheet 2 only holding what sheet 3 gave")
        << SetFixtures::sheetFile({0, 1, 2}, {{}, two, shared}) << false;
    QStringList tabbed = good;
    tabbed[3] = QStringLiteral("GTab\tbed");
    QTest::newRow("a control character on a sheet") << SetFixtures::sheetFile({0, 0, 2}, {{}, {}, tabbed}) << false;
}

void TestPackMaker::loadedSetIsMadeFromMemory()
{
    QFETCH(QByteArray, sheets);
    QFETCH(bool, real);
    writeFile("Kept.nd", SetFixtures::dataFile(0, 0, 2, SetFixtures::pool("Wolf", 3, kCommon, "G")));
    writeFile("Kept.ord", sheets);
    ScriptedRandom random;
    PackMaker maker(random, dir_->path());
    // load() returns the problem it found, so nullopt means success. Unusable sheets do not make
    // it fail; they only rule out packs cut from sheets.
    QCOMPARE(maker.load(QStringLiteral("Kept")), std::nullopt);
    QVERIFY(maker.isLoaded(QStringLiteral("Kept")));
    // With both files gone, the packs below can come only from what load() kept.
    QVERIFY(QFile::remove(dir_->filePath("Kept.nd")));
    QVERIFY(QFile::remove(dir_->filePath("Kept.ord")));

    for (int n = 0; n < 20; ++n) {
        const std::optional<QString> pack = maker.MakePack(QStringLiteral("Kept"));
        QVERIFY(pack);
        QCOMPARE(entriesOf(*pack).size(), 2);
        // Starts as the opposite of the expected !real, so the call has to set it in every round.
        bool fellBack = real;
        const std::optional<QString> cut = realPackText(maker, QStringLiteral("Kept"), fellBack);
        QVERIFY(cut);
        QCOMPARE(fellBack, !real);
        // Sheet entries begin with GC and pool entries with GWolf, so the text shows the source
        // independently of the flag.
        QVERIFY2(cut->startsWith(real ? QLatin1String("GC") : QLatin1String("GWolf")), qPrintable(*cut));
    }
}

void TestPackMaker::unchangedSetIsNotReadAgain()
{
    writeFile("Kept.nd", SetFixtures::dataFile(0, 0, 2, SetFixtures::pool("Wolf", 3, kCommon, "G")));
    ScriptedRandom random;
    PackMaker maker(random, dir_->path());
    QCOMPARE(maker.load(QStringLiteral("Kept")), std::nullopt);
    // Broken now, but of the same size and time: the set checked before stands.
    const QString path = dir_->filePath("Kept.nd");
    const QDateTime time = QFileInfo(path).lastModified();
    const qint64 size = QFileInfo(path).size();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Bytes of 0x7F throughout are no set file, so a second reading would have to report a
        // problem.
        QVERIFY(file.write(QByteArray(size, '\x7f')) == size);
        QVERIFY(file.flush());  // the write itself would set the time again
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    QCOMPARE(maker.load(QStringLiteral("Kept")), std::nullopt);
    QVERIFY(maker.MakePack(QStringLiteral("Kept")));
    // A file that changed is read and checked again.
    writeFile("Kept.nd", QByteArray());
    // A reload that fails also drops the set held before, so isLoaded turns false and the old
    // cards are not used any longer.
    QCOMPARE(maker.load(QStringLiteral("Kept")), QStringLiteral("Kept.nd ") + SetData::kIsEmpty);
    QVERIFY(!maker.isLoaded(QStringLiteral("Kept")));
}

namespace {

// The check as first written, every pair of entries tested by substring: what the fast one
// must agree with.
int shortGroupByPairs(const QList<PackMaker::Draw>& draws)
{
    // Sets fold repeated entries, which could be taken only once anyway. The union is needed
    // because a card from one group can block an entry of another.
    QList<QSet<QString>> groups(draws.size());
    QSet<QString> all;
    for (int g = 0; g < draws.size(); ++g) {
        for (const QString& e : *draws[g].entries) {
            if (!e.isEmpty()) {
                groups[g].insert(e);
                all.insert(e);
            }
        }
    }
    // Counts the cards drawn from earlier groups. Groups are drawn in list order, so those cards
    // are already in the pack when a later group's turn comes.
    int before = 0;
    for (int g = 0; g < draws.size(); ++g) {
        // A negative count draws nothing, and it must not lower the running total either.
        const int count = std::max(draws[g].count, 0);
        // A free entry stands in no other group and inside no other entry, so only drawing it can
        // use it up. As many free entries as the count are enough, whatever else is drawn.
        int free = 0;
        for (const QString& e : std::as_const(groups[g])) {
            bool elsewhere = false;
            for (int other = 0; other < draws.size() && !elsewhere; ++other)
                elsewhere = other != g && groups[other].contains(e);
            const bool inside = std::any_of(all.cbegin(), all.cend(),
                                            [&](const QString& f) { return f != e && f.contains(e); });
            if (!elsewhere && !inside)
                ++free;
        }
        // The most entries of this group that one card can block, counting itself. If the group
        // holds GElkhorn and GElk, drawing GElkhorn blocks both, which makes 2.
        int mostKeptOut = 1;
        for (const QString& f : std::as_const(all)) {
            const auto keptOut = std::count_if(groups[g].cbegin(), groups[g].cend(),
                                               [&](const QString& e) { return f.contains(e); });
            mostKeptOut = std::max(mostKeptOut, int(keptOut));
        }
        // When the group's last card is due, before + count - 1 cards are in the pack, each
        // blocking at most mostKeptOut entries. For Ga, Gaa, Gaaa and Gaaaa with a count of 3 that
        // is 2 * 4 = 8 against 4 entries, and only Gaaaa is free, so the group is reported.
        const bool safe = count == 0 || free >= count
                          || qsizetype(groups[g].size()) > qsizetype(before + count - 1) * mostKeptOut;
        if (!safe)
            return g;
        before += count;
    }
    return -1;
}

using Groups = QList<QStringList>;

// Each Draw points into groups instead of copying the list, so groups must outlive the result and
// stay unchanged. A missing count reads as 0.
QList<PackMaker::Draw> drawsOf(const Groups& groups, const QList<int>& counts)
{
    QList<PackMaker::Draw> draws;
    for (int g = 0; g < groups.size(); ++g)
        draws.append({&groups[g], counts.value(g)});
    return draws;
}

} // namespace

void TestPackMaker::shortGroupFoundAsByPairs_data()
{
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("shortGroup");
    const QStringList ten = SetFixtures::sheet("G", "C", 10);
    QTest::newRow("plenty of unrelated cards") << Groups{{"RA", "RB"}, {"UA", "UB", "UC"}, ten} << QList<int>{1, 3, 9} << -1;
    QTest::newRow("a group exactly as large as its draw") << Groups{{"RA"}, {"UA", "UB"}, ten} << QList<int>{1, 2, 10} << -1;
    QTest::newRow("one card short") << Groups{{"RA"}, {"UA", "UB"}, ten} << QList<int>{1, 3, 1} << 1;
    // Group 0 takes GElkhorn, which blocks both GElk and GElkhorn in group 2. Ghorn alone cannot
    // fill a draw of two.
    QTest::newRow("every common inside one other card")
        << Groups{{"GElkhorn"}, {}, {"GElk", "Ghorn", "GElkhorn"}} << QList<int>{1, 0, 2} << 2;
    // Gx is inside the other three, but those three are free and cover the count of 3.
    QTest::newRow("one entry inside all the others")
        << Groups{{}, {}, {"Gx", "Gxa", "Gxb", "Gxc"}} << QList<int>{0, 0, 3} << -1;
    QTest::newRow("nested entries, each inside the next")
        << Groups{{}, {}, {"Ga", "Gaa", "Gaaa", "Gaaaa"}} << QList<int>{0, 0, 3} << 2;
    QTest::newRow("the same card in two groups") << Groups{{"GSame"}, {"GSame"}, {}} << QList<int>{1, 1, 0} << 1;
    QTest::newRow("blank entries are no cards") << Groups{{"", "RA"}, {"", ""}, {}} << QList<int>{1, 1, 0} << 1;
    QTest::newRow("entries that overlap but hold no other")
        << Groups{{}, {}, {"Gabc", "Gbcd", "Gcde"}} << QList<int>{0, 0, 3} << -1;
    // The shorter entry starts inside a word and ends inside it, so comparing beginnings or whole
    // words would miss it.
    QTest::newRow("an entry inside another only across its middle")
        << Groups{{}, {}, {"GGrizzly Bears", "rizzly"}} << QList<int>{0, 0, 2} << 2;
    QTest::newRow("negative counts draw nothing") << Groups{{}, {}, {}} << QList<int>{-1, -5, 0} << -1;
}

void TestPackMaker::shortGroupFoundAsByPairs()
{
    QFETCH(Groups, groups);
    QFETCH(QList<int>, counts);
    QFETCH(int, shortGroup);
    const QList<PackMaker::Draw> draws = drawsOf(groups, counts);
    // The model is compared with the row first, which tells a wrong expectation apart from a wrong
    // firstShortGroup.
    QCOMPARE(shortGroupByPairs(draws), shortGroup);
    QCOMPARE(PackMaker::firstShortGroup(draws), shortGroup);
}

void TestPackMaker::shortGroupOfDemoSetsAndRandomSetsAsByPairs()
{
    const QString sets = qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QStringLiteral("/sets");
    for (const QString& name : {QStringLiteral("Marrowdeep"), QStringLiteral("Saltglass Coast")}) {
        const std::optional<SetPools> pools = SetData::loadPools(name, sets);
        QVERIFY2(pools, qPrintable(name));
        const Groups groups{pools->rares, pools->uncommons, pools->commons};
        // The set's own counts are followed by two made-up ones, so the same cards are also
        // compared under draws of 61 and 20.
        for (const QList<int>& counts : {QList<int>{pools->rareCount, pools->uncommonCount, pools->commonCount},
                                         QList<int>{1, 20, 40}, QList<int>{18, 1, 1}}) {
            const QList<PackMaker::Draw> draws = drawsOf(groups, counts);
            QCOMPARE(PackMaker::firstShortGroup(draws), shortGroupByPairs(draws));
        }
    }

    // Short entries over two letters contain each other in every way there is.
    std::mt19937 generator(25);
    // The C++ standard fixes the output of mt19937 for a given seed, so each run tries the same
    // groups.
    const auto below = [&](int n) { return int(generator() % unsigned(n)); };
    int shortOnes = 0;
    for (int round = 0; round < 3000; ++round) {
        Groups groups(3);
        QList<int> counts;
        for (QStringList& group : groups) {
            // Groups get 0 to 6 entries of 0 to 4 letters and counts run from -1 to 3, so blank
            // entries, repeats, empty groups and negative counts can all come up.
            const int size = below(7);
            for (int i = 0; i < size; ++i) {
                QString entry;
                for (int length = below(5); length > 0; --length)
                    entry += QLatin1Char(below(2) ? 'a' : 'b');
                group.append(entry);
            }
            counts.append(below(5) - 1);
        }
        const QList<PackMaker::Draw> draws = drawsOf(groups, counts);
        const int expected = shortGroupByPairs(draws);
        shortOnes += expected >= 0 ? 1 : 0;
        QCOMPARE(PackMaker::firstShortGroup(draws), expected);
    }
    QVERIFY(shortOnes > 100 && shortOnes < 2900);  // both answers were tried often
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPackMaker)
#include "tst_packmaker.moc"
