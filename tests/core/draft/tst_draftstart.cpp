/*
 * Checks how a draft is announced to clients and how its options survive in the settings store.
 * One path goes from named rows through a seating to the SEAT, PAKS, MESG and INFO messages,
 * compared as exact wire text and in sending order. The other writes options as key and value
 * pairs and reads them back as a DraftSetup, including what happens with missing or unusable
 * values. Random seating is fed scripted draws, so each order of players is predictable. The tests
 * share no state: each builds its own seating, setup or settings file.
 */
#include "core/draft/DraftStart.h"

#include "ScriptedRandom.h"
#include "TestSettings.h"

#include "core/shell/Settings.h"

#include <QtTest>

namespace {
// A row without a player holds a single space here, not an empty string.
const QString kFree = QStringLiteral(" ");

// Leaves the type and the timer options at the DraftSetup defaults; the tests that expect a plain
// INFOB~ from this setup depend on those being Booster without a pick timer.
DraftSetup booster(const QStringList& sets, int packCount = 3)
{
    DraftSetup setup;
    setup.packSets = sets;
    setup.packCount = packCount;
    return setup;
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. QFETCH looks a column up by name, so its name and type must match the
// addColumn call.
class TestDraftStart : public QObject {
    Q_OBJECT
private slots:
    void countsNamedRows_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("count");
        QTest::newRow("no players") << QStringList(8, kFree) << 0;
        QTest::newRow("one") << QStringList{"Ann", kFree, kFree, kFree, kFree, kFree, kFree, kFree} << 1;
        // Free rows lie between and after the named ones, so a count that stopped at the first
        // free row would give 0 instead of 3.
        QTest::newRow("with holes") << QStringList{kFree, "Bob", kFree, "Dee", kFree, kFree, "Gus", kFree} << 3;
    }
    void countsNamedRows()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, count);
        QCOMPARE(DraftStart::countPlayers(rows), count);
    }

    void onePlayerSitsAtSeatZero()
    {
        // With one player there is only 1! = 1 order, so the draw has no influence on the result.
        ScriptedRandom random({0.7});
        const Seating seating =
            SeatingRules::randomSeating({kFree, kFree, "Cid", kFree, kFree, kFree, kFree, kFree}, random);
        // The first digit is the row and the second the seat, both from 0: row 2, Cid, sits at
        // seat 0.
        QCOMPARE(DraftStart::seatMessages(seating), QStringList{"SEAT20~"});
    }

    void fourPlayersSeatMessages_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<QStringList>("seats");
        QTest::newRow("r = 0") << 0.0 << QStringList{"SEAT00~", "SEAT11~", "SEAT22~", "SEAT33~"};
        // Four players have 4! = 24 orders, and the draw is scaled to an order number: 23.5 / 24 *
        // 24 = 23.5, cut to 23, the last one. Aiming at the middle of the step keeps
        // floating-point rounding from tipping it into a neighbour. Order 23 is the full reversal,
        // order 0 leaves the rows as they are.
        QTest::newRow("r = 23") << 23.5 / 24.0 << QStringList{"SEAT30~", "SEAT21~", "SEAT12~", "SEAT03~"};
    }
    void fourPlayersSeatMessages()
    {
        QFETCH(double, draw);
        QFETCH(QStringList, seats);
        ScriptedRandom random({draw});
        const Seating seating =
            SeatingRules::randomSeating({"Ann", "Bob", "Cid", "Dee", kFree, kFree, kFree, kFree}, random);
        QCOMPARE(DraftStart::seatMessages(seating), seats);
    }

    // Fixed seats wanted with a hole: the start falls back to random seating over the named rows.
    void holeFallsBackToRandomSeating()
    {
        const QStringList rows{"Ann", kFree, "Cid", "Dee", kFree, kFree, kFree, kFree};
        QVERIFY(SeatingRules::hasConnectionHole(rows));
        // 0.9 * 6 = 5.4, cut to 5, which is the last order of the named rows 0, 2 and 3. That
        // seats them as 3, 2, 0, and the free row 1 gets no message.
        ScriptedRandom random({0.9});  // r = 5 of 3! orders
        const Seating seating = SeatingRules::randomSeating(rows, random);
        QCOMPARE(DraftStart::seatMessages(seating), (QStringList{"SEAT30~", "SEAT21~", "SEAT02~"}));
    }

    void announcementsInOrder()
    {
        const Seating seating = Seating::fromOrder({1, 0});
        // Mirage is the fourth set, but the pack count is 3, so neither PAKS nor the MESG text may
        // name it.
        const QStringList sent =
            DraftStart::announcements(seating, booster({"Ice Age", "Alliances", "Alliances", "Mirage", "", ""}));
        // Seats are announced in seat order, so row 1 at seat 0 comes first. PAKS has six fields
        // whatever the pack count, each closed by a bar: three names and three empty fields give
        // the four bars in a row after the last name.
        QCOMPARE(sent, (QStringList{"SEAT10~", "SEAT01~", "PAKSIce Age|Alliances|Alliances||||~",
                                    "MESGDraft is Ice Age - Alliances - Alliances~", "INFOB~"}));
    }

    void packSetsFollowPackCount_data()
    {
        QTest::addColumn<int>("packCount");
        QTest::addColumn<QString>("paks");
        QTest::addColumn<QString>("draftIs");
        const QStringList sets{"Ice Age", "Alliances", "Mirage", "Visions", "Weatherlight", "Tempest"};
        QTest::newRow("three") << 3 << "PAKSIce Age|Alliances|Mirage||||~"
                               << "MESGDraft is Ice Age - Alliances - Mirage~";
        QTest::newRow("six") << 6 << "PAKSIce Age|Alliances|Mirage|Visions|Weatherlight|Tempest|~"
                             << "MESGDraft is Ice Age - Alliances - Mirage - Visions - Weatherlight - Tempest~";
    }
    void packSetsFollowPackCount()
    {
        QFETCH(int, packCount);
        QFETCH(QString, paks);
        QFETCH(QString, draftIs);
        // The expected strings in the data rows spell these names out in this order, so a change
        // here must be made there too.
        const QStringList sets{"Ice Age", "Alliances", "Mirage", "Visions", "Weatherlight", "Tempest"};
        const QStringList sent = DraftStart::announcements(Seating::fromOrder({0}), booster(sets, packCount));
        // Index 1 is PAKS only because a single seat produces a single SEAT message before it.
        QCOMPARE(sent.at(1), paks);
        QCOMPARE(sent.at(2), draftIs);
    }

    void info_data()
    {
        QTest::addColumn<bool>("isBooster");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<int>("timeValue");
        QTest::addColumn<QString>("info");
        // The timed flag and the scroll value belong to Rochester; Booster reports a timer only
        // through its own two options, as the 45-second row shows.
        QTest::newRow("Booster, whatever Timed shows") << true << true << 25 << "INFOB~";
        QTest::newRow("Booster untimed") << true << false << 3 << "INFOB~";
        QTest::newRow("Booster with the pick timer") << true << true << -45 << "INFOB145~";
        // After the R comes 1 or 0 for timed, then the seconds, which are 30 minus the scroll
        // value: 25 gives 5, 0 gives 30 and 29 gives 1. The untimed row still carries its seconds.
        QTest::newRow("timed Rochester, 5 seconds") << false << true << 25 << "INFOR15~";
        QTest::newRow("untimed Rochester") << false << false << 25 << "INFOR05~";
        QTest::newRow("scroll at the top") << false << true << 0 << "INFOR130~";
        QTest::newRow("scroll at the bottom") << false << true << 29 << "INFOR11~";
    }
    void info()
    {
        QFETCH(bool, isBooster);
        QFETCH(bool, timed);
        QFETCH(int, timeValue);
        QFETCH(QString, info);
        DraftSetup setup = booster({"Mirage", "Mirage", "Mirage"});
        setup.type = isBooster ? DraftType::Booster : DraftType::Rochester;
        setup.timed = timed;
        // A negative value stands for the Booster pick timer of that many seconds.
        if (timeValue < 0) {
            setup.boosterTimed = true;
            setup.boosterSeconds = -timeValue;
        } else {
            setup.timeValue = timeValue;
        }
        QCOMPARE(DraftStart::announcements(Seating::fromOrder({0}), setup).last(), info);
    }

    void storedSettings()
    {
        DraftSetup setup;
        setup.type = DraftType::Rochester;
        setup.timed = false;
        setup.timeValue = 0;  // 30 seconds chosen
        setup.fixSeats = true;
        setup.packCount = 4;
        setup.packSets = {"Ice Age", "Alliances", "Alliances", "Mirage", "Visions", ""};
        // The list is compared in order as well as content. Time holds the raw scroll value 0, not
        // the 30 seconds it stands for, and Pack5 is stored although the pack count is 4. The two
        // Booster entries come from defaults this setup leaves alone.
        const QList<QPair<QString, QString>> expected{
            {"DraftType", "R"}, {"Timed", "0"}, {"Time", "0"}, {"BoosterTimed", "0"}, {"BoosterTime", "60"},
            {"FixSeats", "1"},  {"PackCount", "4"},
            {"Pack1", "Ice Age"}, {"Pack2", "Alliances"}, {"Pack3", "Alliances"}, {"Pack4", "Mirage"},
            {"Pack5", "Visions"}, {"Pack6", ""},
        };
        QCOMPARE(DraftStart::settingsToStore(setup), expected);
        QCOMPARE(DraftStart::secondsText(0), QStringLiteral("30"));
    }

    // What the start stores is what the next server window opens with.
    void storedSetupReadsBackWhatWasStored()
    {
        TestSettingsFile file;
        Settings settings(file.path());
        // Read before this test writes anything, so these are the values used when the store has
        // no entry. With no set registered, the six packs have empty names.
        const DraftSetup designed = DraftStart::storedSetup(settings);
        QCOMPARE(designed.type, DraftType::Booster);
        QVERIFY(designed.timed);
        QCOMPARE(designed.timeValue, 25);
        QVERIFY(!designed.fixSeats);
        QCOMPARE(designed.packCount, 3);
        QCOMPARE(designed.packSets, QStringList(6, QString()));
        QVERIFY(!designed.boosterTimed);
        QCOMPARE(designed.boosterSeconds, 60);

        // Each field differs from the value checked above, so an option that is not stored or not
        // read back shows up as its default.
        DraftSetup setup;
        setup.type = DraftType::Rochester;
        setup.timed = false;
        setup.timeValue = 0;
        setup.fixSeats = true;
        setup.packCount = 5;
        setup.packSets = {"Ice Age", "Alliances", "Alliances", "Mirage", "Visions", ""};
        setup.boosterTimed = true;
        setup.boosterSeconds = 90;
        for (const auto& [key, value] : DraftStart::settingsToStore(setup))
            settings.write(Sections::kServer, key, value);
        const DraftSetup back = DraftStart::storedSetup(settings);
        QCOMPARE(back.type, DraftType::Rochester);
        QVERIFY(!back.timed);
        QCOMPARE(back.timeValue, 0);
        QVERIFY(back.fixSeats);
        QCOMPARE(back.packCount, 5);
        QCOMPARE(back.packSets, setup.packSets);
        QVERIFY(back.boosterTimed);
        QCOMPARE(back.boosterSeconds, 90);
    }

    void storedSetupKeepsTheDesignedOptions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The comparison is case-sensitive: a lower-case b is not Booster.
        QTest::newRow("any type but B is Rochester") << "DraftType" << "b";
        QTest::newRow("Timed not a number") << "Timed" << "yes";
        // The scroll bar runs from 0 to 29, so 30 and -1 are the nearest values outside it.
        QTest::newRow("Time above the bar") << "Time" << "30";
        QTest::newRow("Time below the bar") << "Time" << "-1";
        QTest::newRow("PackCount too few") << "PackCount" << "2";
        QTest::newRow("PackCount too many") << "PackCount" << "7";
        QTest::newRow("PackCount not a number") << "PackCount" << "four";
        QTest::newRow("BoosterTime under 20") << "BoosterTime" << "19";
        QTest::newRow("BoosterTime over 120") << "BoosterTime" << "121";
    }
    void storedSetupKeepsTheDesignedOptions()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestSettingsFile file;
        Settings settings(file.path());
        // A stored pack choice makes it visible whether the packs are restored or dropped along
        // with the bad value.
        settings.write(Keys::pack(1), QStringLiteral("Mirage"));
        settings.write(Sections::kServer, key, value);
        const DraftSetup s = DraftStart::storedSetup(settings);
        QCOMPARE(s.type, key == QLatin1String("DraftType") ? DraftType::Rochester : DraftType::Booster);
        QVERIFY(s.timed);
        QCOMPARE(s.timeValue, 25);
        QCOMPARE(s.boosterSeconds, 60);
        QCOMPARE(s.packCount, 3);
        // An unusable pack count restores no pack choice either.
        QCOMPARE(s.packSets.value(0), key == QLatin1String("PackCount") ? QString() : QStringLiteral("Mirage"));
        // Tells an empty list from a list of empty names, which value(0) cannot do because it
        // returns an empty string for both.
        QCOMPARE(s.packSets.isEmpty(), key == QLatin1String("PackCount"));
    }

    // Until a start has stored the packs, every pack starts on the first registered set.
    void firstRunPacksAreOfTheFirstSet_data()
    {
        QTest::addColumn<QStringList>("sets");    // key=name, written in this order
        QTest::addColumn<QStringList>("stored");  // PackN=name
        QTest::addColumn<QStringList>("packSets");
        const QStringList two{"Set0001=Marrowdeep", "Set0002=Saltglass Coast"};
        QTest::newRow("no set registered") << QStringList() << QStringList() << QStringList(6, QString());
        QTest::newRow("nothing stored") << two << QStringList() << QStringList(6, "Marrowdeep");
        // The set under key a is written second and still wins, so the order of writing does not
        // decide which set is first.
        QTest::newRow("first in the store's order")
            << QStringList{"b=Saltglass Coast", "a=Marrowdeep"} << QStringList() << QStringList(6, "Marrowdeep");
        // One stored pack is enough to stop the filling: the other five stay empty and do not take
        // the first set.
        QTest::newRow("a stored choice wins")
            << two << QStringList{"Pack2=Saltglass Coast"}
            << QStringList{"", "Saltglass Coast", "", "", "", ""};
        // The keys exist with empty values, so it is the presence of a stored choice that counts,
        // not whether it names a set.
        QTest::newRow("stored empty choices win")
            << two << QStringList{"Pack1=", "Pack2=", "Pack3=", "Pack4=", "Pack5=", "Pack6="}
            << QStringList(6, QString());
    }
    void firstRunPacksAreOfTheFirstSet()
    {
        QFETCH(QStringList, sets);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, packSets);
        TestSettingsFile file;
        Settings settings(file.path());
        // The text before the first equals sign is the key and everything after it the value, so
        // an entry such as Pack1= writes an empty value.
        for (const QString& entry : sets)
            settings.write(Sections::kSets, entry.section('=', 0, 0), entry.section('=', 1));
        for (const QString& entry : stored)
            settings.write(Sections::kServer, entry.section('=', 0, 0), entry.section('=', 1));
        QCOMPARE(DraftStart::storedSetup(settings).packSets, packSets);
    }

    void notices()
    {
        QCOMPARE(DraftStart::draftInProgress(), QStringLiteral("STATDraft in progress~"));
        QCOMPARE(DraftStart::fixingSeatsNotice(), QStringLiteral("MESG*Server is fixing seat order.*~"));
    }
};

// Runs the tests without a GUI application. The moc include has to follow the class, since a
// Q_OBJECT class defined in a source file needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestDraftStart)
#include "tst_draftstart.moc"
