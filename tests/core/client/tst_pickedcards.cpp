/*
 * Feeds picks to PickedCards as a colour letter followed by the card name, and reads back its
 * views: a sorted list made of blocks (header, cards, blank line), a pick-order list with the
 * newest first, and one text per colour group. Choosing a group shows or hides its block in the
 * sorted list, or shows it alone on a right click. The stored picks are not touched by that, so a
 * hidden group keeps collecting cards.
 */
#include "core/client/PickedCards.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// The player chooses a group on the colour strip.
void press(PickedCards& p, int group, bool right = false) { p.chooseGroup(group, right); }
} // namespace

class TestPickedCards : public QObject {
    Q_OBJECT
private slots:
    void startsWithOneBlankLine()
    {
        PickedCards p;
        // With no picks the list is a single blank line, which differs from the list with every
        // group hidden: that one has no lines at all.
        QCOMPARE(p.sortedLines(), QStringList{" "});
        QVERIFY(p.pickOrderLines().isEmpty());
        QCOMPARE(p.pickedGroups(), QStringList(8));
    }

    void blueAfterTwoGreensListsAboveThem()
    {
        PickedCards p;
        p.AddPickedCard("GGiant Growth");
        p.AddPickedCard("GLlanowar Elves");
        p.AddPickedCard("UCounterspell");
        // Blocks follow the group number, not the order of picking: blue is 1 and green is 2, so
        // the later blue pick goes on top. Inside a block the cards keep their pick order.
        QCOMPARE(p.sortedLines(), (QStringList{"---BLUE---", "Counterspell", " ", "---GREEN---", "Giant Growth",
                                               "Llanowar Elves", " "}));
        QCOMPARE(p.pickOrderLines(), (QStringList{"Counterspell", "Llanowar Elves", "Giant Growth"}));
        // The group text runs oldest first, and a "|" closes each name, the last one too.
        QCOMPARE(p.pickedGroup(2), QStringLiteral("Giant Growth|Llanowar Elves|"));
        QCOMPARE(p.pickedGroup(1), QStringLiteral("Counterspell|"));
    }

