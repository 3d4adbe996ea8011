/*
 * Runs the set tool as a child process on small card lists and draft logs, then reads back what it
 * wrote; the list parser, the cube compiler and the ratings reader are also called directly. Each
 * test starts with a new temporary folder, and the environment handed to the tool points its data
 * and config there. Input files are written into that folder, the tool runs, and its exit code,
 * both output streams and the decoded records of the data file are compared in full or in part.
 * Fixtures and the tool itself are found through two environment variables that must be set before
 * the tests start.
 */
#include "core/cards/CardLookup.h"
#include "core/cards/CardRatings.h"
#include "core/cards/SetData.h"
#include "core/cards/install/CubeCompiler.h"
#include "core/cards/install/CubeList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString fixtures() { return qEnvironmentVariable("QUILLMOOR_TEST_DATA") + QStringLiteral("/../tests/data"); }

// An exit code of -1 stands for a tool that did not start, did not end in time or crashed. The
// tests expect 0, 1 or 2, so each of these cases fails the comparison.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end and hands back its exit code and both streams. Only the child gets env;
// the test process keeps its own environment.
Run runTool(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QStringLiteral("/tools/sets/quillmoor-sets"), args);
    Run run;
    // False both for a program that cannot be started and for one still running after 60 seconds.
    // The Run goes back with its defaults, and the QProcess destructor kills a child that is still
    // alive.
    if (!p.waitForFinished(60000))
        return run;
    // After a crash exitCode() means nothing, so the exit status decides first.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Every record of a set data file, the END record left out: "<marker><colour> <name> | cost |
// type | text | p/t", one a line.
QStringList recordsOf(const QString& path)
{
    QFile file(path);
    // An unreadable file gives one line of text instead of an empty list, so a failed comparison
    // of the whole list shows the reason.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot be read")};
    SetRecordReader reader(file.readAll());
    reader.skip(SetData::kHeaderSize);
    QStringList records;
    // The loop ends at the END name or as soon as the reader runs out of bytes, so a truncated
    // file cannot keep it going; the record that was cut short is not added. The seven texts go
    // into one arg() call, which replaces all places in one pass: a "%1" inside a card's text
    // stays as it is.
    for (CardRecord r = reader.readRecord(); r.name != SetData::kEndName && !reader.ranShort(); r = reader.readRecord())
        records.append(QStringLiteral("%1%2 %3 | %4 | %5 | %6 | %7")
                           .arg(r.marker, r.colour, r.name, r.cost, r.type, r.text, r.powerToughness));
    return records;
}

// A list's cards as "<count> <name> @<line>", CSV rows with " [type/colour/cmc]".
QStringList shown(const CubeListFile& list)
{
    QStringList lines;
    for (const CubeLine& card : list.cards) {
        QString line = QStringLiteral("%1 %2 @%3").arg(card.count).arg(card.name).arg(card.line);
        // Only CSV rows get the bracket, so the expected lines also check whether the parser took
        // the input for a CSV or a plain list.
        if (card.fromCsv)
            line += QStringLiteral(" [%1/%2/%3]").arg(card.type, card.colour, card.cmc);
        lines.append(line);
    }
    return lines;
}

} // namespace

class TestCube : public QObject {
    Q_OBJECT
private slots:
    void init();

    void readers_data();
    void readers();
    void cubeFromListAndCardData();
    void missingDetails_data();
    void missingDetails();
    void cubeFileReadsAsASetAndAsACube();

    void ratingsFromDraftLogs();
    void ratingsReaderPassesOverBadLines();

private:
    // Puts a file into the test's folder and returns its full path, or a null string if it could
    // not be opened or written whole. The file is closed on return, so the tool sees every byte.
    // An existing file of that name is overwritten.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_->filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return f.fileName();
    }
    // Has to agree with the XDG_DATA_HOME that init() sets: the tool installs below it, and the
    // expected messages contain this path.
    QString setsFolder() const { return dir_->filePath("data/Quillmoor/sets"); }

    // Held by pointer so that init() can replace it; the assignment deletes the previous folder
    // with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
    QProcessEnvironment env_;
};

