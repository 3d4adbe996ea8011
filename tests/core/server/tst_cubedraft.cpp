#include "ServerTable.h"
#include "SetFolder.h"

#include "core/cards/CardRatings.h"
#include "core/cards/DraftPacks.h"
#include "core/cards/PackMaker.h"
#include "core/draft/DraftEngine.h"
#include "core/protocol/Wire.h"
#include "core/server/DraftServer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString kCube = QStringLiteral("My Cube");
const QString kCubeStem = QStringLiteral("MyCube");
const QString kMirage = QStringLiteral("Mirage");

DraftSetup setupOf(DraftType type, const QStringList& packs, int packSize = 15)
{
    DraftSetup setup;
    setup.type = type;
    setup.packCount = int(packs.size());
    setup.packSets = packs;
    while (setup.packSets.size() < DraftSetup::kPackChoosers)
        setup.packSets.append(QString());
    setup.cubePackSize = packSize;
    return setup;
}

// A server in a sets folder holding Mirage and a cube, with its draft logs kept aside.
struct Table : ServerTable {
    SetFolder sets;
    QTemporaryDir logs;
    explicit Table(int cubeCards)
    {
        sets.addSet(kMirage);
        sets.addCube(kCubeStem, cubeCards);
        server.logs().setLogFolder(logs.path());
    }
    void seat(int count)
    {
        for (int i = 0; i < count; ++i)
            join(QStringLiteral("P%1").arg(i));
    }
    // Every player leaves: the seats draft on their own to the end.
    void everybodyLeaves()
    {
        for (FakeConnection* c : players)
            c->closeFromPeer();
    }
    // What the seats took in the packs of the given numbers.
    QStringList takenIn(const QList<int>& packNumbers) const
    {
        QStringList taken;
        for (int seat = 0; seat < server.playerCount(); ++seat) {
            for (const DraftRecord::Pick& pick : server.engine()->record().picks(seat)) {
                if (packNumbers.contains(pick.packNumber))
                    taken.append(pick.entry());
            }
        }
        return taken;
    }
};

// Takes the first card of the last pack the player was handed and passes the rest on.
void passOnTheFirstCard(FakeConnection* player)
{
    const QString bytes = player->take();
    const qsizetype at = bytes.lastIndexOf(QLatin1String("BOOS"));
    QVERIFY2(at >= 0, qPrintable(bytes));
    QStringList rest = Wire::packEntries(bytes.mid(at + 4, bytes.indexOf(QLatin1Char('~'), at) - at - 4));
    rest.removeFirst();
    player->deliver(Wire::bpck(Wire::packText(rest)));
}

// "Twice": `others` cards and two copies of Plains, in use as a cube.
struct TwiceCube {
    SetFolder sets;
    ScriptedRandom random;
    PackMaker maker{random, sets.path()};
    DraftPacks packs{maker, random};
    bool written = false;

    explicit TwiceCube(int others)
    {
        QList<SetFixtures::Card> cards = SetFixtures::cubeCards(QStringLiteral("C"), others);
        cards.append({QStringLiteral("Plains"), QStringLiteral("."), QStringLiteral("L")});
        cards.append({QStringLiteral("Plains"), QStringLiteral("."), QStringLiteral("L")});
        written = SetFixtures::write(sets.path(), QStringLiteral("Twice.nd"), SetFixtures::cubeFile(cards));
        if (written)
            packs.addCube(QStringLiteral("Twice"), *SetData::loadCube(QStringLiteral("Twice"), sets.path()));
    }
};

} // namespace

class TestCubeDraft : public QObject {
    Q_OBJECT

private slots:
    void everyCardIsDealtOnce_data();
    void everyCardIsDealtOnce();
    void tooSmallACubeIsRefusedWithTheNumbers_data();
    void tooSmallACubeIsRefusedWithTheNumbers();
    void dealerRunsDryWithoutDealingTwice();
    void aCardHeldTwiceIsDealtTwice();
    void resumedDraftDealsNoCardAgain_data();
    void resumedDraftDealsNoCardAgain();
    void aCopyDealtBeforeIsNotDealtAgain();
    void awaySeatsFollowTheRatingsFile();
};

