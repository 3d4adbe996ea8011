/*
 * Checks how SetData turns a set name into a file name and reads the rarity pools from that file,
 * and how CardLookup searches several such files for one card. The set files come from SetFixtures
 * and go into a temporary folder that is renewed for each test. Loading is judged by the pools or
 * by the problem text. Lookup is judged by the exact sequence of label writes: recordWrites
 * captures it, and notInFile and shows supply the blocks from which most expected sequences are
 * put together.
 */
#include "SetFixtures.h"
#include "core/cards/CardLookup.h"
#include "core/cards/SetData.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using SetFixtures::Card;

namespace {

const QString kRare = QStringLiteral("+");
const QString kUncommon = QStringLiteral("=");
const QString kCommon = QStringLiteral("-");
// The dot marks a card that is read but joins none of the three pools; a lookup still finds it and
// shows a blank rarity.
const QString kNone = QStringLiteral(".");

// Every label write of one lookup, as "Label=text".
QStringList recordWrites(CardLookup& lookup, const QString& card, const QStringList& sets,
                         CardLookup::Outcome* outcome = nullptr)
{
    QStringList writes;
    // The handler is called directly while lookup() runs, so the list keeps the order in which the
    // labels were written. valueToKey supplies the enumerator's name, the part before the equals
    // sign.
    const auto c = QObject::connect(&lookup, &CardLookup::labelWritten, [&](CardLookup::Label label, const QString& text) {
        writes.append(QString::fromLatin1(QMetaEnum::fromType<CardLookup::Label>().valueToKey(int(label)))
                      + QLatin1Char('=') + text);
    });
    const CardLookup::Result result = lookup.lookup(card, sets);
    // The handler holds a reference to the local list, and tests use one CardLookup for several
    // calls. Left connected, it would write to a list that no longer exists.
    QObject::disconnect(c);
    if (outcome)
        *outcome = result.outcome;
    return writes;
}

// The writes that show a scanned file's END record: the card is not in that file.
QStringList notInFile(const QString& card)
{
    // The name comes first, then five labels are blanked so that nothing of an earlier card stays
    // visible, and last the message replaces the blank Text.
    return {QStringLiteral("Name=") + card, QStringLiteral("Text="),   QStringLiteral("Type="),
            QStringLiteral("Cost="),        QStringLiteral("PowerToughness="), QStringLiteral("Rarity="),
            QStringLiteral("Text=Card not found")};
}

// The same six labels in the same order as the start of notInFile, but with the card's values and
// no closing message. The rarity is passed as a word because the card itself holds only the
// marker.
QStringList shows(const QString& card, const Card& c, const QString& rarity)
{
    return {QStringLiteral("Name=") + card, QStringLiteral("Text=") + c.text, QStringLiteral("Type=") + c.type,
            QStringLiteral("Cost=") + c.cost, QStringLiteral("PowerToughness=") + c.pt,
            QStringLiteral("Rarity=") + rarity};
}

} // namespace

// The slots up to readsAfreshEveryTime are about SetData, and those from
// lookupFindsCardInSecondSet on are about CardLookup, which takes its folder in the constructor.
class TestSetData : public QObject {
    Q_OBJECT
private slots:
    void init();

    void fileStem_data();
    void fileStem();
    void namesThatAreNoPlainFile_data();
    void namesThatAreNoPlainFile();
    void neverOpensAFileOutsideTheFolder();

    void loadsCountsAndPoolsInFileOrder();
    void onlyEndRecordGivesEmptyPools();
    void malformedFiles_data();
    void malformedFiles();
    void setsAreLookedForHereThenInTheUsersFolder();
    void neverPackedCardsMayHoldAnything();
    void installedSetsKeepTheInstallersOrder_data();
    void installedSetsKeepTheInstallersOrder();
    void poolOf256IsTheLimit();
    void readsAfreshEveryTime();