// Qt Test calls this before each test function and again before each data row, so no row sees a
// cube that an earlier one installed.
void TestCube::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("XDG_DATA_HOME", dir_->filePath("data"));
    env_.insert("XDG_CONFIG_HOME", dir_->filePath("config"));
    // A settings path from the developer's own environment would otherwise be passed on to the
    // tool.
    env_.remove("QUILLMOOR_SETTINGS");
}

// A row with an empty error expects a list; a row with an error expects none, and its cards column
// is not looked at. Expected cards end in the line they start on, counted from 1 with comments and
// blank lines included.
void TestCube::readers_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("error");

    // The count may stand alone or carry an x in either case; a line without one counts as 1.
    QTest::newRow("counts") << QByteArray("2 Lightning Bolt\n2x Counterspell\n3X Island\nSol Ring\n")
                            << QStringList{"2 Lightning Bolt @1", "2 Counterspell @2", "3 Island @3", "1 Sol Ring @4"}
                            << QString();
    QTest::newRow("comments, blanks and the maybeboard in any case")
        << QByteArray("# Creatures\n\n  Llanowar Elves  \n#comment\n# MayBeBoard\nShivan Dragon\n")
        << QStringList{"1 Llanowar Elves @3"} << QString();
    // The comma must not turn the file into a CSV, and 1996 must stay part of the name instead of
    // becoming a count.
    QTest::newRow("a name with a comma and a number is a plain list")
        << QByteArray("Borrowing 100,000 Arrows\r\n1996 World Champion\r\n") << QStringList{
               "1 Borrowing 100,000 Arrows @1", "1 1996 World Champion @2"} << QString();
    // One bad line refuses the whole list, the good Sol Ring above it included.
    QTest::newRow("a count of 0") << QByteArray("Sol Ring\n0 Island\n") << QStringList() << "list.txt:2: a count of 0 for \"Island\"";
    QTest::newRow("current header, quoted fields, CR LF")
        << QByteArray("name,CMC,Type,Color,Set,Collector Number,Rarity,Color Category,status,Finish,board,maybeboard,"
                      "image URL,image Back URL,tags,Notes,MTGO ID,Custom,Voucher,Artist\r\n"
                      "\"Borrowing 100,000 Arrows\",3,Sorcery,U,ptk,1,uncommon,Blue,Owned,Non-foil,mainboard,false,"
                      ",,,\"says \"\"draw\"\"\",,false,,Artist\r\n"
                      "Lightning Bolt,1,Instant,R,m10,1,common,Red,Owned,Non-foil,mainboard,false,,,,\"two\r\nlines\","
                      ",false,,A\r\n"
                      "Shivan Dragon,6,Creature - Dragon,R,m10,1,rare,Red,Owned,Non-foil,maybeboard,false,,,,,,,,A\r\n"
                      "\"Fire // Ice\",2,Instant,\"U, R\",apc,1,uncommon,Multicolored,Owned,Non-foil,mainboard,false"
                      "\r\n")
        << QStringList{"1 Borrowing 100,000 Arrows @2 [Sorcery/U/3]", "1 Lightning Bolt @3 [Instant/R/1]",
                       "1 Fire // Ice @6 [Instant/U, R/2]"}
        << QString();
    QTest::newRow("older header, any case, maybeboard true")
        << QByteArray("Name,CMC,Type,Color,Set,Collector Number,Status,Tags,Maybeboard\n"
                      "Sol Ring,1,Artifact,,cmd,1,Owned,,FALSE\n\n"
                      "Mox Ruby,0,Artifact,,lea,1,Owned,,TRUE\n"
                      "Sol Ring,1,Artifact,C,cmd,1,Owned\n")
        << QStringList{"1 Sol Ring @2 [Artifact//1]", "1 Sol Ring @5 [Artifact/C/1]"} << QString();
    // Type and CMC have no column here and come out empty, which gives "[/R/]".
    QTest::newRow("unknown columns ignored, any order")
        << QByteArray("Color,Price Paid,NAME\nR,$1,Lightning Bolt\n")
        << QStringList{"1 Lightning Bolt @2 [/R/]"} << QString();
    QTest::newRow("no name column") << QByteArray("CMC,Type,Color,Set\n1,Instant,R,m10\n") << QStringList()
                                    << "list.txt:1: the CSV header has no \"name\" column";
    QTest::newRow("a row without a name") << QByteArray("name,CMC\nSol Ring,1\n,3\n") << QStringList()
                                          << "list.txt:3: the row has no card name";
}