void TestCubeDraft::everyCardIsDealtOnce_data()
{
    QTest::addColumn<int>("cubeCards");
    QTest::addColumn<bool>("rochester");
    QTest::addColumn<QStringList>("packs");
    QTest::addColumn<int>("packSize");
    QTest::addColumn<QList<int>>("cubePacks");
    const QStringList cube3{kCube, kCube, kCube};
    QTest::newRow("360 cards, Booster: all of them") << 360 << false << cube3 << 15 << QList<int>{1, 2, 3};
    QTest::newRow("360 cards, Rochester: all of them") << 360 << true << cube3 << 15 << QList<int>{1, 2, 3};
    QTest::newRow("400 cards: none twice") << 400 << false << cube3 << 15 << QList<int>{1, 2, 3};
    QTest::newRow("packs of 9") << 216 << false << cube3 << 9 << QList<int>{1, 2, 3};
    QTest::newRow("cube, set, cube") << 240 << false << QStringList{kCube, kMirage, kCube} << 15
                                     << QList<int>{1, 3};
}

void TestCubeDraft::everyCardIsDealtOnce()
{
    QFETCH(int, cubeCards);
    QFETCH(bool, rochester);
    QFETCH(QStringList, packs);
    QFETCH(int, packSize);
    QFETCH(QList<int>, cubePacks);

    Table t(cubeCards);
    t.seat(8);
    QCOMPARE(t.server.startDraft(setupOf(rochester ? DraftType::Rochester : DraftType::Booster, packs, packSize)), DraftServer::StartResult::Started);
    const QString firstPack = t.players.at(0)->take();
    t.everybodyLeaves();
    QCOMPARE(t.server.draftState(), DraftPhase::Over);

    const QStringList fromCube = t.takenIn(cubePacks);
    QCOMPARE(fromCube.size(), 8 * cubePacks.size() * packSize);
    QCOMPARE(QSet<QString>(fromCube.cbegin(), fromCube.cend()).size(), fromCube.size());
    for (const QString& entry : fromCube)
        QVERIFY2(entry.mid(1).startsWith(kCubeStem + QLatin1Char(' ')), qPrintable(entry));

    // A set's pack is its own: its rare, uncommon and common.
    QList<int> setPacks;
    for (int pack = 1; pack <= packs.size(); ++pack) {
        if (!cubePacks.contains(pack))
            setPacks.append(pack);
    }
    const QStringList fromSet = t.takenIn(setPacks);
    QCOMPARE(fromSet.size(), 8 * setPacks.size() * 3);
    for (const QString& entry : fromSet)
        QVERIFY2(entry.mid(1).startsWith(kMirage), qPrintable(entry));

    // The table is told the cube's name like a set's, and the logs name it too.
    QVERIFY2(firstPack.contains(QStringLiteral("PAKS") + packs.join(QLatin1Char('|'))), qPrintable(firstPack));
    QVERIFY(firstPack.contains(QStringLiteral("MESGDraft is ") + packs.join(QStringLiteral(" - ")) + QLatin1Char('~')));
    QTRY_COMPARE(QDir(t.logs.path()).entryList(QDir::Files).size(), 8);
}

void TestCubeDraft::tooSmallACubeIsRefusedWithTheNumbers_data()
{
    QTest::addColumn<int>("cubeCards");
    QTest::addColumn<int>("players");
    QTest::addColumn<QStringList>("packs");
    QTest::addColumn<int>("packSize");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("one short") << 359 << 8 << QStringList{kCube, kCube, kCube} << 15
                               << "Pack 1: My Cube has 359 cards; 8 players × 3 packs × 15 need 360";
    QTest::newRow("the packs of a cube are counted together")
        << 200 << 8 << QStringList{kMirage, kCube, kMirage, kCube} << 15
        << "Pack 2: My Cube has 200 cards; 8 players × 2 packs × 15 need 240";
    QTest::newRow("one player, one pack") << 10 << 1 << QStringList{kCube, kMirage, kMirage} << 15
                                          << "Pack 1: My Cube has 10 cards; 1 player × 1 pack × 15 need 15";
    QTest::newRow("a pack size no cube deals") << 360 << 2 << QStringList{kCube, kCube, kCube} << 16
                                               << "Pack 1: My Cube — a cube's packs hold 9 to 15 cards, not 16";
}