    void lookupFindsCardInSecondSet();
    void lookupOfCardInNoneOfSixSets();
    void lookupReportsBrokenFileAndGoesOn_data();
    void lookupReportsBrokenFileAndGoesOn();
    void lookupScansARunOfEqualNamesOnce();
    void lookupScansSeparatedRepeatsAgain();
    void lookupShowsRarityAndNeverPackedCards();
    void lookupStopsAtMissingFirstSet();

private:
    // The stem becomes the file name as it stands, without going through SetData::fileStem, so a
    // test passes the shortened form itself: IceAge for the set "Ice Age".
    void writeSet(const QString& stem, const QByteArray& bytes)
    {
        QVERIFY(SetFixtures::write(dir_->path(), stem + QStringLiteral(".nd"), bytes));
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs before each test and each data row. Assigning the new folder destroys the old one with its
// files, so a set written by one row cannot satisfy the next.
void TestSetData::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Spaces are removed first and the rest is then cut to eight characters: " Fifth  Dawn Rising"
// becomes FifthDawnRising and then FifthDaw. Cutting first would keep fewer letters. Case is left
// as it is.
void TestSetData::fileStem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::newRow("ninth letter cut") << "Alliances" << "Alliance";
    QTest::newRow("space removed") << "Ice Age" << "IceAge";
    QTest::newRow("short") << "Mir" << "Mir";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("spaces before the cut") << " Fifth  Dawn Rising" << "FifthDaw";
    QTest::newRow("case kept") << "saltGLASS" << "saltGLAS";
}

void TestSetData::fileStem()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QCOMPARE(SetData::fileStem(name), stem);
    // An empty stem names no file, so there is no path to compare; the empty path it gives is
    // checked in namesThatAreNoPlainFile.
    if (!stem.isEmpty())
        QCOMPARE(SetData::filePath(name, SetData::kDataExtension, dir_->path()), dir_->filePath(stem + ".nd"));
}

// Each of these names has at most eight characters, so the cut takes nothing away and the refusal
// has to come from the check of the name itself.
void TestSetData::namesThatAreNoPlainFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent path") << "../../x";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot dot inside") << "x..y";
    QTest::newRow("absolute") << "/etc/pw";
    QTest::newRow("empty") << "";
    QTest::newRow("only spaces") << "   ";
}

void TestSetData::namesThatAreNoPlainFile()
{
    QFETCH(QString, name);
    // An empty path stands for a name that was refused. Loading the pools and reading the raw file
    // must refuse the same names, since both take a set name.
    QCOMPARE(SetData::filePath(name, SetData::kDataExtension, dir_->path()), QString());
    QVERIFY(!SetData::loadPools(name, dir_->path()));
    QVERIFY(!SetData::readFile(name, dir_->path()));
}

void TestSetData::neverOpensAFileOutsideTheFolder()
{
    // A valid set file one level up, and a name from the network that points at it.
    const QByteArray valid = SetFixtures::dataFile(1, 0, 0, {{"Lure", kRare, "G"}});
    writeSet(QStringLiteral("x"), valid);
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("work")));
    const QString work = dir_->filePath(QStringLiteral("work"));
    // Loading x from its own folder first shows that the file is good, so the refusal on the next
    // line can only be due to the name.
    QVERIFY(SetData::loadPools(QStringLiteral("x"), dir_->path()));
    QVERIFY(!SetData::loadPools(QStringLiteral("../x"), work));

    // The cut to 8 characters comes first: what is left is a plain name.
    writeSet(QStringLiteral("abcdefgh"), valid);
    QVERIFY(SetData::loadPools(QStringLiteral("abcdefgh/../x"), dir_->path()));
}

// The records are mixed on purpose: each pool must collect its own cards in file order, with the
// colour letter put before the name. Basic Tundra has the dot marker and appears in no pool.
void TestSetData::loadsCountsAndPoolsInFileOrder()
{
    writeSet(QStringLiteral("IceAge"), SetFixtures::dataFile(1, 3, 11, {
                                                             {"Frost Wolf", kCommon, "G"},
                                                             {"Polar Crown", kRare, "A"},
                                                             {"Shore Ward", kUncommon, "W"},
                                                             {"Basic Tundra", kNone, "L"},
                                                             {"Ice Shard", kCommon, "U"},
                                                             {"Twin Glaciers", kRare, "M"},
                                                         }));
    const std::optional<SetPools> pools = SetData::loadPools(QStringLiteral("Ice Age"), dir_->path());
    QVERIFY(pools);
    QCOMPARE(pools->rareCount, 1);
    QCOMPARE(pools->uncommonCount, 3);
    // The counts are passed on as the file gives them, even though only two commons are there for
    // a count of 11. Whether the pools can fill a pack is for PackMaker to decide.
    QCOMPARE(pools->commonCount, 11);
    QCOMPARE(pools->rares, QStringList({"APolar Crown", "MTwin Glaciers"}));
    QCOMPARE(pools->uncommons, QStringList({"WShore Ward"}));
    QCOMPARE(pools->commons, QStringList({"GFrost Wolf", "UIce Shard"}));
}