void TestCube::readers()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, cards);
    QFETCH(QString, error);
    QString problem;
    const std::optional<CubeListFile> list = CubeList::parse(input, "list.txt", &problem);
    // Also holds the parser to leaving the message empty when it succeeds.
    QCOMPARE(problem, error);
    QCOMPARE(bool(list), error.isEmpty());
    if (list)
        QCOMPARE(shown(*list), cards);
}

// Takes one list through the whole tool: names matched to card data, the file written, the cube
// installed and then found by the card lookup. The later runs with broken JSON and with --strict
// rely on the cube installed first, so their order matters.
void TestCube::cubeFromListAndCardData()
{
    // The names are written in ways the tool has to match: lower case, one face of a two-faced
    // card, "fire/ice" for "Fire // Ice", and a UTF-8 name with a character outside Latin-1. The
    // last name is in no card data, but it stands below the maybeboard heading and so causes no
    // error.
    const QString list = write("Friday Cube.txt", "# Red\n"
                                                  "2x Lightning Bolt\n"
                                                  "Delver of Secrets\n"
                                                  "fire/ice\n"
                                                  "Bonecrusher Giant\n"
                                                  "Ratonhnhak\xC3\xA9\xEA\x9E\x89ton\n"
                                                  "2 Forest\n"
                                                  "Sol Ring\n"
                                                  "lightning bolt\n"
                                                  "# maybeboard\n"
                                                  "Not A Card At All\n");
    const QString cards = fixtures() + "/cube/";
    // The per-set file comes first, so its printing of Lightning Bolt is the one written.
    Run run = runTool({"cube", list, "--cards", cards + "set-cards.json", cards + "cards-by-name.json"}, env_);
    QCOMPARE(run.exitCode, 0);
    // The stem is the cube's name without its space, cut to eight letters: "Friday Cube" gives
    // FridayCu, and "Test Cube" further down gives TestCube.
    const QString nd = setsFolder() + "/FridayCu.nd";
    // The 10 cards are 2 + 1 Lightning Bolt, 2 Forest and one each of five others, which makes 7
    // different names. Red has 5: three Bolts, Fire // Ice and Bonecrusher Giant.
    QCOMPARE(run.out, "Friday Cube (stem FridayCu): cube of 10 cards, 7 different; by colour B 1, U 1, G 0, R 5, W 0, "
                      "A 1, M 0, L 2; 0 without card details; 1 warning; wrote " + nd + "\n"
                      "installed \"Friday Cube\" in " + setsFolder() + "\n");
    QCOMPARE(run.err, "quillmoor-sets: warning: " + list + ":6: card \"Ratonhnhak\u00e9:ton\" (\"Ratonhnhak\u00e9\ua789ton\" "
                      "in the source): its name and text changed to fit Latin-1: \"\ua789\" as \":\"\n");
    QCOMPARE(recordsOf(nd),
             QStringList({
                 ". --- cube --- |  |  |  | ",
                 ".R Lightning Bolt | R | Instant | Lightning Bolt deals 3 damage to any target. | ",
                 ".R Lightning Bolt | R | Instant | Lightning Bolt deals 3 damage to any target. | ",
                 ".R Lightning Bolt | R | Instant | Lightning Bolt deals 3 damage to any target. | ",
                 ".U Delver of Secrets // Insectile Aberration | U | Creature - Human Wizard | At the beginning of "
                 "your upkeep, look at the top card of your library. | 1/1",
                 ".R Fire // Ice | 1R | Instant | Fire deals 2 damage divided as you choose. | ",
                 ".R Bonecrusher Giant // Stomp | 2R | Creature - Giant | Whenever Bonecrusher Giant becomes the "
                 "target of a spell, it deals 2 damage to that spell's controller. | 4/3",
                 ".B Ratonhnhak\u00e9:ton | 2B | Legendary Creature - Human Assassin | Ratonhnhak\u00e9:ton can't be "
                 "blocked. | 2/2",
                 ".L Forest |  | Basic Land - Forest |  | ",
                 ".L Forest |  | Basic Land - Forest |  | ",
                 ".A Sol Ring | 1 | Artifact | {T}: Add {C}{C}. | ",
             }));
    QCOMPARE(runTool({"list"}, env_).out, QString("Friday Cube\n"));

    // The card window finds a cube's cards like a set's, with no rarity.
    CardLookup lookup(setsFolder());
    // Collects the last text written to each label, so that it can be checked once lookup() has
    // returned.
    QMap<CardLookup::Label, QString> labels;
    connect(&lookup, &CardLookup::labelWritten, [&](CardLookup::Label l, const QString& t) { labels[l] = t; });
    QCOMPARE(lookup.lookup("Fire // Ice", {"Friday Cube", "", "", "", "", ""}).outcome, CardLookup::Outcome::Found);
    QCOMPARE(labels[CardLookup::Label::Cost], QString("1R"));
    // Reading a QMap with [] gives an empty string for a missing label, so this holds whether the
    // rarity was written empty or not written.
    QCOMPARE(labels[CardLookup::Label::Rarity], QString());

    // A card-data file that is not JSON is refused with the place it breaks.
    const QString broken = write("broken.json", "{\"data\": {\"Sol Ring\": [{\"name\": \"Sol Ring\",]}}");
    run = runTool({"cube", list, "--cards", broken}, env_);
    QCOMPARE(run.exitCode, 1);
    // Only the start is compared, since the rest is the parser's own account of the place.
    QVERIFY2(run.err.startsWith("quillmoor-sets: " + broken + ": not readable JSON: "), qPrintable(run.err));

    // --strict refuses the name outside Latin-1 and leaves the cube as it was.
    const QByteArray before = [&] {
        QFile f(nd);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The new list takes the same file name, so the run aims at the same cube file; under another
    // name the comparison with the earlier bytes would prove nothing.
    QFile::remove(list);
    const QString again = write("Friday Cube.txt", "Ratonhnhak\xC3\xA9\xEA\x9E\x89ton\n");
    run = runTool({"cube", again, "--strict", "--cards", cards + "set-cards.json"}, env_);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("its name does not fit Latin-1"), qPrintable(run.err));
    QFile f(nd);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Each row is a list, the options for it and what the tool must say and write. An empty records
// column means that the run is refused and nothing is installed.
void TestCube::missingDetails_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    // Qt Test calls the data function before init(), so the folder of a row is not known yet; the
    // test puts the path in for "$".
    QTest::addColumn<QString>("err");  // "$" for the list's path
    QTest::addColumn<QStringList>("records");  // the mark left out
    QTest::addColumn<int>("missing");

    const QString rowWarning = "quillmoor-sets: warning: $:%1: card \"%2\" is in none of the card-data files; it takes "
                               "the type, colour and CMC of its row\n";
    QTest::newRow("found") << "cube.txt" << QByteArray("Azorius Signet\nLIM-D\xC3\x9BL'S VAULT\n") << QStringList()
                           << 0 << QString()
                           << QStringList{".A Azorius Signet | 2 | Artifact | {1}, {T}: Add {W}{U}. | ",
                                          ".M Lim-D\u00fbl's Vault | UB | Instant | Look at the top five cards of "
                                          "your library. | "}
                           << 0;
    // Azorius Signet is in the card data and gets its text from there. The other three are built
    // from their rows: the CMC stands in for the cost, the land without a colour becomes L, and
    // "W, U" becomes M.
    QTest::newRow("from the CSV row, with a warning")
        << "cube.csv"
        << QByteArray("name,CMC,Type,Color\nAzorius Signet,2,Artifact,\nMystery Elf,3,Creature - Elf,G\n"
                      "Sky Bridge,0,Land,\nAzorius Charm,2,Instant,\"W, U\"\n")
        << QStringList() << 0
        << rowWarning.arg(3).arg("Mystery Elf") + rowWarning.arg(4).arg("Sky Bridge")
               + rowWarning.arg(5).arg("Azorius Charm")
        << QStringList{".A Azorius Signet | 2 | Artifact | {1}, {T}: Add {W}{U}. | ",
                       ".G Mystery Elf | 3 | Creature - Elf |  | ", ".L Sky Bridge | 0 | Land |  | ",
                       ".M Azorius Charm | 2 | Instant |  | "}
        << 3;
    // One unknown card refuses the whole cube, the known Azorius Signet included.
    QTest::newRow("refused") << "cube.txt" << QByteArray("Azorius Signet\n\nMystery Elf\n") << QStringList() << 1
                             << "quillmoor-sets: $:3: card \"Mystery Elf\" is in none of the card-data files "
                                "(--allow-missing takes it with its name alone)\n"
                             << QStringList() << 0;
    QTest::newRow("--allow-missing") << "cube.txt" << QByteArray("Azorius Signet\n\nMystery Elf\n")
                                     << QStringList{"--allow-missing"} << 0
                                     << "quillmoor-sets: warning: $:3: card \"Mystery Elf\" is in none of the "
                                        "card-data files; it is taken with its name alone\n"
                                     << QStringList{".A Azorius Signet | 2 | Artifact | {1}, {T}: Add {W}{U}. | ",
                                                    ".A Mystery Elf |  |  |  | "}
                                     << 1;
}

