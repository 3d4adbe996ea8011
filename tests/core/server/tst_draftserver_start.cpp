#include "ServerTable.h"
#include "SetFolder.h"

#include "core/protocol/Wire.h"
#include "core/server/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "core/shell/Settings.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kMirage = QStringLiteral("Mirage");
const QString kDraftInProgress = QStringLiteral("STATDraft in progress~");
const QString kMirageAnnouncements =
    QStringLiteral("PAKSMirage|Mirage|Mirage||||~MESGDraft is Mirage - Mirage - Mirage~INFOB~");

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
    QStringList out = bytes.split(QLatin1Char('~'));
    out.removeAll(QString());
    return out;
}

// The pack of the last BOOS among the messages, or nothing.
std::optional<QString> lastPack(const QStringList& messages)
{
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).startsWith(QLatin1String("BOOS")))
            return messages.at(i).mid(4);
    }
    return std::nullopt;
}

// The table with a working directory holding the set "Mirage".
struct Table : ServerTable {
    SetFolder sets;
    Table() { sets.addSet(kMirage); }
};

} // namespace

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
    void boosterDraftRunsToTheEnd();
    void realPacks_data();
    void realPacks();
    void unreadableSetIsFatal();
    void draftStartsOnce();
};

void TestDraftServerStart::withoutPlayersNothingStarts()
{
    Table t;
    FakeConnection* nameless = t.listener->knock(QStringLiteral("10.0.0.9"));
    nameless->take();
    QSignalSpy locked(&t.server, &DraftServer::setupLocked);

    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::NoPlayers);
    QCOMPARE(t.server.draftState(), DraftPhase::NotStarted);
    QVERIFY(t.server.isListening());
    QCOMPARE(nameless->take(), QString());
    QCOMPARE(locked.count(), 0);
    QCOMPARE(t.settings.readAll(QStringLiteral("Server")).size(), 0);
}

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

void TestDraftServerStart::randomSeating()
{
    QFETCH(QList<int>, rows);
    QFETCH(double, draw);
    QFETCH(QString, seats);
    Table t;
    t.seatRows(rows);
    t.random.script({draw});

    QCOMPARE(t.server.startDraft(booster()), DraftServer::StartResult::Started);
    QCOMPARE(t.server.draftState(), DraftPhase::Drafting);
    // The listener stays open for a player who comes back.
    QVERIFY(t.server.isListening());
    QCOMPARE(t.server.playerCount(), int(rows.size()));

    const QString opening = kDraftInProgress + seats + kMirageAnnouncements + QStringLiteral("ROUN1~");
    const QStringList seatMessages = messagesIn(seats);
    for (const int row : rows) {
        const QString got = t.players.at(row)->take();
        QVERIFY2(got.startsWith(opening), qPrintable(got));
        // Exactly one pack, after the opening, of one card from each pool of the set.
        const QStringList rest = messagesIn(got.mid(opening.size()));
        QCOMPARE(rest.size(), 1);
        const QStringList pack = Wire::packEntries(rest.first().mid(4));
        QCOMPARE(pack.size(), 3);
        QVERIFY(pack.at(0).startsWith(QLatin1String("BMirage R")));
        QVERIFY(pack.at(1).startsWith(QLatin1String("UMirage U")));
        QVERIFY(pack.at(2).startsWith(QLatin1String("GMirage C")));
    }
}

void TestDraftServerStart::holeOverrulesFixedSeats_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<QString>("seats");
    QTest::newRow("r = 5 of the 3! orders of rows 0, 2, 3") << 0.9 << QStringLiteral("SEAT30~SEAT21~SEAT02~");
    QTest::newRow("r = 0: the rows in order") << 0.0 << QStringLiteral("SEAT00~SEAT21~SEAT32~");
}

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