void TestCubeDraft::tooSmallACubeIsRefusedWithTheNumbers()
{
    QFETCH(int, cubeCards);
    QFETCH(int, players);
    QFETCH(QStringList, packs);
    QFETCH(int, packSize);
    QFETCH(QString, refusal);

    Table t(cubeCards);
    t.seat(players);
    QCOMPARE(t.server.startDraft(setupOf(DraftType::Booster, packs, packSize)),
             DraftServer::StartResult::UnusableSets);
    QCOMPARE(t.server.startRefusal(), refusal);
    QCOMPARE(t.server.draftState(), DraftPhase::NotStarted);
    QCOMPARE(t.players.at(0)->take(), QString());
}

// Once the whole cube is out, a further pack is no pack, rather than a card dealt again.
void TestCubeDraft::dealerRunsDryWithoutDealingTwice()
{
    SetFolder sets;
    sets.addCube(kCubeStem, 30);
    ScriptedRandom random;
    PackMaker maker(random, sets.path());
    DraftPacks packs(maker, random);
    packs.addCube(kCube, *SetData::loadCube(kCube, sets.path()));
    QStringList dealt = *packs.randomPack(kCube);
    dealt += packs.realPack(kCube).pack.value();
    QCOMPARE(dealt.size(), 30);
    QCOMPARE(QSet<QString>(dealt.cbegin(), dealt.cend()).size(), 30);
    QCOMPARE(packs.randomPack(kCube), std::nullopt);
    QVERIFY(!packs.realPack(kCube).fellBack);
    QVERIFY(!packs.bringsSnow(kCube));

    // A fresh cube for a new draft holds every card again.
    packs.addCube(kCube, *SetData::loadCube(kCube, sets.path()));
    QVERIFY(packs.randomPack(kCube));
}

void TestCubeDraft::aCardHeldTwiceIsDealtTwice()
{
    TwiceCube twice(28);
    QVERIFY(twice.written);
    DraftPacks& packs = twice.packs;
    const QStringList first = *packs.randomPack(QStringLiteral("Twice"));
    const QStringList second = *packs.randomPack(QStringLiteral("Twice"));
    // Two copies share a pack only when nothing else is left: here each pack has one.
    QCOMPARE(first.count(QStringLiteral("LPlains")) + second.count(QStringLiteral("LPlains")), 2);
    QVERIFY(first.count(QStringLiteral("LPlains")) <= 1 && second.count(QStringLiteral("LPlains")) <= 1);
}

void TestCubeDraft::resumedDraftDealsNoCardAgain_data()
{
    // How many of the cube's cards its file still holds at the resume; new ones take the place
    // of the rest, as when the host edits the cube between the kill and the resume.
    QTest::addColumn<int>("kept");
    QTest::newRow("the same cube") << 90;
    QTest::newRow("half its cards new") << 45;
    QTest::newRow("a cube of other cards") << 0;
}