void TestCube::missingDetails()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, list);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QStringList, records);
    QFETCH(int, missing);
    const QString path = write(fileName, list);
    // The fixed --name gives every row the same data file name, whatever the list is called.
    const Run run = runTool(QStringList{"cube", path, "--name", "Test Cube", "--cards",
                                        fixtures() + "/cube/cards-by-name.json"}
                                + options,
                            env_);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err, err.replace("$", path));
    const QString nd = setsFolder() + "/TestCube.nd";
    // A refused run must leave neither a data file nor an entry in the list of installed sets.
    if (records.isEmpty()) {
        QVERIFY(!QFile::exists(nd));
        QCOMPARE(runTool({"list"}, env_).out, QString());
        return;
    }
    // mid(1) drops the cube's mark, which every installed cube starts with and the rows leave out.
    QCOMPARE(recordsOf(nd).mid(1), records);
    // The "; " before the number keeps an expected 0 from matching a 10.
    QVERIFY2(run.out.contains(QStringLiteral("; %1 without card details;").arg(missing)), qPrintable(run.out));
}

// Builds the data file in memory and reads it both ways, then breaks it in three ways: no mark, a
// card with a rarity marker, and no END record.
void TestCube::cubeFileReadsAsASetAndAsACube()
{
    CubeSource cube;
    cube.name = "Small Cube";
    for (const char* name : {"Sol Ring", "Forest", "Fire // Ice"}) {
        CardRecord r;
        r.name = name;
        r.marker = ".";
        r.colour = QString(name).startsWith("F") ? "L" : "A";
        cube.cards.append(r);
    }
    // One count for each card, in the same order: 1 Sol Ring, 2 Forest, 1 Fire // Ice.
    cube.counts = {1, 2, 1};
    const QByteArray bytes = CubeCompiler::dataFile(cube);

    // A set reader finds no pool and a pack of 15 commons it cannot fill: an older program
    // refuses to deal it instead of dealing duplicates.
    const std::optional<SetPools> pools = SetData::parsePools(bytes);
    QVERIFY(pools);
    QCOMPARE(QList<int>({pools->rareCount, pools->uncommonCount, pools->commonCount}), QList<int>({0, 0, 15}));
    QVERIFY(pools->rares.isEmpty() && pools->uncommons.isEmpty() && pools->commons.isEmpty());

    QVERIFY(SetData::isCube(bytes));
    QString problem;
    const std::optional<CubeCards> cards = SetData::parseCube(bytes, &problem);
    QVERIFY2(cards, qPrintable(problem));
    QCOMPARE(cards->packSize, 15);
    // Copies count, 1 + 2 + 1 = 4, while the list compared below has three entries.
    QCOMPARE(cards->size(), 4);
    QStringList listed;
    for (const CubeCard& card : cards->cards)
        listed.append(QStringLiteral("%1 %2").arg(card.count).arg(card.entry));
    QCOMPARE(listed, QStringList({"1 ASol Ring", "2 LForest", "1 LFire // Ice"}));

    // A set is no cube; a cube whose card is in a pool is broken.
    SetSource set;
    // The same card with the marker "-" and no mark in front is an ordinary set. Once the mark is
    // prepended, isCube() accepts the file by that mark, and only parseCube() finds the card that
    // does not belong.
    set.cards = {cube.cards.first()};
    set.cards.first().marker = "-";
    QVERIFY(!SetData::isCube(SetCompiler::dataFile(set)));
    QVERIFY(!SetData::parseCube(SetCompiler::dataFile(set), &problem));
    QCOMPARE(problem, QString("is not a cube"));
    CardRecord mark;
    mark.name = SetData::kCubeMark;
    mark.marker = ".";
    set.cards.prepend(mark);
    QVERIFY(SetData::isCube(SetCompiler::dataFile(set)));
    QVERIFY(!SetData::parseCube(SetCompiler::dataFile(set), &problem));
    QCOMPARE(problem, QString("is broken: the cube holds a card with the rarity marker \"-\""));
    // 2 + 3 + 2 + 1 + 10 = 18 bytes come off the end, which removes the END record. The cards
    // before it are still whole, yet the parser must refuse the file.
    const int endRecord = 2 + 3 + 2 + 1 + 5 * 2;
    QVERIFY(!SetData::parseCube(bytes.left(bytes.size() - endRecord), &problem));
    QCOMPARE(problem, SetData::kNoEnd);
}