// A card list with nothing but its END is a valid file, so the result is a set with empty pools
// and not a failure.
void TestSetData::onlyEndRecordGivesEmptyPools()
{
    writeSet(QStringLiteral("Empty"), SetFixtures::dataFile(-1, 0, 2, {}));
    const std::optional<SetPools> pools = SetData::loadPools(QStringLiteral("Empty"), dir_->path());
    QVERIFY(pools);
    QCOMPARE(pools->rareCount, -1);  // counts are signed
    QCOMPARE(pools->commonCount, 2);
    QVERIFY(pools->rares.isEmpty() && pools->uncommons.isEmpty() && pools->commons.isEmpty());
}

// Each row pairs a file with the exact text reported for it. Marker problems quote the marker, and
// name problems quote the card through the %1 in unsafe, with a control character shown as a
// question mark.
void TestSetData::malformedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QList<Card> good = {{"Frost Wolf", kCommon, "G"}, {"Polar Crown", kRare, "A"}};
    const QByteArray whole = SetFixtures::dataFile(1, 0, 1, good);
    const QString noEnd = QStringLiteral("is broken: its card list has no END");
    const QString unsafe = QStringLiteral("is broken: the card \"%1\" has a control character, \"|\" or \"~\" in its name");
    QTest::newRow("asterisk marker") << SetFixtures::dataFile(1, 0, 1, {{"Odd", "*", "G"}})
                                     << "is broken: a card has the rarity marker \"*\"";
    QTest::newRow("letter marker") << SetFixtures::dataFile(1, 0, 1, {{"Odd", "R", "G"}})
                                   << "is broken: a card has the rarity marker \"R\"";
    QTest::newRow("empty marker") << SetFixtures::dataFile(1, 0, 1, {{"Odd", "", "G"}})
                                  << "is broken: a card has the rarity marker \"\"";
    QTest::newRow("two-character marker") << SetFixtures::dataFile(1, 0, 1, {{"Odd", "++", "G"}})
                                          << "is broken: a card has the rarity marker \"++\"";
    QTest::newRow("no END") << SetFixtures::dataFile(1, 0, 1, good, false) << noEnd;
    // A file that stops inside a record or even inside the header gets the same message as one
    // that merely lacks its END. Only a file of zero bytes is reported as empty.
    QTest::newRow("cut inside a record") << whole.left(whole.size() - 20) << noEnd;
    QTest::newRow("cut inside the header") << whole.left(4) << noEnd;
    QTest::newRow("empty file") << QByteArray() << "is empty";
    // Only END in capitals closes the list. In lower case it is read as a card, and the file then
    // runs out without an end.
    QTest::newRow("end spelled in lower case") << SetFixtures::dataFile(1, 0, 1, {{"end", kNone, ""}}, false) << noEnd;
    // Clients delete CR and LF on receipt: such a card could never be passed back.
    QTest::newRow("a CR in a name") << SetFixtures::dataFile(0, 0, 1, {{"Frost\rWolf", kCommon, "G"}})
                                    << unsafe.arg("Frost?Wolf");
    QTest::newRow("an LF in a name") << SetFixtures::dataFile(0, 0, 1, {{"Frost\nWolf", kUncommon, "G"}})
                                     << unsafe.arg("Frost?Wolf");
    // The colour letter travels in front of the name, so it is checked along with it. The message
    // quotes the name alone, which is why it shows nothing unusual here.
    QTest::newRow("a control character as the colour")
        << SetFixtures::dataFile(0, 0, 1, {{"Frost Wolf", kRare, "\x01"}}) << unsafe.arg("Frost Wolf");
    QTest::newRow("a bar in a name") << SetFixtures::dataFile(0, 0, 1, {{"Frost|Wolf", kCommon, "G"}})
                                     << unsafe.arg("Frost|Wolf");
}

