/*
 * Checks the path from a card set's JSON source to the packs drawn from it, and the register that
 * lists the installed sets. The fixtures build small JSON sets in memory. Each test writes what it
 * needs to a temporary folder and compiles it, either in process through SetCompiler or by running
 * the command-line tool. The result is then read back through the classes that use it: the pools,
 * the sheets, the card lookup and the pack maker. The tool is found through QUILLMOOR_BINARY_DIR
 * and the demo sources through QUILLMOOR_TEST_DATA, so both variables must be set before the
 * program runs.
 */
#include "ScratchFolder.h"
#include "RealPackText.h"
#include "ScriptedRandom.h"
#include "SetFixtures.h"
#include "TestSettings.h"
#include "core/cards/CardLookup.h"
#include "core/cards/PackMaker.h"
#include "core/cards/install/SetCompiler.h"
#include "core/cards/SetData.h"
#include "core/cards/install/SetRegistry.h"
#include "core/cards/SheetFile.h"
#include "core/shell/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds one card object with the keys the fixtures need. An empty text is still written as a key,
// while an empty cost leaves its key out.
QJsonObject card(const QString& name, const QString& rarity, const QStringList& colors, const QString& type,
                 const QStringList& types, const QString& cost = QString(), const QString& text = QString())
{
    QJsonObject c{{"name", name}, {"rarity", rarity}, {"colors", QJsonArray::fromStringList(colors)},
                  {"type", type}, {"types", QJsonArray::fromStringList(types)}, {"text", text}};
    // A land has no cost at all, so the compiler must cope with a missing key and not just with an
    // empty string.
    if (!cost.isEmpty())
        c["manaCost"] = cost;
    return c;
}

// A small set in the shape of a card database's set file.
QJsonObject smallSet()
{
    // Other tests rely on the order and number of these eight cards: index 1 is the sole uncommon,
    // index 6 is the basic land, and a card appended to them is number 9 in messages.
    QJsonArray cards;
    QJsonObject crown = card("Polar Crown", "rare", {}, "Artifact", {"Artifact"}, "{4}", "Crowns the cold.");
    cards.append(crown);
    // The em dash and the curly quotes lie outside Latin-1. They are expected to come out as "-"
    // and straight quotes without a warning, unlike the signs in the odd-character tests.
    QJsonObject wolf = card("Frost Wolf", "uncommon", {"G"}, "Creature \u2014 Wolf", {"Creature"}, "{2}{G}",
                            "Hunts in \u201Cpacks\u201D.");
    wolf["power"] = "2";
    wolf["toughness"] = "3";
    cards.append(wolf);
    // Two colours give the entry the letter M in the pools, where one colour gives its own letter,
    // a colourless artifact A and a land L.
    cards.append(card("Twin Glaciers", "mythic", {"W", "U"}, "Enchantment", {"Enchantment"}, "{W/U}{W/U}{1}"));
    cards.append(card("Ice Shard", "common", {"U"}, "Instant", {"Instant"}, "{U}"));
    // The same name again with a different text, so a lookup can tell which of the two printings
    // was kept: the kept one has no text.
    cards.append(card("Ice Shard", "common", {"U"}, "Instant", {"Instant"}, "{U}", "a second printing"));
    cards.append(card("Cold Cave", "common", {}, "Land", {"Land"}));
    QJsonObject tundra = card("Bright Tundra", "common", {}, "Basic Land \u2014 Tundra", {"Land"});
    // Cold Cave and this card are both common lands; the supertype is what keeps this one out of
    // the common pool.
    tundra["supertypes"] = QJsonArray{"Basic"};
    cards.append(tundra);
    // This rarity belongs to none of the three pools, so the card can be looked up but is not
    // drawn.
    cards.append(card("Old Idol", "special", {"B"}, "Artifact", {"Artifact"}, "{X}{B}"));
    // The "quillmoor" object says how many cards of each pool a pack takes: 1 + 1 + 2 makes packs
    // of four.
    return QJsonObject{{"meta", QJsonObject{{"version", "1"}}},
                       {"data", QJsonObject{{"name", "Ice Age"}, {"cards", cards}}},
                       {"quillmoor", QJsonObject{{"rare", 1}, {"uncommon", 1}, {"common", 2}}}};
}

// Lets a test alter the card list of a set without touching the original, since root is passed by
// value.
QJsonObject withCards(QJsonObject root, const std::function<void(QJsonArray&)>& change)
{
    // toObject() and toArray() return copies, so each changed level has to be put back into the
    // one above it. Without the two assignments after the change, root would keep its old cards.
    QJsonObject data = root["data"].toObject();
    QJsonArray cards = data["cards"].toArray();
    change(cards);
    data["cards"] = cards;
    root["data"] = data;
    return root;
}

QJsonObject withSetName(QJsonObject root, const QString& name)
{
    // As with the cards, this is a copy that takes effect when it is stored back under "data".
    QJsonObject data = root["data"].toObject();
    data["name"] = name;
    root["data"] = data;
    return root;
}

// A set of only rares and mythics ("R Rare 001", "B Mythic 001", ...); packs take rareCount of
// them and nothing else.
QJsonObject rareSet(int rares, int mythics, int rareCount = 1,
                    const QJsonValue& mythicOdds = QJsonValue(QJsonValue::Undefined))
{
    // Numbers are padded to three digits, so the tests can rebuild the exact entry for any index:
    // colour R and number 1 give "RRare 001".
    QJsonArray cards;
    for (int i = 1; i <= rares; ++i)
        cards.append(card(QStringLiteral("Rare %1").arg(i, 3, 10, QLatin1Char('0')), "rare", {"R"}, "Sorcery", {"Sorcery"}));
    for (int i = 1; i <= mythics; ++i)
        cards.append(card(QStringLiteral("Mythic %1").arg(i, 3, 10, QLatin1Char('0')), "mythic", {"B"}, "Sorcery",
                          {"Sorcery"}));
    // With no uncommons and commons to take, the pack size equals rareCount and every entry of a
    // pack comes from the rare pool.
    QJsonObject counts{{"rare", rareCount}, {"uncommon", 0}, {"common", 0}};
    // An undefined value leaves the key out, which lets a test see what the compiler does by
    // default, as distinct from an explicit true or false.
    if (!mythicOdds.isUndefined())
        counts["mythicOdds"] = mythicOdds;
    return QJsonObject{{"data", QJsonObject{{"name", "Odds Test"}, {"cards", cards}}}, {"quillmoor", counts}};
}