void TestCube::ratingsFromDraftLogs()
{
    const QString logs = fixtures() + "/draftlogs";
    const QString file = setsFolder() + "/ratings.txt";
    Run run = runTool({"ratings", logs}, env_);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The 6 picks are the sum of the taken column below: 1 + 0 + 2 + 1 + 2.
    QCOMPARE(run.out, "read 2 draft logs (1 other file passed over): 6 picks of 5 cards; wrote " + file + "\n");
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Ann's log is Latin-1 with CR LF; Bob's, from another program, UTF-8 with LF. Each share is
    // the pack left when taken over the largest pack of that pack number in the same log.
    QCOMPARE(f.readAll(), QByteArray("Quillmoor card ratings 1\r\n"
                                     "# card, seen, taken, average share of the pack left when taken\r\n"
                                     "Bonecrusher Giant\t2\t1\t0.250\r\n"
                                     "J\xF6tun Grunt\t2\t0\t0.000\r\n"
                                     "Lightning Bolt\t3\t2\t0.750\r\n"
                                     "Llanowar Elves\t2\t1\t1.000\r\n"
                                     "Sol Ring\t5\t2\t0.667\r\n"));

    QString problem;
    const std::optional<CardRatings> ratings = CardRatings::load(file, &problem);
    QVERIFY2(ratings, qPrintable(problem));
    QCOMPARE(ratings->size(), 5);
    const std::optional<CardRating> bolt = ratings->of("Lightning Bolt");
    QVERIFY(bolt);
    QCOMPARE(QList<int>({bolt->seen, bolt->taken}), QList<int>({3, 2}));
    QCOMPARE(bolt->takenShare, 0.75);
    QVERIFY(!ratings->of("Ann"));  // the players are no cards

    // One folder that does not exist fails the run, even beside a good one.
    QCOMPARE(runTool({"ratings", logs, dir_->filePath("nowhere")}, env_).exitCode, 1);
    QDir().mkpath(dir_->filePath("empty"));
    run = runTool({"ratings", dir_->filePath("empty")}, env_);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "quillmoor-sets: no draft log under " + dir_->filePath("empty") + "\n");
    // A call without a folder is a usage error with its own code, 2, where a failed run gives 1.
    QCOMPARE(runTool({"ratings"}, env_).exitCode, 2);
}

// Of the six entries, two are kept. The others are dropped for 2 taken of 1 seen, a share above 1,
// a missing field and a count that is no number. The last line is read although no line break ends
// it.
void TestCube::ratingsReaderPassesOverBadLines()
{
    QString problem;
    const std::optional<CardRatings> ratings =
        CardRatings::parse("Quillmoor card ratings 1\n# a comment\nSol Ring\t5\t2\t0.667\n"
                           "Taken More Than Seen\t1\t2\t0.5\nShare Too Big\t2\t1\t1.5\nToo Few\t2\t1\n"
                           "Not A Number\tx\t1\t0.5\n\nLast One\t1\t1\t1.000",
                           &problem);
    QVERIFY(ratings);
    QCOMPARE(ratings->size(), 2);
    QCOMPARE(ratings->of("Last One")->takenShare, 1.0);
    // Without the heading line the whole text is refused, however good its entries are.
    QVERIFY(!CardRatings::parse("Sol Ring\t5\t2\t0.667\n", &problem));
    QCOMPARE(problem, QString("is not a ratings file (its first line is not \"Quillmoor card ratings 1\")"));
}

QTEST_GUILESS_MAIN(TestCube)
#include "tst_cube.moc"