void TestDraftServerStart::fixedSeatsWaitForTheHost()
{
    Table t;
    t.seatRows({0, 1, 2});
    QSignalSpy fixing(&t.server, &DraftServer::seatFixingRequested);
    DraftSetup setup = booster();
    setup.fixSeats = true;
    const int drawsBefore = t.random.drawn;

    QCOMPARE(t.server.startDraft(setup), DraftServer::StartResult::FixingSeats);
    QCOMPARE(fixing.count(), 1);
    QCOMPARE(fixing.at(0).at(0).toStringList(),
             (QStringList{"P0", "P1", "P2", " ", " ", " ", " ", " "}));
    QCOMPARE(t.random.drawn, drawsBefore);  // no random seating
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), kDraftInProgress + QStringLiteral("MESG*Server is fixing seat order.*~"));

    t.server.StartUp2(Seating::fromOrder({2, 0, 1}));
    const QString got = t.players.at(0)->take();
    QVERIFY2(got.startsWith(QStringLiteral("SEAT20~SEAT01~SEAT12~") + kMirageAnnouncements + QStringLiteral("ROUN1~BOOS")),
             qPrintable(got));
    t.forget();

    // The seating is settled once.
    t.server.StartUp2(Seating::fromOrder({0, 1, 2}));
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), QString());
}

void TestDraftServerStart::packSetsAreAnnounced()
{
    Table t;
    t.sets.addSet(QStringLiteral("IceAge"));
    t.sets.addSet(QStringLiteral("Alliance"));
    t.seatRows({0});
    const QStringList choosers{"Ice Age", "Alliances", "Alliances", "Mirage", "Mirage", "Mirage"};

    t.server.startDraft(booster(choosers));
    QCOMPARE(messagesIn(t.players.at(0)->take()).mid(2, 5),
             (QStringList{"PAKSIce Age|Alliances|Alliances||||", "MESGDraft is Ice Age - Alliances - Alliances", "INFOB",
                          "ROUN1", "SNOW"}));
    // Every chooser is stored as it reads, used or not.
    for (int pack = 1; pack <= 6; ++pack)
        QCOMPARE(t.settings.read(QStringLiteral("Server"), QStringLiteral("Pack%1").arg(pack)), choosers.at(pack - 1));
}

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
    t.players.at(0)->deliver(QStringLiteral("RROK~"));
    for (FakeConnection* c : t.players)
        QCOMPARE(c->take(), QStringLiteral("RSTA1~RSTA0~TURN1~"));
}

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
            if (entries.size() == 3)
                dealt += entries;
            const QString card = entries.takeFirst();
            picked.append(card);
            c->deliver(Wire::card(card) + Wire::bpck(Wire::packText(entries)));
        }
    }
    heard += messagesIn(t.players.at(0)->take());

    QCOMPARE(heard, (QStringList{"STATDraft in progress", "INFOB", "ROUN1", "BSTA1", "BSTA0", "BSTA1", "BSTA0", "BSTA1",
                                 "BSTA0", "ROUN2", "BSTA1", "BSTA0", "BSTA1", "BSTA0", "BSTA1", "BSTA0", "ROUN3", "BSTA1",
                                 "BSTA0", "BSTA1", "BSTA0", "BSTA1", "BSTA0", "OVER"}));
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    QCOMPARE(states.count(), 2);
    QCOMPARE(dealt.size(), 18);
    QCOMPARE(picked.size(), 18);
    for (const QString& card : dealt)
        QCOMPARE(picked.count(card), dealt.count(card));
}

void TestDraftServerStart::realPacks_data()
{
    QTest::addColumn<bool>("sheets");
    QTest::newRow("with print sheets") << true;
    QTest::newRow("without: random packs from then on") << false;
}

void TestDraftServerStart::realPacks()
{
    QFETCH(bool, sheets);
    Table t;
    if (sheets)
        t.sets.addSheets(kMirage);
    t.server.setRealPacks(true);
    t.seatRows({0, 1});
    QSignalSpy real(&t.server, &DraftServer::realPacksChanged);

    t.server.startDraft(booster());
    for (FakeConnection* c : t.players) {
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

void TestDraftServerStart::unreadableSetIsFatal()
{
    Table t;
    t.seatRows({0});
    QSignalSpy fatal(&t.server, &DraftServer::fatal);

    t.server.startDraft(booster({QString(), kMirage, kMirage}));
    QCOMPARE(fatal.count(), 1);
    QCOMPARE(fatal.at(0).at(0).toString(), QStringLiteral("Error reading file"));
    const QString got = t.players.at(0)->take();
    QVERIFY(got.endsWith(QLatin1String("ROUN1~")));
    QVERIFY(!got.contains(QLatin1String("BOOS")));
}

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

QTEST_GUILESS_MAIN(TestDraftServerStart)
#include "tst_draftserver_start.moc"