void TestSetData::malformedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    writeSet(QStringLiteral("Broken"), bytes);
    QString said;
    QVERIFY(!SetData::loadPools(QStringLiteral("Broken"), dir_->path(), &said));
    QCOMPARE(said, problem);
    QVERIFY(!SetData::loadPools(QStringLiteral("Missing"), dir_->path(), &said));
    // With a folder given, the message names no place. The same variable is reused, so this also
    // shows that the earlier text was replaced.
    QCOMPARE(said, QStringLiteral("cannot be read"));
}

// A set the installer put in the player's own folder drafts from any working folder; a copy
// in the working folder comes first, and a set in neither names both folders.
void TestSetData::setsAreLookedForHereThenInTheUsersFolder()
{
    QTemporaryDir data;
    QTemporaryDir here;
    // The old values are taken before anything is changed, because the environment and the working
    // folder belong to the whole process and later tests would inherit them.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QString oldDir = QDir::currentPath();
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QVERIFY(QDir::setCurrent(here.path()));
    // The guard also runs when a QVERIFY below returns early. It is declared after the two
    // temporary folders and so runs before they are removed, which means the process has left the
    // working folder by the time it is deleted.
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(oldDir);
        if (oldData.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    });
    // The user's sets are expected in Quillmoor/sets below the data home that was set above.
    const QString user = data.filePath(QStringLiteral("Quillmoor/sets"));
    QVERIFY(QDir().mkpath(user));
    QVERIFY(SetFixtures::write(user, QStringLiteral("Roamer.nd"), SetFixtures::dataFile(0, 0, 1, {{"Far Wolf", kCommon, "G"}})));

    // Without a folder argument both places are searched. So far only the user's folder has the
    // set, so Far Wolf must come from there; the copy written next into the working folder then
    // takes its place on the following call.
    std::optional<SetPools> pools = SetData::loadPools(QStringLiteral("Roamer"));
    QVERIFY(pools);
    QCOMPARE(pools->commons, QStringList{"GFar Wolf"});
    QVERIFY(SetFixtures::write(here.path(), QStringLiteral("Roamer.nd"),
                               SetFixtures::dataFile(0, 0, 1, {{"Near Wolf", kCommon, "G"}})));
    pools = SetData::loadPools(QStringLiteral("Roamer"));
    QVERIFY(pools);
    QCOMPARE(pools->commons, QStringList{"GNear Wolf"});

    QString said;
    QVERIFY(!SetData::loadPools(QStringLiteral("Missing"), QString(), &said));
    // The folders are named in the order in which they are searched. currentPath() is used instead
    // of here.path() because the two can differ in spelling when the temporary folder is reached
    // through a symbolic link.
    QCOMPARE(said, QStringLiteral("cannot be read (looked in %1 and %2)")
                       .arg(QDir::toNativeSeparators(QDir::currentPath()), QDir::toNativeSeparators(user)));
}

void TestSetData::neverPackedCardsMayHoldAnything()
{
    // A card that never goes into a pack never travels: only the card window shows it.
    writeSet(QStringLiteral("Odd"), SetFixtures::dataFile(0, 0, 1, {{"Frost Wolf", kCommon, "G"}, {"Line\nBreak", kNone, "L"}}));
    const std::optional<SetPools> pools = SetData::loadPools(QStringLiteral("Odd"), dir_->path());
    QVERIFY(pools);
    QCOMPARE(pools->commons, QStringList{"GFrost Wolf"});
}

