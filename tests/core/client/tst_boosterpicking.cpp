/*
 * Drives a client session with server messages and checks what a draft pick does to the pack on
 * display, the text sent back, the pick lists and the deck builder. A BOOS message shows a pack
 * and opens the pick, a row is selected, and MakePick sends the card and passes on the rest. That
 * closes the pick until another pack arrives, so the order of pack, selection and pick matters in
 * each test. MakePick(false) takes the selected row, and MakePick(true) chooses one at random.
 */
#include "ClientSession.h"

#include "core/deck/DeckBuilder.h"
#include "core/protocol/Wire.h"

#include <QSignalSpy>
#include <QTest>

using Lamp = TableModel::Lamp;
using Ink = PackOnDisplay::Ink;

namespace {
// "GCard01|UCard02|...": n entries whose letters walk through the colour table.
QString packOf(int n)
{
    // The order matches marker groups 0 to 7, so entry i has group (i - 1) % 8: Card05 is W, group
    // 4, and Card09 starts again at B.
    const QString letters = QStringLiteral("BUGRWAML");
    QString pack;
    for (int i = 1; i <= n; ++i)
        pack += letters.at((i - 1) % 8) + QStringLiteral("Card%1|").arg(i, 2, 10, QLatin1Char('0'));
    return pack;
}
} // namespace

class TestBoosterPicking : public QObject {
    Q_OBJECT

    // Ann on slot 2, seated at 1 of a three-player Booster draft.
    struct Booster : ClientSession {
        Booster()
        {
            greetAs(2);
            deliver(QStringLiteral("NAME0Bob~NAME1Ann~NAME2Cy~SEAT00~SEAT11~SEAT22~INFOB~"));
            // Drops whatever the client wrote while joining, so that later checks of the written
            // text see only what the test itself caused.
            connection->take();
        }
        DraftClient& c() { return client(); }
    };

private slots:
    void boosterPackThenPick()
    {
        Booster s;
        s.deliver(QStringLiteral("BSTA0~BSTA2~"));
        QSignalSpy flashes(&s.pack(), &PackOnDisplay::newPackShown);
        s.deliver(QStringLiteral("BOOS") + packOf(15) + QStringLiteral("~"));
        QCOMPARE(s.pack().entries(), Wire::packEntries(packOf(15)));
        QCOMPARE(s.pack().names().first(), QStringLiteral("Card01"));
        QVERIFY(s.pack().pickOpen());
        QCOMPARE(s.pack().ink(), Ink::Black);
        QCOMPARE(flashes.count(), 1);
        // Every seated lamp is red again; the empty seats stay grey.
        for (int seat = 0; seat < 3; ++seat)
            QCOMPARE(s.table().lamp(seat), Lamp::Waiting);
        QCOMPARE(s.table().lamp(3), Lamp::Empty);
        QCOMPARE(s.connection->written(), QString());

        // Rows count from 0, so row 4 is the fifth entry, WCard05.
        s.pack().setSelectedRow(4);
        s.c().MakePick(false);
        QStringList rest = Wire::packEntries(packOf(15));
        const QString taken = rest.takeAt(4);
        QCOMPARE(taken, QStringLiteral("WCard05"));
        // The card taken goes out first and the remaining pack right behind it, with the entries
        // left in their old order.
        QCOMPARE(s.connection->take(), QStringLiteral("CARDWCard05~BPCK") + Wire::packText(rest) + QStringLiteral("~"));
        QCOMPARE(s.pack().entries(), rest);
        QCOMPARE(s.pack().markerGroup(4), 5);  // Card06, an artifact, moved up
        // Fourteen entries remain, so row 13 is the last one, Card15 with letter M and group 6,
        // and row 14 has no marker.
        QCOMPARE(s.pack().markerGroup(13), 6);
        QCOMPARE(s.pack().markerGroup(14), -1);
        QCOMPARE(s.pack().ink(), Ink::Grey);
        QVERIFY(!s.pack().pickOpen());
        QCOMPARE(s.pack().selectedRow(), -1);
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 1);
        QCOMPARE(s.c().picked().pickOrderLines(), QStringList{"Card05"});
        // The sorted list puts a heading above each colour's cards and a line with one space
        // below; the colour letter is gone from the name.
        QCOMPARE(s.c().picked().sortedLines(), (QStringList{"---WHITE---", "Card05", " "}));