// A host killed in the second pack of a cube draft, resumed: the packs it dealt stand as the
// journal holds them, and the last pack is dealt from what is left of the cube. A card dealt
// before that the file no longer holds takes nothing out of it.
void TestCubeDraft::resumedDraftDealsNoCardAgain()
{
    QFETCH(int, kept);
    // Exactly the 2 × 3 × 15 cards the draft needs: the last pack takes all that is left.
    SetFolder sets;
    sets.addCube(kCubeStem, 90);
    QTemporaryDir logs;
    auto first = std::make_unique<ServerTable>();
    first->server.logs().setLogFolder(logs.path());
    first->seatRows({0, 1});
    QCOMPARE(first->server.startDraft(setupOf(DraftType::Booster, {kCube, kCube, kCube})),
             DraftServer::StartResult::Started);
    first->players.at(0)->closeFromPeer();  // its seat drafts on its own
    for (int pick = 0; pick < 17; ++pick)
        passOnTheFirstCard(first->players.at(1));
    const QString journal = first->server.journalPath();
    first.reset();  // the host is gone at pack 2, pick 3

    const QList<SetFixtures::Card> cube =
        SetFixtures::cubeCards(kCubeStem + QLatin1Char(' '), kept) + SetFixtures::cubeCards(QStringLiteral("Other "), 90 - kept);
    QVERIFY(SetFixtures::write(sets.path(), kCubeStem + QStringLiteral(".nd"), SetFixtures::cubeFile(cube)));
    ServerTable t;
    t.server.logs().setLogFolder(logs.path());
    QCOMPARE(t.server.resumeDraft(journal), QString());
    t.server.goOn();
    QCOMPARE(t.server.draftState(), DraftPhase::Over);

    QStringList taken;
    QStringList lastPack;
    for (int seat = 0; seat < 2; ++seat) {
        for (const DraftRecord::Pick& pick : t.server.engine()->record().picks(seat)) {
            taken.append(pick.entry());
            if (pick.packNumber == 3)
                lastPack.append(pick.entry().mid(1));
        }
    }
    QCOMPARE(taken.size(), 90);
    QCOMPARE(QSet<QString>(taken.cbegin(), taken.cend()).size(), 90);
    QSet<QString> inCube;
    for (const SetFixtures::Card& card : cube)
        inCube.insert(card.name);
    for (const QString& card : lastPack)
        QVERIFY2(inCube.contains(card), qPrintable(card));
}

// Only the copies dealt before go: a card the cube holds twice, dealt once, is dealt once more.
void TestCubeDraft::aCopyDealtBeforeIsNotDealtAgain()
{
    TwiceCube twice(13);
    QVERIFY(twice.written);
    DraftPacks& packs = twice.packs;
    packs.setCubePackSize(13);
    packs.dealtBefore(QStringLiteral("Twice"),
                      {QStringLiteral("WC001"), QStringLiteral("LPlains"), QStringLiteral("WNot in the cube")});
    const std::optional<QStringList> rest = packs.randomPack(QStringLiteral("Twice"));
    QVERIFY(rest);
    QCOMPARE(rest->size(), 13);
    QVERIFY(!rest->contains(QStringLiteral("WC001")));
    QCOMPARE(rest->count(QStringLiteral("LPlains")), 1);
    QCOMPARE(packs.randomPack(QStringLiteral("Twice")), std::nullopt);
}

// A seat whose player is gone takes the card the table's logs rate best, not the rare; a
// rating seen too few times counts for nothing.
void TestCubeDraft::awaySeatsFollowTheRatingsFile()
{
    Table t(30);
    CardRatings ratings;
    for (int i = 1; i <= 3; ++i) {
        ratings.set(QStringLiteral("Mirage C0%1").arg(i), CardRating{8, 6, 0.9});
        ratings.set(QStringLiteral("Mirage U0%1").arg(i), CardRating{PickChoice::kMinSightings - 1, 3, 1.0});
    }
    QFile file(QDir(t.sets.path()).filePath(CardRatings::kFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ratings.file());
    file.close();

    t.seat(2);
    QCOMPARE(t.server.startDraft(setupOf(DraftType::Booster, {kMirage, kMirage, kMirage})),
             DraftServer::StartResult::Started);
    t.everybodyLeaves();
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    for (int seat = 0; seat < 2; ++seat) {
        const DraftRecord::Pick first = t.server.engine()->record().picks(seat).value(0);
        QCOMPARE(first.pack.size(), 3);
        QVERIFY2(first.entry().startsWith(QLatin1String("GMirage C0")), qPrintable(first.pack.join(QLatin1Char('|'))));
    }
}

QTEST_GUILESS_MAIN(TestCubeDraft)
#include "tst_cubedraft.moc"