// Runs of digits in the keys compare as numbers and the rest character by character, so 2 comes
// before 10 and Set9 before Set10, although the store lists them the other way round.
void TestSetData::installedSetsKeepTheInstallersOrder_data()
{
    QTest::addColumn<QStringList>("keys");  // as the store lists them: sorted by character
    QTest::addColumn<QStringList>("order");
    QTest::newRow("numbers") << QStringList{"1", "10", "2"} << QStringList{"1", "2", "10"};
    QTest::newRow("the installer's keys") << QStringList{"Set0001", "Set0002", "Set0010"}
                                          << QStringList{"Set0001", "Set0002", "Set0010"};
    QTest::newRow("numbers after a word") << QStringList{"Set1", "Set10", "Set9"} << QStringList{"Set1", "Set9", "Set10"};
    // 007 and 7 are the same number and stay in the store's order, and both come before 08, which
    // counts as 8.
    QTest::newRow("leading zeros") << QStringList{"007", "08", "7"} << QStringList{"007", "7", "08"};
    QTest::newRow("digits before letters") << QStringList{"10", "A", "B2", "B10"} << QStringList{"10", "A", "B2", "B10"};
    // Capitals come before small letters by character code, so B stays ahead of a.
    QTest::newRow("case as the store has it") << QStringList{"B", "a"} << QStringList{"B", "a"};
}

void TestSetData::installedSetsKeepTheInstallersOrder()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, order);
    // Each value differs from its key, so the comparison also shows that the set names are
    // returned and not the keys they are sorted by.
    QList<QPair<QString, QString>> section;
    for (const QString& key : keys)
        section.append({key, QStringLiteral("set ") + key});
    QStringList expected;
    for (const QString& key : order)
        expected.append(QStringLiteral("set ") + key);
    QCOMPARE(SetData::installedSets(section), expected);
}

// The limit is inclusive: 256 rares load, and one more makes the whole set fail instead of being
// cut back to 256.
void TestSetData::poolOf256IsTheLimit()
{
    writeSet(QStringLiteral("Full"), SetFixtures::dataFile(1, 0, 0, SetFixtures::pool("R", 256, kRare, "R")));
    const std::optional<SetPools> full = SetData::loadPools(QStringLiteral("Full"), dir_->path());
    QVERIFY(full);
    QCOMPARE(full->rares.size(), 256);

    writeSet(QStringLiteral("Over"), SetFixtures::dataFile(1, 0, 0, SetFixtures::pool("R", 257, kRare, "R")));
    QVERIFY(!SetData::loadPools(QStringLiteral("Over"), dir_->path()));
}

// SetData keeps nothing between calls. The two card names are equally long, so a cache that looked
// only at the file size would return the old card here. Keeping sets in memory is left to
// PackMaker::load.
void TestSetData::readsAfreshEveryTime()
{
    writeSet(QStringLiteral("Live"), SetFixtures::dataFile(0, 0, 1, {{"Old Card", kCommon, "B"}}));
    QCOMPARE(SetData::loadPools(QStringLiteral("Live"), dir_->path())->commons, QStringList({"BOld Card"}));
    writeSet(QStringLiteral("Live"), SetFixtures::dataFile(0, 0, 1, {{"New Card", kCommon, "R"}}));
    QCOMPARE(SetData::loadPools(QStringLiteral("Live"), dir_->path())->commons, QStringList({"RNew Card"}));
}

// The search goes through the sets in order and stops at the card. The first file leaves its
// complete "not found" block behind, the second then overwrites it, and the unused positions after
// it add no writes.
void TestSetData::lookupFindsCardInSecondSet()
{
    const Card wolf{"Frost Wolf", kRare, "G", "2G", "Creature - Wolf", "Hunts in packs.", "2/2"};
    writeSet(QStringLiteral("First"), SetFixtures::dataFile(1, 3, 11, {{"Ice Shard", kCommon, "U"}}));
    writeSet(QStringLiteral("Second"), SetFixtures::dataFile(1, 3, 11, {{"Polar Crown", kRare, "A"}, wolf}));
    CardLookup lookup(dir_->path());
    CardLookup::Outcome outcome;
    const QStringList writes = recordWrites(lookup, wolf.name, {"First", "Second", "", "", "", ""}, &outcome);
    QCOMPARE(writes, QStringList{"Name=Scanning..."} + notInFile(wolf.name) + shows(wolf.name, wolf, "Rare"));
    QCOMPARE(outcome, CardLookup::Outcome::Found);
}