// Counts the colour letter together with the start of the name. The entries of rareSet's rares
// begin with "RRare ", so they cannot match.
qsizetype mythicsIn(const QString& pack) { return pack.count(QStringLiteral("BMythic ")); }

QString toolPath()
{
    return qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QStringLiteral("/tools/sets/quillmoor-sets");
}

struct Run {
    // Stays -1 when the tool does not start, crashes or runs out of time. The tests expect 0, 1 or
    // 2, so such a run cannot pass for a result.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end and collects its exit code and both output streams. Passing an
// environment replaces the whole inherited one, so callers start from the system environment and
// change single variables.
Run runTool(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(toolPath(), args);
    Run run;
    // False both when the program could not be started and when it is still running after 60
    // seconds. In the second case the destructor of QProcess kills it on return.
    if (!p.waitForFinished(60000))
        return run;
    // The exit code of a crashed process means nothing, so a crash is reported as -1.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot once for each row of
// the matching _data slot.
class TestQuillmoorSets : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this by its name before each test function and before each data row, so no row
    // sees the files of another.
    void init();

    void buildRoundTrip();
    void sheetsAreValidAndFixedBySeed();
    void costs_data();
    void costs();
    void refusals_data();
    void refusals();
    void nearestLatin1_data();
    void nearestLatin1();
    void oddCharactersInstallWithOneWarningPerCard();

    void rarePoolHoldsRaresTwiceAndMythicsOnce_data();
    void rarePoolHoldsRaresTwiceAndMythicsOnce();
    void mythicsComeAtTheirOddsInRandomAndRealPacks();

    void registerKeepsTheOrderOfRegistration();
    void registerRefusesNamesAndClashingFiles();
    void unregisterRemovesEveryEntryOfTheName();

    void toolBuildsListsAndRegisters();
    void toolRefusesWithExitCodes();
    void unwritableStoreFailsWithTheReason_data();
    void unwritableStoreFailsWithTheReason();
    void installAndInstallDemoFillThePlayersFolder();

    void demoSetsMakeAnEightPlayerSixPackDraft();
    void demoSetsSummaries();

private:
    // Writes a set source into the current temporary folder and returns its path, or an empty
    // string if the file cannot be opened. A second call with the same file name replaces the
    // first source, so a test that needs two at once must name them. The file is flushed and
    // closed when f goes out of scope, before the caller gets the path.
    QString writeJson(const QJsonObject& root, const QString& fileName = QStringLiteral("set.json"))
    {
        const QString path = dir_->filePath(fileName);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(QJsonDocument(root).toJson());
        return path;
    }

    // Owns the folder of the running test; replacing or destroying it deletes the folder with
    // everything in it.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestQuillmoorSets::init()
{
    // The new folder exists before the old one is deleted by the assignment. A failed check here
    // makes Qt Test pass over the test function.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestQuillmoorSets::buildRoundTrip()
{
    const QString source = writeJson(smallSet());
    const QString out = dir_->filePath("out");
    QString error;
    // The options are the output folder, whether to write sheets, the seed and, where given,
    // strict mode. The output folder does not exist yet, so the build has to create it.
    const auto written = SetCompiler::build(source, {out, false, 1}, &error);
    QVERIFY2(written, qPrintable(error));
    // The file stem is the set name without its space. Longer names are also cut to eight
    // characters, as in "Saltglas" for "Saltglass Coast".
    QCOMPARE(written->written, QStringList{out + "/IceAge.nd"});
    QVERIFY(written->warnings.isEmpty());
    QVERIFY(!QFile::exists(out + "/IceAge.ord"));

    const std::optional<SetPools> pools = SetData::loadPools("Ice Age", out);
    QVERIFY(pools);
    QCOMPARE(QList<int>({pools->rareCount, pools->uncommonCount, pools->commonCount}), QList<int>({1, 1, 2}));
    // The rare twice, the mythic once.
    QCOMPARE(pools->rares, QStringList({"APolar Crown", "APolar Crown", "MTwin Glaciers"}));
    // Each entry is a colour letter followed by the card name. Ice Shard stands once in the
    // commons although the source lists it twice.
    QCOMPARE(pools->uncommons, QStringList({"GFrost Wolf"}));
    QCOMPARE(pools->commons, QStringList({"UIce Shard", "LCold Cave"}));

    // The details as the card window shows them; the basic land and the special card are in
    // the set but in no pool.
    CardLookup lookup(out);
    // Keeps the last text written to each label, so what the lookup showed can be checked label by
    // label.
    QMap<CardLookup::Label, QString> shown;
    connect(&lookup, &CardLookup::labelWritten, [&](CardLookup::Label l, const QString& t) { shown[l] = t; });
    const QStringList sets{"Ice Age", "", "", "", "", ""};
    QCOMPARE(lookup.lookup("Frost Wolf", sets).outcome, CardLookup::Outcome::Found);
    // These five checks read what the lookup of Frost Wolf wrote. They must come before the next
    // lookup, whose signals would overwrite the map.
    QCOMPARE(shown[CardLookup::Label::Cost], QString("2G"));
    QCOMPARE(shown[CardLookup::Label::Type], QString("Creature - Wolf"));
    QCOMPARE(shown[CardLookup::Label::Text], QString("Hunts in \"packs\"."));
    QCOMPARE(shown[CardLookup::Label::PowerToughness], QString("2/3"));
    QCOMPARE(shown[CardLookup::Label::Rarity], QString("Uncommon"));
    QCOMPARE(lookup.lookup("Ice Shard", sets).record.text, QString());  // the first printing
    const CardRecord tundra = lookup.lookup("Bright Tundra", sets).record;
    // The marker "." is what a card outside the pools gets, and L is the letter of a land.
    QCOMPARE(tundra.marker + tundra.colour, QString(".L"));
    const CardRecord idol = lookup.lookup("Old Idol", sets).record;
    // Marker ".", colour B and cost "XB" joined. This artifact has a colour, so it gets B and not
    // the A of a colourless one.
    QCOMPARE(idol.marker + idol.colour + idol.cost, QString(".BXB"));
}

void TestQuillmoorSets::sheetsAreValidAndFixedBySeed()
{
    const QString source = writeJson(smallSet());
    QString error;
    // Seed 7 twice and seed 8 once: the same seed must give the same bytes, another seed a
    // different order.
    QVERIFY(SetCompiler::build(source, {dir_->filePath("a"), true, 7}, &error));
    QVERIFY(SetCompiler::build(source, {dir_->filePath("b"), true, 7}, &error));
    QVERIFY(SetCompiler::build(source, {dir_->filePath("c"), true, 8}, &error));
    // A file that cannot be read gives an empty array. Two missing files would compare equal, but
    // the check on the first line then fails.
    auto bytes = [&](const QString& folder) {
        QFile f(dir_->filePath(folder + "/IceAge.ord"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QCOMPARE(bytes("a"), bytes("b"));
    QVERIFY(bytes("a") != bytes("c"));
    // The sheet file opens with the pack's counts of rares, uncommons and commons, ended by a
    // carriage return and a line feed.
    QVERIFY(bytes("a").startsWith("1,1,2\r\n"));

    const std::optional<SheetFile> sheet = SheetFile::load("Ice Age", dir_->filePath("a"));
    QVERIFY(sheet);
    // In the order of the sheets: rares, uncommons, commons. Polar Crown stands twice because a
    // rare must count double on its sheet too.
    const QList<QStringList> pools = {
        {"APolar Crown", "APolar Crown", "MTwin Glaciers"}, {"GFrost Wolf"}, {"UIce Shard", "LCold Cave"}};
    for (int k = 0; k < 3; ++k) {
        QVERIFY(sheet->sheets[k].size() >= SheetFile::kMinSheetLines);
        const QSet<QString> onSheet(sheet->sheets[k].begin(), sheet->sheets[k].end());
        // Comparing as sets shows that no card is missing and none is foreign; the numbers are
        // checked next. A rare sheet of 120 lines, for example, would hold the pool of three 40
        // times: 80 Polar Crowns and 40 Twin Glaciers.
        QCOMPARE(onSheet, QSet<QString>(pools[k].begin(), pools[k].end()));
        // Whole copies of the pool: every card as often as it stands in the pool.
        for (const QString& e : pools[k])
            QCOMPARE(sheet->sheets[k].count(e), sheet->sheets[k].size() / pools[k].size() * pools[k].count(e));
    }
    ScriptedRandom random;
    // Starts as true so that the check below passes only if the call itself reports that the real
    // sheets were used.
    bool fellBack = true;
    PackMaker maker(random, dir_->filePath("a"));
    const std::optional<QString> pack = realPackText(maker, "Ice Age", fellBack);
    QVERIFY(!fellBack);
    // Each entry brings one bar with it, so four bars mean the 1 + 1 + 2 cards of the pack.
    QCOMPARE(pack->count('|'), 4);
}

void TestQuillmoorSets::costs_data()
{
    QTest::addColumn<QString>("manaCost");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "{2}{U}{U}" << "2UU";
    QTest::newRow("empty") << "" << "";
    // A number is taken as a whole from its braces, so ten is not shortened to one digit.
    QTest::newRow("two digits") << "{10}{G}" << "10G";
    QTest::newRow("variable and colourless") << "{X}{C}" << "XC";
    // A symbol that is more than a number or a single plain letter goes into parentheses. Without
    // them "1W/U" would not show where the symbol begins.
    QTest::newRow("hybrid") << "{1}{W/U}" << "1(W/U)";
    QTest::newRow("phyrexian-style") << "{B/P}{B}" << "(B/P)B";
    QTest::newRow("half") << "{\u00BD}" << "(\u00BD)";
    // Text after a brace that is not closed is passed on as it stands, brace included, so nothing
    // of the cost is lost.
    QTest::newRow("unclosed brace kept") << "{2}{U" << "2{U";
}

void TestQuillmoorSets::costs()
{
    QFETCH(QString, manaCost);
    QFETCH(QString, shown);
    QCOMPARE(SetCompiler::convertCost(manaCost), shown);
}

void TestQuillmoorSets::refusals_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");  // a part of the message besides the file name
    QTest::addColumn<bool>("strict");
    // Gives the JSON of the small set with one more common card of this name at its end, so the
    // name is the one thing wrong with it.
    auto named = [](const QString& name) {
        return QJsonDocument(withCards(smallSet(), [&](QJsonArray& cards) {
                   cards.append(card(name, "common", {"R"}, "Instant", {"Instant"}));
               })).toJson();
    };
    // The bar separates the entries of a pack, so a name with a bar would be read as two cards.
    QTest::newRow("bar in a name") << named("Fire|Ice") << "card \"Fire|Ice\"" << false;
    QTest::newRow("tilde in a name") << named("Fire~Ice") << "card \"Fire~Ice\"" << false;
    QTest::newRow("name beginning with ---") << named("---RED---") << "card \"---RED---\"" << false;
    QTest::newRow("card named END") << named("END") << "card \"END\"" << false;
    QTest::newRow("name with a line break") << named("Fire\nIce") << "control character" << false;
    QTest::newRow("name with a carriage return") << named("Fire\rIce") << "control character" << false;
    // U+0085 lies within Latin-1, so a check for characters outside that range would let it pass;
    // control characters need a check of their own.
    QTest::newRow("name with a C1 control") << named("Fire\u0085Ice") << "control character" << false;
    // Without a name the message can point to the card just by its place, counted from one: eight
    // cards come before it.
    QTest::newRow("card without a name") << named("") << "card number 9" << false;
    // Strict mode is what makes this a refusal. Without it such a character is replaced and the
    // build gives a warning.
    QTest::newRow("strict: name outside Latin-1")
        << named("Fire \u2605") << "card \"Fire \u2605\": its name does not fit Latin-1" << true;
    QTest::newRow("strict: text outside Latin-1")
        << QJsonDocument(withCards(smallSet(), [](QJsonArray& cards) {
               cards.append(card("Star Fall", "common", {"R"}, "Instant", {"Instant"}, "{R}", "Deals \u221E damage."));
           })).toJson()
        << "card \"Star Fall\": its text does not fit Latin-1" << true;
    QTest::newRow("unknown colour")
        << QJsonDocument(withCards(smallSet(), [](QJsonArray& cards) {
               cards.append(card("Pink Drake", "common", {"P"}, "Creature", {"Creature"}));
           })).toJson()
        << "card \"Pink Drake\": unknown colour" << false;
    // The 256 new cards join Ice Shard and Cold Cave, which makes 258; the second printing and the
    // basic land are not counted.
    QTest::newRow("pool over 256")
        << QJsonDocument(withCards(smallSet(), [](QJsonArray& cards) {
               for (int i = 0; i < 256; ++i)
                   cards.append(card(QStringLiteral("Shard %1").arg(i), "common", {"U"}, "Instant", {"Instant"}));
           })).toJson()
        << "258 common cards" << false;
    // Index 1 is Frost Wolf, the sole uncommon, so the pool is left empty while a pack still takes
    // one.
    QTest::newRow("pool smaller than a pack takes")
        << QJsonDocument(withCards(smallSet(), [](QJsonArray& cards) { cards.removeAt(1); })).toJson()
        << "0 uncommon cards, but a pack takes 1" << false;
    // This object is reused for several rows. Each row turns it into bytes at once, so later
    // changes do not reach the rows already added.
    QJsonObject counts = smallSet();
    // 1 + 1 + 15 makes 17. The two commons could not fill fifteen places either, but the message
    // expected is the one about the pack size.
    counts["quillmoor"] = QJsonObject{{"rare", 1}, {"uncommon", 1}, {"common", 15}};
    QTest::newRow("pack over 16 cards") << QJsonDocument(counts).toJson() << "a pack of 17 cards" << false;
    counts["quillmoor"] = QJsonObject{{"rare", -1}};
    QTest::newRow("negative count") << QJsonDocument(counts).toJson() << "\"quillmoor\"" << false;
    QTest::newRow("bar in the set name")
        << QJsonDocument(withSetName(smallSet(), "Ice|Age")).toJson() << "set name" << false;
    // The name decides the file name, so a name with a path in it could lead out of the output
    // folder.
    QTest::newRow("set name that is a path") << QJsonDocument(withSetName(smallSet(), "../Ice")).toJson()
                                             << "not a plain file name" << false;
    QTest::newRow("no set name") << QJsonDocument(withSetName(smallSet(), "")).toJson() << "no name" << false;
    QTest::newRow("unreadable JSON")
        << QByteArray("{\"data\": {\"name\": \"Ice Age\", ") << "not readable JSON" << false;
    QTest::newRow("no card list") << QByteArray("{\"data\": {\"name\": \"Ice Age\"}}") << "no card list" << false;
    // A string is refused and not read as a truth value, so "no" cannot be taken for true by
    // mistake.
    counts["quillmoor"] = QJsonObject{{"mythicOdds", "no"}};
    QTest::newRow("mythic odds not true or false") << QJsonDocument(counts).toJson() << "\"mythicOdds\"" << false;
    QTest::newRow("strict: set name outside Latin-1")
        << QJsonDocument(withSetName(smallSet(), "Ice Age\u2122")).toJson() << "does not fit Latin-1" << true;
}

// Each broken source must fail with a message that names the file and the reason, and must leave
// the output folder exactly as it was.
void TestQuillmoorSets::refusals()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QFETCH(bool, strict);
    const QString out = dir_->filePath("out");
    QVERIFY(QDir().mkpath(out));
    // An earlier build stays as it was.
    QVERIFY(SetFixtures::write(out, "IceAge.nd", "old"));
    const QString source = dir_->filePath("broken.json");
    QVERIFY(SetFixtures::write(dir_->path(), "broken.json", json));
    QString error;
    // Sheets are asked for as well, so the listing below also shows that no sheet file was left
    // behind by the failed build.
    QVERIFY(!SetCompiler::build(source, {out, true, 1, strict}, &error));
    QVERIFY2(error.startsWith(source + ": "), qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The full listing catches any stray file, such as a half-written one, and not just the two
    // expected names.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"IceAge.nd"});
    QFile old(out + "/IceAge.nd");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void TestQuillmoorSets::nearestLatin1_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("Latin-1 as it is") << "Caf\u00E9 \u00C6ther \u00BD \u00FF" << "Caf\u00E9 \u00C6ther \u00BD \u00FF";
    // One sign may become several characters, so the text can grow: the infinity sign turns into
    // the three letters "inf".
    QTest::newRow("the spelled signs") << "A\u2122 \u221E \u2192 B\uA789C" << "A(TM) inf -> B:C";
    // A letter of its own, like a barred L, is no accented letter.
    QTest::newRow("accent Latin-1 lacks") << "Gr\u0101v\u00E9 \u0141\u00F3d\u017A" << "Grav\u00E9 ?\u00F3dz";
    // These letters carry two accents each. The one Latin-1 can show is kept: u with diaeresis and
    // macron becomes u with diaeresis, and e with circumflex and dot below becomes e with
    // circumflex.
    QTest::newRow("accents kept where Latin-1 has them") << "\u01D6\u1EC7" << "\u00FC\u00EA";
    // A letter and a following combining accent count as one character. The o joins its diaeresis
    // to a Latin-1 letter, while e with a macron has none and loses the accent.
    QTest::newRow("letter and a separate accent") << "Jo\u0308rd e\u0304" << "J\u00F6rd e";
    // An accent with no letter before it is dropped and does not become a question mark.
    QTest::newRow("stray accent") << "\u0338x" << "x";
    QTest::newRow("ligature and full-width") << "\uFB01re \uFF21" << "fire A";
    // The emoji takes two UTF-16 units in a QString but must give a single question mark, so the
    // mapping has to work on whole characters.
    QTest::newRow("Greek and emoji") << "\u03B1-\U0001F525-" << "?-?-";
}

void TestQuillmoorSets::nearestLatin1()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(SetCompiler::nearestLatin1(text), written);
}

void TestQuillmoorSets::oddCharactersInstallWithOneWarningPerCard()
{
    const QString source = writeJson(withCards(smallSet(), [](QJsonArray& cards) {
        cards.append(card("Brand Gleam", "common", {"W"}, "Instant", {"Instant"}, "{W}", "Shines\u2122."));
        // A later printing of a card already listed is left out and warns no more.
        cards.append(card("Brand Gleam", "common", {"W"}, "Instant", {"Instant"}, "{W}", "Shines\u2122 again."));
        // Here the name itself changes, so the set holds the card under "Ajani: Sage" and it must
        // be looked up by that name.
        cards.append(card("Ajani\uA789 Sage", "common", {"W"}, "Sorcery", {"Sorcery"}, "{1}", "Tap \u2192 untap."));
        // The back face of a double-faced card, and a second art of a basic land.
        QJsonObject back = card("Day // Night", "common", {"G"}, "Creature", {"Creature"}, "", "Night\u2122");
        back["side"] = "b";
        // Copied from the back face, so the two share their name and differ in side and text. The
        // sign in the back's text must cause no warning, since that face is left out.
        QJsonObject front = back;
        front["side"] = "a";
        front["text"] = "Day";
        cards.append(front);
        cards.append(back);
        // Index 6 is Bright Tundra, which makes it the second basic land in the summary.
        cards.append(cards.at(6));
    }));
    const QString out = dir_->filePath("sets");
    Run run = runTool({"build", source, "--out", out});
    QCOMPARE(run.exitCode, 0);
    // One line for each card, however many of its fields changed: the name and the text of the
    // second card share a warning, which gives the new name first and the source name after it.
    QCOMPARE(run.err, "quillmoor-sets: warning: " + source + ": card \"Brand Gleam\": its text changed to fit Latin-1: "
                          "\"\u2122\" as \"(TM)\"\n"
                          "quillmoor-sets: warning: " + source + ": card \"Ajani: Sage\" (\"Ajani\uA789 Sage\" in the "
                          "source): its name and text changed to fit Latin-1: \"\uA789\" as \":\", \"\u2192\" as \"->\"\n");
    // The rare pool is 2 x 1 + 1 = 3. The five commons are Ice Shard, Cold Cave, Brand Gleam,
    // Ajani: Sage and the front of Day // Night; the two duplicates are the second Ice Shard and
    // the second Brand Gleam.
    QCOMPARE(run.out, "Ice Age (stem IceAge): rare pool 3 (1 rare twice, 1 mythic once), 1 uncommon, 5 commons; left out "
                      "2 basic lands, 1 alternate face, 2 duplicate printings and 1 special; 2 warnings; wrote "
                      + out + "/IceAge.nd\n");

    const std::optional<SetPools> pools = SetData::loadPools("Ice Age", out);
    QVERIFY(pools);
    QCOMPARE(pools->commons, QStringList({"UIce Shard", "LCold Cave", "WBrand Gleam", "WAjani: Sage", "GDay // Night"}));
    CardLookup lookup(out);
    const QStringList sets{"Ice Age", "", "", "", "", ""};
    QCOMPARE(lookup.lookup("Brand Gleam", sets).record.text, QString("Shines(TM)."));
    QCOMPARE(lookup.lookup("Ajani: Sage", sets).record.text, QString("Tap -> untap."));

    // --strict keeps the refusal, and nothing is written.
    const QString strictOut = dir_->filePath("strict");
    run = runTool({"build", source, "--out", strictOut, "--sheets", "--strict"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // The build stops at the first card that does not fit, so the message names Brand Gleam and
    // says nothing of the later one.
    QCOMPARE(run.err, "quillmoor-sets: " + source + ": card \"Brand Gleam\": its text does not fit Latin-1\n");
    // Listing a folder that does not exist gives an empty list too, so this holds whether or not
    // the tool created the folder.
    QVERIFY(QDir(strictOut).entryList(QDir::Files).isEmpty());

    // The set name is mapped the same way, so 'name' tells what 'build' writes.
    const QString oddName = writeJson(withSetName(smallSet(), "Ice Age\u2122"), "odd-name.json");
    run = runTool({"name", oddName});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString("Ice Age(TM)\n"));
    QVERIFY2(run.err.contains("set name \"Ice Age\u2122\" changed to fit Latin-1"), qPrintable(run.err));
    QCOMPARE(runTool({"name", oddName, "--strict"}).exitCode, 1);
    // The option belongs to other commands, so this is a wrong call with code 2, whereas a source
    // that is refused gives 1.
    QCOMPARE(runTool({"list", "--strict"}).exitCode, 2);
}

void TestQuillmoorSets::rarePoolHoldsRaresTwiceAndMythicsOnce_data()
{
    QTest::addColumn<int>("rares");
    QTest::addColumn<int>("mythics");
    QTest::addColumn<int>("rareCount");
    QTest::addColumn<bool>("mythicOdds");
    QTest::addColumn<bool>("doubled");
    QTest::addColumn<QString>("warning");
    // The rare pool is 2 x 53 + 15 = 121, in which each rare is twice as likely as each mythic.
    QTest::newRow("53 rares, 15 mythics") << 53 << 15 << 1 << true << true << "";
    QTest::newRow("mythic odds off") << 53 << 15 << 1 << false << false << "";
    // One kind alone has the same odds either way; each card stands once.
    QTest::newRow("only rares") << 3 << 0 << 1 << true << false << "";
    QTest::newRow("only mythics") << 0 << 3 << 1 << true << false << "";
    // 2 x 120 + 16 = 256 reaches the limit exactly and must still be doubled.
    QTest::newRow("doubled pool just fits") << 120 << 16 << 1 << true << true << "";
    // 2 x 120 + 20 = 260 is over the limit, so the pool falls back to each card once, 140 in all,
    // and a warning says why.
    QTest::newRow("doubled pool too big")
        << 120 << 20 << 1 << true << false
        << "120 rares twice and 20 mythics once would make a rare pool of 260, but a set holds at most 256";
    // The pool holds three entries but two different cards. A pack of two must then take both
    // cards and not the rare twice.
    QTest::newRow("two a pack from one rare and one mythic") << 1 << 1 << 2 << true << true << "";
}

void TestQuillmoorSets::rarePoolHoldsRaresTwiceAndMythicsOnce()
{
    QFETCH(int, rares);
    QFETCH(int, mythics);
    QFETCH(int, rareCount);
    QFETCH(bool, mythicOdds);
    QFETCH(bool, doubled);
    QFETCH(QString, warning);
    // For rows with true the key is left out of the source, so they also show that the doubling is
    // the default.
    const QString source = writeJson(rareSet(rares, mythics, rareCount, mythicOdds ? QJsonValue(QJsonValue::Undefined) : QJsonValue(false)));
    QString error;
    const std::optional<SetCompiler::Built> built = SetCompiler::build(source, {dir_->path(), true, 1}, &error);
    QVERIFY2(built, qPrintable(error));
    if (warning.isEmpty()) {
        QCOMPARE(built->warnings, QStringList());
    } else {
        QCOMPARE(built->warnings.size(), 1);
        QVERIFY2(built->warnings.first().contains(warning), qPrintable(built->warnings.first()));
        QVERIFY(built->summary.contains("; 1 warning;"));
    }
    // A mythic stands once either way, so the pool size is times * rares + mythics: 121 for 53 and
    // 15 when doubled, 68 when not.
    const int times = doubled ? 2 : 1;
    QVERIFY2(built->summary.contains(QStringLiteral("rare pool %1 (").arg(times * rares + mythics)),
             qPrintable(built->summary));

    // The data file and the rare sheet hold each rare the same number of times.
    const std::optional<SetPools> pools = SetData::loadPools("Odds Test", dir_->path());
    QVERIFY(pools);
    QCOMPARE(pools->rares.size(), times * rares + mythics);
    const std::optional<SheetFile> sheet = SheetFile::load("Odds Test", dir_->path());
    QVERIFY(sheet);
    const qsizetype copies = sheet->sheets[0].size() / pools->rares.size();
    // The division above drops a remainder, so this shows that the sheet is made of whole copies
    // of the pool; the counts below rest on that.
    QCOMPARE(sheet->sheets[0].size(), copies * pools->rares.size());
    for (int i = 1; i <= rares; ++i) {
        const QString entry = QStringLiteral("RRare %1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(pools->rares.count(entry), times);
        QCOMPARE(sheet->sheets[0].count(entry), times * copies);
    }
    for (int i = 1; i <= mythics; ++i) {
        const QString entry = QStringLiteral("BMythic %1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(pools->rares.count(entry), 1);
        QCOMPARE(sheet->sheets[0].count(entry), copies);
    }
    // The card window still shows a doubled rare as a rare.
    if (rares > 0) {
        // The marker must come from the rarity of the card and not from how often its entry stands
        // in the pool.
        const CardRecord shown = CardLookup(dir_->path()).lookup("Rare 001", {"Odds Test", "", "", "", "", ""}).record;
        QCOMPARE(shown.marker, QString("+"));
    }

    // No pack holds a card twice, random or real.
    ScriptedRandom random;
    PackMaker maker(random, dir_->path());
    for (int i = 0; i < 200; ++i) {
        bool fellBack = true;
        // The braced list makes both packs before the loop body runs, the random one first. By the
        // check after the loop, fellBack therefore holds the answer of the real pack.
        for (const std::optional<QString>& pack : {maker.MakePack("Odds Test"), realPackText(maker, "Odds Test", fellBack)}) {
            QVERIFY(pack);
            const QStringList entries = pack->split('|', Qt::SkipEmptyParts);
            QCOMPARE(entries.size(), rareCount);
            // A set drops repeats, so its size matches rareCount only if all the entries differ.
            QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), rareCount);
        }
        QVERIFY(!fellBack);
    }
}

void TestQuillmoorSets::mythicsComeAtTheirOddsInRandomAndRealPacks()
{
    // 8,000 packs put the share within about four standard deviations (0.0037) of the odds.
    constexpr int kPacks = 8000;
    // Over 8,000 packs this allows 120 mythics either way. The two odds, about 0.124 and 0.221,
    // lie nearly 0.1 apart, so a pool built in the wrong mode falls far outside the bound.
    constexpr double kBound = 0.015;
    for (const bool mythicOdds : {true, false}) {
        // Both rounds build a set of the same name, so separate folders keep the files of one from
        // replacing those of the other.
        const QString folder = dir_->filePath(mythicOdds ? "real-odds" : "rare-odds");
        const QString source = writeJson(rareSet(53, 15, 1, QJsonValue(mythicOdds)));
        QString error;
        QVERIFY2(SetCompiler::build(source, {folder, true, 1}, &error), qPrintable(error));
        // The mythics' share of the pool: 15 of 2 x 53 + 15 = 121 entries, or 15 of 53 + 15 = 68.
        // That is about 992 and 1,765 mythics in 8,000 packs.
        const double odds = mythicOdds ? 15.0 / 121 : 15.0 / 68;
        Random random;
        // A fixed seed makes every run draw the same packs, so the test cannot fail now and then
        // by chance.
        random.seed(20261218);
        PackMaker maker(random, folder);
        qsizetype randomMythics = 0;
        qsizetype realMythics = 0;
        for (int i = 0; i < kPacks; ++i) {
            bool fellBack = true;
            // A pack that could not be made counts as one without a mythic, so a run of failures
            // shows up as a share that is too low.
            randomMythics += mythicsIn(maker.MakePack("Odds Test").value_or(QString()));
            realMythics += mythicsIn(realPackText(maker, "Odds Test", fellBack).value_or(QString()));
            QVERIFY(!fellBack);
        }
        const QString label = QStringLiteral("mythicOdds %1: %2 and %3 mythics")
                                  .arg(mythicOdds ? "true" : "false")
                                  .arg(randomMythics)
                                  .arg(realMythics);
        QVERIFY2(qAbs(double(randomMythics) / kPacks - odds) < kBound, qPrintable(label));
        QVERIFY2(qAbs(double(realMythics) / kPacks - odds) < kBound, qPrintable(label));
    }
}

void TestQuillmoorSets::registerKeepsTheOrderOfRegistration()
{
    TestSettingsFile file;
    {
        // The block ends the life of this store before the file is opened again, so the names
        // compared below come from a fresh reading.
        Settings store(file.path());
        store.write("Sets", "Hand", "Ice Age");  // written by hand earlier, under a key of its own
        SetRegistry registry(store);
        QString error;
        // Not in alphabetical order, so a sorted list would be noticed. The comma and the leading
        // space must survive being written and read back.
        for (const QString& name : QStringList{"Zephyr Bay", "Alliances", "Coast, Sea", " Mirage"})
            QCOMPARE(registry.add(name, &error), SetRegistry::Added::Added);
        // Adding a known name is no error and makes no second entry, as the list below shows.
        QCOMPARE(registry.add("Alliances", &error), SetRegistry::Added::AlreadyThere);
    }
    Settings reopened(file.path());
    QCOMPARE(SetRegistry(reopened).names(), QStringList({"Ice Age", "Zephyr Bay", "Alliances", "Coast, Sea", " Mirage"}));

    // A new key has to sort after the keys already there, because the order of the keys gives the
    // order of the sets.
    QCOMPARE(SetRegistry::nextKey({}), QString("Set0001"));
    // Counts on from the highest number and does not fill gaps or use the number of entries; the
    // order of the keys passed in does not matter.
    QCOMPARE(SetRegistry::nextKey({"Set0009", "Set0002"}), QString("Set0010"));
    // "Set0004b" sorts after "Set0004" but before "Set0005", so the next number is enough to come
    // last.
    QCOMPARE(SetRegistry::nextKey({"A", "Set0004b"}), QString("Set0005"));
    // "zzz" sorts after anything that begins with "Set", so the new key is made by lengthening it:
    // "zzz1" comes after "zzz".
    QCOMPARE(SetRegistry::nextKey({"zzz"}), QString("zzz1"));
}

void TestQuillmoorSets::registerRefusesNamesAndClashingFiles()
{
    TestSettingsFile file;
    Settings store(file.path());
    SetRegistry registry(store);
    QString error;
    QCOMPARE(registry.add("Saltglass Coast", &error), SetRegistry::Added::Added);
    // The first name is a proper one, but its first eight letters give the stem "Saltglas", the
    // same as for the registered set, so their files would clash.
    for (const QString& bad : QStringList{"Saltglass Shallows", "", "A|B", "A~B", "../../x", "Star \u2605"}) {
        // Cleared on each turn, so every refusal has to bring its own message and cannot pass on
        // the one before.
        error.clear();
        QVERIFY2(!registry.add(bad, &error), qPrintable(bad));
        QVERIFY(!error.isEmpty());
    }
    // The message left over is that of the last name in the list, so the name with the star has to
    // stay last.
    QVERIFY(error.contains("\u2605"));
    QCOMPARE(registry.names(), QStringList{"Saltglass Coast"});
}

void TestQuillmoorSets::unregisterRemovesEveryEntryOfTheName()
{
    TestSettingsFile file;
    Settings store(file.path());
    store.write("Sets", "1", "Ice Age");
    store.write("Sets", "2", "Alliances");
    store.write("Sets", "3", "Ice Age");
    SetRegistry registry(store);
    QString error;
    // The result is the number of entries removed. Zero means that the name was not there and
    // still counts as a successful call here, though the tool answers such a name with exit code
    // 1.
    QCOMPARE(registry.remove("Ice Age", &error), std::optional<int>(2));
    QCOMPARE(registry.remove("Ice Age", &error), std::optional<int>(0));
    QCOMPARE(registry.names(), QStringList{"Alliances"});
}

void TestQuillmoorSets::toolBuildsListsAndRegisters()
{
    const QString source = writeJson(smallSet());
    const QString out = dir_->filePath("sets");
    Run run = runTool({"build", source, "--out", out, "--sheets"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, "Ice Age (stem IceAge): rare pool 3 (1 rare twice, 1 mythic once), 1 uncommon, 2 commons; "
                      "left out 1 basic land, 0 alternate faces, 1 duplicate printing and 1 special; 0 warnings; wrote "
                      + out + "/IceAge.nd and " + out + "/IceAge.ord\n");
    QCOMPARE(run.err, QString());
    QVERIFY(SheetFile::load("Ice Age", out));

    run = runTool({"name", source});
    QCOMPARE(run.out, QString("Ice Age\n"));

    TestSettingsFile settings;
    // An empty register prints nothing at all, not even a line break.
    QCOMPARE(runTool({"list", "--settings", settings.path()}).out, QString());
    QCOMPARE(runTool({"register", "Ice Age", "--settings", settings.path()}).exitCode, 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same file is reached once through the option and once through the variable. The list
    // shows both sets, so the two ways lead to one register.
    env.insert("QUILLMOOR_SETTINGS", settings.path());
    QCOMPARE(runTool({"register", "Alliances"}, env).exitCode, 0);
    QCOMPARE(runTool({"list"}, env).out, QString("Ice Age\nAlliances\n"));
    QCOMPARE(runTool({"unregister", "Ice Age", "--settings", settings.path()}).exitCode, 0);
    Settings store(settings.path());
    QCOMPARE(SetRegistry(store).names(), QStringList{"Alliances"});

    run = runTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    for (const char* word : {"build", "install", "install-demo", "folder", "register", "unregister", "list", "name", "--settings", "QUILLMOOR_SETTINGS", "--sheets", "--strict", "mythicOdds"})
        QVERIFY2(run.out.contains(QLatin1String(word)), word);
}

void TestQuillmoorSets::toolRefusesWithExitCodes()
{
    TestSettingsFile settings;
    const QString source = writeJson(withCards(smallSet(), [](QJsonArray& cards) {
        cards.append(card("Fire|Ice", "common", {"R"}, "Instant", {"Instant"}));
    }));
    // A name with a bar cannot be mapped to something harmless as an odd character can, so the
    // build fails without --strict too.
    Run run = runTool({"build", source, "--out", dir_->filePath("out")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(source) && run.err.contains("Fire|Ice"));
    QVERIFY(!QFile::exists(dir_->filePath("out/IceAge.nd")));

    QCOMPARE(runTool({"register", "A|B", "--settings", settings.path()}).exitCode, 1);
    QCOMPARE(runTool({"unregister", "Never There", "--settings", settings.path()}).exitCode, 1);
    // Neither a refused name nor a name that is not there may leave a settings file behind.
    QVERIFY(!QFile::exists(settings.path()));
    // Code 2 stands for a wrong call: no command, an unknown one, a missing argument, or an option
    // that belongs to another command. Code 1 is for a proper call that could not be carried out.
    QCOMPARE(runTool({}).exitCode, 2);
    QCOMPARE(runTool({"frobnicate"}).exitCode, 2);
    QCOMPARE(runTool({"build"}).exitCode, 2);
    QCOMPARE(runTool({"list", "--sheets"}).exitCode, 2);
}

void TestQuillmoorSets::unwritableStoreFailsWithTheReason_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("register") << QStringList{"register", "Alliances"};
    QTest::newRow("unregister") << QStringList{"unregister", "Ice Age"};
}

// A store in a read-only folder: the set is neither registered nor removed, and the tool says
// so with the file and the reason instead of claiming it was.
void TestQuillmoorSets::unwritableStoreFailsWithTheReason()
{
    QFETCH(QStringList, args);
    ScratchFolder folder;
    const QString path = folder.filePath("Quillmoor.ini");
    // Has to run before the folder is locked, since it creates the file that the next call must
    // fail to change.
    QCOMPARE(runTool({"register", "Ice Age", "--settings", path}).exitCode, 0);
    // A text from lock() gives the reason why the folder cannot be made read-only here; the row is
    // then skipped, as the write would not fail.
    if (const QString notHere = folder.lock(); !notHere.isEmpty())
        QSKIP(qPrintable(notHere));
    const Run run = runTool(args << "--settings" << path);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("quillmoor-sets: " + path + ": cannot be written: "), qPrintable(run.err));
    // Right for both rows: Alliances was not added and Ice Age was not removed. It also shows that
    // a store in a locked folder can still be read.
    QCOMPARE(runTool({"list", "--settings", path}).out, QString("Ice Age\n"));
}

void TestQuillmoorSets::installAndInstallDemoFillThePlayersFolder()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the data and settings folders of the tool into the temporary folder, so the test does
    // not touch the sets of the person running it.
    env.insert("XDG_DATA_HOME", dir_->filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir_->filePath("config"));
    // Left in place, this variable would override the default settings path, which is what is
    // being tested.
    env.remove("QUILLMOOR_SETTINGS");
    const QString folder = dir_->filePath("data/Quillmoor/sets");
    const QString settingsFile = dir_->filePath("config/Quillmoor/Quillmoor.ini");
    QCOMPARE(runTool({"folder"}, env).out, folder + "\n");

    Run run = runTool({"install", writeJson(smallSet())}, env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Compares the end of the output, as the build summary stands before it. Sheets are written
    // without being asked for; the option is even refused for this command, as the last check
    // shows.
    QVERIFY2(run.out.endsWith("wrote " + folder + "/IceAge.nd and " + folder + "/IceAge.ord\n"
                              "installed \"Ice Age\" in " + folder + "\n"),
             qPrintable(run.out));
    QVERIFY(SetData::loadPools("Ice Age", folder));
    QVERIFY(SheetFile::load("Ice Age", folder));
    {
        // The block closes the store before the tool changes the same file again.
        Settings store(settingsFile);
        QCOMPARE(SetRegistry(store).names(), QStringList{"Ice Age"});
    }

    // The demo sets are copied as the build compiled them, after the sets already there; a
    // second time replaces the copies and registers nothing twice.
    const QDir built(qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + "/sets");
    // The second round must give the same output and the same list, so a repeated install is no
    // error.
    for (int time = 0; time < 2; ++time) {
        run = runTool({"install-demo"}, env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "installed \"Marrowdeep\" in " + folder + "\ninstalled \"Saltglass Coast\" in " + folder
                              + "\n");
        QCOMPARE(runTool({"list"}, env).out, QString("Ice Age\nMarrowdeep\nSaltglass Coast\n"));
    }
    for (const char* name : {"Marrowde.nd", "Marrowde.ord", "Saltglas.nd", "Saltglas.ord"}) {
        QFile copy(QDir(folder).filePath(name));
        QFile original(built.filePath(name));
        QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QVERIFY2(copy.readAll() == original.readAll(), name);
    }

    // A set whose files would be those of a registered set is refused before anything is written.
    run = runTool({"install", writeJson(withSetName(smallSet(), "Marrowdeep Depths"), "depths.json")}, env);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("Marrowde.nd") && run.err.contains("\"Marrowdeep\""), qPrintable(run.err));
    // Byte for byte still the demo set's file, so the clash was found before the copy was
    // replaced.
    QFile copy(folder + "/Marrowde.nd");
    QFile original(built.filePath("Marrowde.nd"));
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == original.readAll());
    QCOMPARE(runTool({"list"}, env).out, QString("Ice Age\nMarrowdeep\nSaltglass Coast\n"));
    QCOMPARE(runTool({"install-demo", "extra"}, env).exitCode, 2);
    QCOMPARE(runTool({"install", "--sheets", "x.json"}, env).exitCode, 2);
}

void TestQuillmoorSets::demoSetsMakeAnEightPlayerSixPackDraft()
{
    const QDir sources(qEnvironmentVariable("QUILLMOOR_TEST_DATA") + "/sets");
    const QStringList files = sources.entryList({"*.json"}, QDir::Files);
    QVERIFY(files.size() >= 2);
    // All the sets are built into one folder, so two with the same stem would overwrite each
    // other's files.
    QSet<QString> stems;
    QString error;
    for (const QString& f : files) {
        const std::optional<SetSource> set = SetCompiler::readSource(sources.filePath(f), &error);
        QVERIFY2(set, qPrintable(error));
        QVERIFY2(!stems.contains(SetData::fileStem(set->name)), qPrintable(set->name));
        stems.insert(SetData::fileStem(set->name));
        QVERIFY2(SetCompiler::build(sources.filePath(f), {dir_->path(), true, SetCompiler::kDefaultSeed}, &error),
                 qPrintable(error));

        ScriptedRandom random;
        PackMaker maker(random, dir_->path());
        // What Start Draft checks; the packs below are then made from memory, real ones too.
        QCOMPARE(maker.load(set->name), std::nullopt);
        // Eight players with six packs each make 48 packs, drawn once at random and once from the
        // sheets.
        for (int pack = 0; pack < 8 * 6; ++pack) {
            bool fellBack = true;
            for (const std::optional<QString>& made : {maker.MakePack(set->name), realPackText(maker, set->name, fellBack)}) {
                QVERIFY(made);
                const QStringList entries = made->split('|', Qt::SkipEmptyParts);
                QCOMPARE(entries.size(), 15);
                // Fifteen different entries: no card may come twice in a pack, although each rare
                // stands twice in its pool.
                QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), 15);
            }
            QVERIFY(!fellBack);
        }
    }
}

void TestQuillmoorSets::demoSetsSummaries()
{
    const QString sources = qEnvironmentVariable("QUILLMOOR_TEST_DATA") + "/sets/";
    const QString out = dir_->path();
    Run run = runTool({"build", sources + "marrowdeep.json", "--out", out, "--sheets"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Ten cards make a rare pool of 2 x 8 + 2 = 18.
    QCOMPARE(run.out, "Marrowdeep (stem Marrowde): rare pool 18 (8 rares twice, 2 mythics once), 20 uncommons, "
                      "40 commons; left out 1 basic land, 0 alternate faces, 0 duplicate printings and 1 special; "
                      "0 warnings; wrote " + out + "/Marrowde.nd and " + out + "/Marrowde.ord\n");
    run = runTool({"build", sources + "saltglass-coast.json", "--out", out});
    QCOMPARE(run.exitCode, 0);
    // Cards outside the pools are counted under the rarity the source gives them, here "promo".
    // Without --sheets the summary names the data file alone.
    QCOMPARE(run.out, "Saltglass Coast (stem Saltglas): rare pool 18 (8 rares twice, 2 mythics once), 20 uncommons, "
                      "40 commons; left out 1 basic land, 0 alternate faces, 0 duplicate printings and 1 promo; "
                      "0 warnings; wrote " + out + "/Saltglas.nd\n");
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQuillmoorSets)
#include "tst_quillmoorsets.moc"