        // The rows left stay on show, but one card per pack.
        s.pack().setSelectedRow(0);
        s.c().MakePick(false);
        // The pick is closed by now, so neither a chosen row nor an automatic pick may send or
        // store a second card.
        s.c().MakePick(true);
        QCOMPARE(s.connection->written(), QString());
        QCOMPARE(s.pack().rowCount(), 14);
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 1);
    }

    void lastCardGivesAnEmptyPass()
    {
        Booster s;
        s.deliver(QStringLiteral("BOOSLLonely Marsh|~"));
        s.pack().setSelectedRow(0);
        s.c().MakePick(false);
        // The first L is the colour letter and the rest is the name. With no entries left, the
        // pass is still sent, as a BPCK without content.
        QCOMPARE(s.connection->take(), QStringLiteral("CARDLLonely Marsh~BPCK~"));
        QCOMPARE(s.pack().rowCount(), 0);
    }

    void noSelectionNoPick()
    {
        Booster s;
        s.deliver(QStringLiteral("BOOS") + packOf(3) + QStringLiteral("~"));
        s.pack().setSelectedRow(3);  // past the last row: nothing is selected
        QCOMPARE(s.pack().selectedRow(), -1);
        s.c().MakePick(false);
        QCOMPARE(s.connection->written(), QString());
        // A pick without a selection changes nothing, so the player can still select a row and
        // pick from the same pack.
        QVERIFY(s.pack().pickOpen());
        QCOMPARE(s.pack().ink(), Ink::Black);
    }

    void automaticPickTakesARandomRow()
    {
        Booster s;
        s.deliver(QStringLiteral("BOOS") + packOf(4) + QStringLiteral("~"));
        // The scripted value has to be in place before the pick. With four entries, 0.74 * 4 =
        // 2.96 is cut down to row 2, which is GCard03. The cast relies on the session having been
        // built with a ScriptedRandom.
        static_cast<ScriptedRandom&>(s.session->random()).script({0.74});
        QSignalSpy selected(&s.pack(), &PackOnDisplay::selectedRowChanged);
        s.c().MakePick(true);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 2);
        QCOMPARE(s.connection->take(), QStringLiteral("CARDGCard03~BPCKBCard01|UCard02|RCard04|~"));
    }

    void markerColours_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QList<int>>("groups");
        // Each list of groups is one longer than its pack, so the loop also checks that the row
        // after the last entry gives -1.
        QTest::newRow("the table") << "BA|UB|GC|RD|WE|AF|MG|LH|" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, -1};
        // X and ? are not in the table, so both repeat the 2 of the G before them until R sets 3.
        QTest::newRow("unknown takes the previous colour") << "GElk|XOdd|?Odder|RShock|" << QList<int>{2, 2, 2, 3, -1};
        QTest::newRow("unknown first is black") << "XOdd|UTide|" << QList<int>{0, 1, -1};
        // The small g counts as unknown and takes the 1 of the U entry before it, not the 2 of a
        // capital G.
        QTest::newRow("lower case is not a colour") << "Uisle|gForest|" << QList<int>{1, 1, -1};
    }
    void markerColours()
    {
        QFETCH(QString, pack);
        QFETCH(QList<int>, groups);
        Booster s;
        s.deliver(QStringLiteral("BOOS") + pack + QStringLiteral("~"));
        for (int row = 0; row < groups.size(); ++row)
            QCOMPARE(s.pack().markerGroup(row), groups.at(row));
    }

    void atMostSixteenEntries()
    {
        Booster s;
        s.deliver(QStringLiteral("BOOS") + packOf(18) + QStringLiteral("~"));
        QCOMPARE(s.pack().rowCount(), 16);
        // Of the 18 entries the last two are dropped, and entry 16 has letter (16 - 1) % 8 = 7, an
        // L.
        QCOMPARE(s.pack().entries().last(), QStringLiteral("LCard16"));
        // A new pack replaces the old one whole.
        s.deliver(QStringLiteral("BOOSGElk|~"));
        QCOMPARE(s.pack().entries(), QStringList{"GElk"});
        // Row 1 had a marker under the longer pack and must not keep it.
        QCOMPARE(s.pack().markerGroup(1), -1);
    }

    // Every new pack asks for the player's attention; the window knows whether it has it.
    void everyNewPackAsksForAttention()
    {
        Booster s;
        QSignalSpy flashes(&s.pack(), &PackOnDisplay::newPackShown);
        s.deliver(QStringLiteral("BOOSGElk|~"));
        // This pack comes while the first is still unpicked, and it counts all the same.
        s.deliver(QStringLiteral("BOOSRShock|~"));
        QCOMPARE(flashes.count(), 2);
    }

    // In a Rochester draft the open pack is shown, but only the turn lets the player pick.
    void rochesterPackDoesNotInviteAPick()
    {
        // A plain session is used because the Booster helper would already have announced a
        // Booster draft.
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("INFOR125~BOOSGElk|RShock|~"));
        QCOMPARE(s.pack().entries(), (QStringList{"GElk", "RShock"}));
        QVERIFY(!s.pack().pickOpen());
        s.pack().setSelectedRow(0);
        s.client().MakePick(false);
        QCOMPARE(s.connection->written(), QString());
    }

    void overHandsThePicksToTheDeckBuilder()
    {
        Booster s;
        // The first entry of each pack is taken, which gives Elk, Tide and Bear. Each new BOOS
        // opens the pick again after the one before closed it.
        for (const char* pack : {"GElk|RShock|", "UTide|", "GBear|LMarsh|"}) {
            s.deliver(QStringLiteral("BOOS%1~").arg(QLatin1String(pack)));
            s.pack().setSelectedRow(0);
            s.c().MakePick(false);
        }
        s.deliver(QStringLiteral("OVER~"));
        const DeckBuilder& deck = s.session->deckBuilder();
        // The deck groups follow the same colour order as the markers: Tide is in group 1, and Elk
        // and Bear share group 2 in the order they were picked, without their letters.
        QCOMPARE(deck.groups(), (QStringList{"", "Tide|", "Elk|Bear|", "", "", "", "", ""}));
        QCOMPARE(deck.sideboardCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestBoosterPicking)
#include "tst_boosterpicking.moc"