    void headersOfEveryGroup_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("header");
        QTest::newRow("B") << "BDark Ritual" << 0 << "---BLACK---";
        QTest::newRow("U") << "UBrainstorm" << 1 << "---BLUE---";
        QTest::newRow("G") << "GGiant Growth" << 2 << "---GREEN---";
        QTest::newRow("R") << "RShock" << 3 << "---RED---";
        QTest::newRow("W") << "WDisenchant" << 4 << "---WHITE---";
        QTest::newRow("A") << "AJayemdae Tome" << 5 << "---ARTIFACT---";
        QTest::newRow("M") << "MLightning Helix" << 6 << "---MULTI---";
        QTest::newRow("L") << "LStrip Mine" << 7 << "---LAND---";
        // The first character is dropped from the name whether or not it is a known letter, so
        // "XOdd Card" is listed as "Odd Card" under black.
        QTest::newRow("an unknown letter is filed as black") << "XOdd Card" << 0 << "---BLACK---";
        QTest::newRow("lower case is not a colour") << "gGreenish" << 0 << "---BLACK---";
    }
    void headersOfEveryGroup()
    {
        QFETCH(QString, entry);
        QFETCH(int, group);
        QFETCH(QString, header);
        PickedCards p;
        p.AddPickedCard(entry);
        QCOMPARE(p.sortedLines(), (QStringList{header, entry.mid(1), " "}));
        QCOMPARE(p.pickedGroup(group), entry.mid(1) + "|");
        QVERIFY(p.isShown(group));
    }

    // A pick into a block already shown is inserted at the end of that block, not rebuilt.
    void landAddedAtTheEndOfItsBlock()
    {
        PickedCards p;
        p.AddPickedCard("BDark Ritual");
        p.AddPickedCard("LStrip Mine");
        p.AddPickedCard("BHymn");
        // The spies are created after the first three picks, so they see only what the fourth one
        // does.
        QSignalSpy inserted(&p.sorted(), &QAbstractItemModel::rowsInserted);
        QSignalSpy rebuilt(&p.sorted(), &QAbstractItemModel::modelReset);
        p.AddPickedCard("LKarplusan Forest");
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(inserted.count(), 1);
        // Argument 1 of rowsInserted is the first new row. The black block fills rows 0 to 3, the
        // land header is row 4 and Strip Mine row 5, so the new card goes to row 6, ahead of the
        // closing blank line.
        QCOMPARE(inserted.at(0).at(1).toInt(), 6);
        QCOMPARE(p.sortedLines(), (QStringList{"---BLACK---", "Dark Ritual", "Hymn", " ", "---LAND---", "Strip Mine",
                                               "Karplusan Forest", " "}));
    }

    // Names that look like a blank line or a header are still cards: the next pick of their
    // group lands after them, inside the block.
    void namesThatLookLikeListLines()
    {
        PickedCards p;
        p.AddPickedCard("R ");
        p.AddPickedCard("R---BLUE---");
        p.AddPickedCard("UTide");
        p.AddPickedCard("RShock");
        // The first red card is named " " and the second "---BLUE---". Finding the end of the red
        // block by comparing text would stop at one of them and put Shock too early, so the place
        // has to come from the number of cards in the group.
        QCOMPARE(p.sortedLines(), (QStringList{"---BLUE---", "Tide", " ", "---RED---", " ", "---BLUE---", "Shock", " "}));
        QCOMPARE(p.pickedGroup(3), QStringLiteral(" |---BLUE---|Shock|"));
    }

    void pickIntoAHiddenGroup()
    {
        PickedCards p;
        p.AddPickedCard("RShock");
        p.AddPickedCard("GGiant Growth");
        press(p, 3);  // hide red
        QVERIFY(!p.isShown(3));
        QSignalSpy inserted(&p.sorted(), &QAbstractItemModel::rowsInserted);
        p.AddPickedCard("RLightning Bolt");
        // The pick is stored and enters the pick-order list at once, but no row may appear in the
        // sorted list while its group is hidden.
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(p.sortedLines(), (QStringList{"---GREEN---", "Giant Growth", " "}));
        QCOMPARE(p.pickOrderLines().first(), QStringLiteral("Lightning Bolt"));
        press(p, 3);  // show it again: the card stands in its place
        QCOMPARE(p.sortedLines(), (QStringList{"---GREEN---", "Giant Growth", " ", "---RED---", "Shock",
                                               "Lightning Bolt", " "}));
    }

    void rightClickShowsOneGroupAlone()
    {
        PickedCards p;
        p.AddPickedCard("BDark Ritual");
        p.AddPickedCard("GGiant Growth");
        const QStringList both = p.sortedLines();
        // A right click on a group without picks is turned down with false and hides nothing;
        // otherwise the player would be left with an empty list.
        QVERIFY(!p.chooseGroup(3, true));  // red has no picks
        QCOMPARE(p.sortedLines(), both);
        QVERIFY(p.isShown(0));
        // Green alone remains, so black has to report itself hidden as well.
        press(p, 2, true);
        QCOMPARE(p.sortedLines(), (QStringList{"---GREEN---", "Giant Growth", " "}));
        QVERIFY(!p.isShown(0));
        QVERIFY(p.isShown(2));
        // Again on the group shown alone: it stays the only one.
        press(p, 2, true);
        QCOMPARE(p.sortedLines(), (QStringList{"---GREEN---", "Giant Growth", " "}));
        // A left click hides it; the list is then empty.
        press(p, 2);
        QVERIFY(p.sortedLines().isEmpty());
    }

    void cardLines()
    {
        QVERIFY(PickedCards::isCardLine("Shock"));
        QVERIFY(!PickedCards::isCardLine("---RED---"));
        QVERIFY(!PickedCards::isCardLine(" "));
    }
};

QTEST_GUILESS_MAIN(TestPickedCards)
#include "tst_pickedcards.moc"