// Each of the six files writes its own block, so with the opening "Scanning..." there are 1 + 6 *
// 7 = 43 writes. No position is unused, so no closing message follows the last block.
void TestSetData::lookupOfCardInNoneOfSixSets()
{
    QStringList sets;
    for (int i = 1; i <= 6; ++i) {
        sets.append(QStringLiteral("Set%1").arg(i));
        writeSet(sets.last(), SetFixtures::dataFile(1, 3, 11, {{"Card of Set", kCommon, "W"}}));
    }
    CardLookup lookup(dir_->path());
    CardLookup::Outcome outcome;
    const QStringList writes = recordWrites(lookup, QStringLiteral("Nowhere"), sets, &outcome);
    QStringList expected{"Name=Scanning..."};
    for (int i = 0; i < 6; ++i)
        expected += notInFile(QStringLiteral("Nowhere"));
    QCOMPARE(writes, expected);
    QCOMPARE(outcome, CardLookup::Outcome::NotFound);
}

// A broken file writes its error into the name label and the search moves on to the next set. The
// last row differs because its END record is recognised in spite of the marker, so the message
// about the missing card is written as well.
void TestSetData::lookupReportsBrokenFileAndGoesOn_data()
{
    QTest::addColumn<QByteArray>("broken");
    QTest::addColumn<QStringList>("afterError");  // what the broken file writes after the error
    QTest::newRow("asterisk marker") << SetFixtures::dataFile(1, 0, 0, {{"Ice Shard", kCommon, "U"}, {"Odd", "*", "U"}})
                                     << QStringList();
    QTest::newRow("no END") << SetFixtures::dataFile(1, 0, 0, {{"Ice Shard", kCommon, "U"}}, false) << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
    // The file ends without the card all the same.
    QTest::newRow("END with a bad marker")
        << SetFixtures::dataFile(1, 0, 0, {{"Ice Shard", kCommon, "U"}, {"END", "*", ""}}, false)
        << QStringList{"Text=Card not found"};
}

void TestSetData::lookupReportsBrokenFileAndGoesOn()
{
    QFETCH(QByteArray, broken);
    QFETCH(QStringList, afterError);
    const Card wolf{"Frost Wolf", kUncommon, "G", "1G", "Creature - Wolf", "", ""};
    // The same two files serve three orders: the broken one before the card's set, the broken one
    // after a good set, and the broken one in all six positions.
    writeSet(QStringLiteral("Broken"), broken);
    writeSet(QStringLiteral("Good"), SetFixtures::dataFile(1, 3, 11, {wolf}));
    CardLookup lookup(dir_->path());
    CardLookup::Outcome outcome;
    QCOMPARE(recordWrites(lookup, wolf.name, {"Broken", "Good", "", "", "", ""}, &outcome),
             QStringList({"Name=Scanning...", "Name=Error in datafile"}) + afterError + shows(wolf.name, wolf, "Uncommon"));
    QCOMPARE(outcome, CardLookup::Outcome::Found);

    // A card in neither: the error stays in the name label, the unused positions end it.
    QCOMPARE(recordWrites(lookup, QStringLiteral("Other"), {"Good", "Broken", "", "", "", ""}),
             QStringList{"Name=Scanning..."} + notInFile("Other") + QStringList{"Name=Error in datafile"} + afterError
                 + QStringList{"Text=Card not found"});
    // Six equal names form one run, so the file is scanned once and a single error is written.
    // With no unused position left, nothing follows it, and the outcome is Malformed instead of
    // NotFound.
    QCOMPARE(recordWrites(lookup, QStringLiteral("Other"), {"Broken", "Broken", "Broken", "Broken", "Broken", "Broken"},
                          &outcome),
             QStringList({"Name=Scanning...", "Name=Error in datafile"}) + afterError);
    QCOMPARE(outcome, CardLookup::Outcome::Malformed);
}

