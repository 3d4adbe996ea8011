/*
 * Checks that three ways of asking for a pick agree on one row: from the list of picked cards,
 * from that list sorted into eight group strings, and from a bare count per group. Each data
 * function supplies a pack, the cards held and the expected row, and the test of the same name
 * derives the group strings and then the counts from that one list. The second pair adds ratings,
 * handed over as a lookup function.
 */
#include "core/draft/PickChoice.h"

#include <QHash>
#include <QTest>

// The choice the bot and the server's away seats share.
class TestPickChoice : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QStringList>("pack");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<int>("row");
        QTest::newRow("nothing held: the rare") << QStringList{"BRare", "UOne", "GTwo"} << QStringList{} << 0;
        QTest::newRow("one of a colour does not beat the rare")
            << QStringList{"BRare", "UOne", "GTwo"} << QStringList{"GHeld"} << 0;
        QTest::newRow("two of a colour do") << QStringList{"BRare", "UOne", "GTwo"} << QStringList{"GHeld", "GMore"} << 2;
        // Blue is held three times and green twice, so the blue card at row 1 wins.
        QTest::newRow("the colour held most") << QStringList{"BRare", "UOne", "GTwo"}
                                              << QStringList{"GA", "UB", "UC", "GD", "UE"} << 1;
        QTest::newRow("a tie goes to the card listed first") << QStringList{"WRare", "UOne", "GTwo"}
                                                             << QStringList{"UA", "UB", "GC", "GD"} << 1;
        // Both unknown entries count for black, which puts BOne at row 1 ahead of the rare.
        QTest::newRow("an unknown letter is held as black") << QStringList{"URare", "BOne"} << QStringList{"?A", "?B"} << 1;
        QTest::newRow("an entry without its letter") << QStringList{"", "UOne"} << QStringList{"UA", "UB"} << 1;
        // The answer is 0 here too, so a caller can't tell from the result that there was no card
        // to take.
        QTest::newRow("an empty pack") << QStringList{} << QStringList{"UA"} << 0;
    }
    void choice()
    {
        QFETCH(QStringList, pack);
        QFETCH(QStringList, picked);
        QFETCH(int, row);
        QCOMPARE(PickChoice::choose(pack, picked), row);

        // The bot weighs its picked list's groups: the same choice.
        QStringList groups(8);
        for (const QString& entry : picked) {
            // QString::at(0) needs a non-empty string, so an empty entry skips the lookup and
            // lands in group 0 with the unknown letters.
            const int g = entry.isEmpty() ? -1 : PickChoice::colourGroup(entry.at(0));
            // Every card ends in a bar, so GA and GD become "A|D|" and counting bars later gives
            // the number of cards.
            groups[g < 0 ? 0 : g] += entry.mid(1) + QLatin1Char('|');
        }
        QCOMPARE(PickChoice::chooseByGroups(pack, groups), row);
        PickChoice::GroupCounts held{};
        for (int g = 0; g < 8; ++g)
            held[g] = int(groups.at(g).count(QLatin1Char('|')));
        QCOMPARE(PickChoice::chooseByCounts(pack, held), row);
    }

    // Ratings as "name seen share", the name without its colour letter.
    void withRatings_data()
    {
        QTest::addColumn<QStringList>("pack");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("rated");
        QTest::addColumn<int>("row");
        const QStringList pack{"BRare", "UOne", "GTwo"};
        QTest::newRow("a rating beats the rare") << pack << QStringList{} << QStringList{"Two 10 0.8"} << 2;
        QTest::newRow("the card taken earlier") << pack << QStringList{} << QStringList{"One 10 0.5", "Two 10 0.7"} << 2;
        // Compare the next row: with the same 0.2 for One, a rare without a rating keeps its lead.
        QTest::newRow("the rare rated low loses its bonus")
            << pack << QStringList{} << QStringList{"Rare 10 0.1", "One 10 0.2"} << 1;
        QTest::newRow("a weak rating does not beat an unrated rare") << pack << QStringList{} << QStringList{"One 10 0.2"} << 0;
        QTest::newRow("seen too few times: rarity decides") << pack << QStringList{} << QStringList{"Two 4 1.0"} << 0;
        // Five sightings are enough and four, in the row above, are not, even with a share of 1.0.
        QTest::newRow("seen just often enough") << pack << QStringList{} << QStringList{"Two 5 1.0"} << 2;
        QTest::newRow("colours held outweigh a small lead")
            << pack << QStringList{"UA", "UB", "UC"} << QStringList{"One 10 0.5", "Two 10 0.8"} << 1;
        // Two blue cards do not make up a gap of 0.7, while three in the row above make up 0.3.
        QTest::newRow("a first pick outweighs a colour held") << pack << QStringList{"UA", "UB"}
                                                              << QStringList{"One 10 0.3", "Two 10 1.0"} << 2;
        // The differing seen counts, 9 and 7, do not break the tie.
        QTest::newRow("ties go to the card listed first") << pack << QStringList{} << QStringList{"One 9 0.6", "Two 7 0.6"} << 1;
    }
    void withRatings()
    {
        QFETCH(QStringList, pack);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, rated);
        QFETCH(int, row);
        QHash<QString, PickChoice::Rating> table;
        for (const QString& line : rated) {
            // The fields are split at spaces, so a rated name must be a single word.
            const QStringList f = line.split(QLatin1Char(' '));
            table.insert(f.at(0), PickChoice::Rating{f.at(1).toInt(), f.at(2).toDouble()});
        }
        // The lambda holds the table by reference, so the table must outlive it; a name not in the
        // table yields nullopt, meaning unrated.
        const PickChoice::Ratings ratings = [&table](const QString& name) -> std::optional<PickChoice::Rating> {
            const auto found = table.constFind(name);
            return found == table.cend() ? std::nullopt : std::optional<PickChoice::Rating>(*found);
        };
        QCOMPARE(PickChoice::choose(pack, picked, ratings), row);
        QStringList groups(8);
        // No guard is needed as above, because the picked cards in these rows all start with U.
        for (const QString& entry : picked)
            groups[PickChoice::colourGroup(entry.at(0))] += entry.mid(1) + QLatin1Char('|');
        QCOMPARE(PickChoice::chooseByGroups(pack, groups, ratings), row);
        PickChoice::GroupCounts held{};
        for (int g = 0; g < 8; ++g)
            held[g] = int(groups.at(g).count(QLatin1Char('|')));
        QCOMPARE(PickChoice::chooseByCounts(pack, held, ratings), row);
    }
};

// Runs without a GUI application; the moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestPickChoice)
#include "tst_pickchoice.moc"