// A name equal to the one just before it is skipped. The three unused positions are a run of equal
// names as well, so they add the closing message only once.
void TestSetData::lookupScansARunOfEqualNamesOnce()
{
    writeSet(QStringLiteral("A"), SetFixtures::dataFile(1, 3, 11, {{"In A", kCommon, "U"}}));
    writeSet(QStringLiteral("B"), SetFixtures::dataFile(1, 3, 11, {{"In B", kCommon, "U"}}));
    CardLookup lookup(dir_->path());
    // A once, then B, then the unused positions: nothing to open, and the lookup ends.
    QCOMPARE(recordWrites(lookup, QStringLiteral("Elsewhere"), {"A", "A", "B", "", "", ""}),
             QStringList{"Name=Scanning..."} + notInFile("Elsewhere") + notInFile("Elsewhere")
                 + QStringList{"Text=Card not found"});
}

// Only neighbours are compared, so in A, B, A, B, A, B no name is skipped and two files give six
// blocks. Both hold nothing but their END, which is enough for a "not found" block.
void TestSetData::lookupScansSeparatedRepeatsAgain()
{
    writeSet(QStringLiteral("A"), SetFixtures::dataFile(1, 3, 11, {}));
    writeSet(QStringLiteral("B"), SetFixtures::dataFile(1, 3, 11, {}));
    CardLookup lookup(dir_->path());
    QStringList expected{"Name=Scanning..."};
    for (int i = 0; i < 6; ++i)
        expected += notInFile("Elsewhere");
    QCOMPARE(recordWrites(lookup, QStringLiteral("Elsewhere"), {"A", "B", "A", "B", "A", "B"}), expected);
}

// Rarity is the last label written for a card that is found, so last() picks it out. The three
// cards cover two of the rarity words and the dot marker, for which the label stays blank.
void TestSetData::lookupShowsRarityAndNeverPackedCards()
{
    const Card rare{"Polar Crown", kRare, "A", "4", "Artifact", "Crowns the cold.", ""};
    const Card common{"Ice Shard", kCommon, "U", "U", "Instant", "Chills.", ""};
    const Card promo{"Old Tundra", kNone, "L", "", "Land", "Taps for cold.", ""};
    writeSet(QStringLiteral("Cold"), SetFixtures::dataFile(1, 0, 1, {rare, common, promo}));
    CardLookup lookup(dir_->path());
    const QStringList sets{"Cold", "", "", "", "", ""};
    QCOMPARE(recordWrites(lookup, rare.name, sets).last(), QStringLiteral("Rarity=Rare"));
    QCOMPARE(recordWrites(lookup, common.name, sets).last(), QStringLiteral("Rarity=Common"));
    CardLookup::Outcome outcome;
    // A card outside the pools still counts as found, and its other labels are filled as usual.
    // The full sequence is compared here because a blank rarity alone could also come from a "not
    // found" block.
    QCOMPARE(recordWrites(lookup, promo.name, sets, &outcome), QStringList{"Name=Scanning..."} + shows(promo.name, promo, ""));
    QCOMPARE(outcome, CardLookup::Outcome::Found);
}

// Unlike a broken file, a first set that cannot be opened ends the search: Good holds the card but
// is not reached. The labels are blanked as for a card missing from a file, whereas an unused
// position after scanned sets writes only the closing message.
void TestSetData::lookupStopsAtMissingFirstSet()
{
    writeSet(QStringLiteral("Good"), SetFixtures::dataFile(1, 3, 11, {{"Frost Wolf", kCommon, "G"}}));
    CardLookup lookup(dir_->path());
    CardLookup::Outcome outcome;
    // Nothing left from an earlier card: the window shows the name and "Card not found".
    QCOMPARE(recordWrites(lookup, "Frost Wolf", {"../Good", "Good", "", "", "", ""}, &outcome),
             QStringList{"Name=Scanning..."} + notInFile("Frost Wolf"));
    QCOMPARE(outcome, CardLookup::Outcome::NotFound);
    // An empty list of sets gives the same writes as a first set that cannot be opened, so callers
    // may pass no sets at all.
    QCOMPARE(recordWrites(lookup, "Frost Wolf", {}), QStringList{"Name=Scanning..."} + notInFile("Frost Wolf"));
}

// A QCoreApplication is enough here, since label writes are observed as signals and no window is
// created.
QTEST_GUILESS_MAIN(TestSetData)
#include "tst_setdata.moc"
