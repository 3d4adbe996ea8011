/*
 * Drives a whole DraftClient with server messages, each ended by "~", and checks what it shows and
 * what it writes back. In a Booster draft BOOS opens the pick, and MakePick answers with the card
 * and the rest of the pack in one go. In a Rochester draft BOOS only shows the pack, TURN opens
 * the pick, and the row leaves when the server's RPCK arrives. The connection's take() returns and
 * clears the output, while written() only looks at it, so each take() marks where the next check
 * starts.
 */
#include "ClientSession.h"

#include "core/client/RochesterPicking.h"
#include "core/deck/DeckBuilder.h"
#include "core/protocol/Wire.h"

#include <QSignalSpy>
#include <QTest>

using Lamp = DraftClient::Lamp;
using Ink = DraftClient::Ink;

namespace {
// "GCard01|UCard02|...": n entries whose letters walk through the colour table.
QString packOf(int n)
{
    // Entry i gets the letter at (i - 1) % 8 and a two-digit number: entry 1 is BCard01, entry 5
    // WCard05, and entry 9 starts over with BCard09.
    const QString letters = QStringLiteral("BUGRWAML");
    QString pack;
    for (int i = 1; i <= n; ++i)
        pack += letters.at((i - 1) % 8) + QStringLiteral("Card%1|").arg(i, 2, 10, QLatin1Char('0'));
    return pack;
}
} // namespace

class TestPicking : public QObject {
    Q_OBJECT

    // Ann on slot 2, seated at 1 of a three-player Booster draft.
    struct Booster : ClientSession {
        Booster()
        {
            greetAs(2);
            deliver(QStringLiteral("NAME0Bob~NAME1Ann~NAME2Cy~SEAT00~SEAT11~SEAT22~INFOB~"));
            // Drops what the client wrote while joining, so each test compares only its own
            // output.
            connection->take();
        }
        DraftClient& c() { return client(); }
    };

private slots:
    void boosterPackThenPick()
    {
        Booster s;
        // Sent before the pack, because the lamp checks below are about what a new pack resets.
        s.deliver(QStringLiteral("BSTA0~BSTA2~"));
        QSignalSpy flashes(&s.c(), &DraftClient::flashRequested);
        s.deliver(QStringLiteral("BOOS") + packOf(15) + QStringLiteral("~"));
        QCOMPARE(s.c().packEntries(), Wire::packEntries(packOf(15)));
        QCOMPARE(s.c().pack().names().first(), QStringLiteral("Card01"));
        QVERIFY(s.c().pickEnabled());
        QCOMPARE(s.c().packInk(), Ink::Black);
        // The client starts without the focus, so the new pack asks for a flash.
        QCOMPARE(flashes.count(), 1);
        // Every seated lamp is red again; the empty seats stay grey.
        for (int seat = 0; seat < 3; ++seat)
            QCOMPARE(s.c().lamp(seat), Lamp::Waiting);
        QCOMPARE(s.c().lamp(3), Lamp::Empty);
        QCOMPARE(s.connection->written(), QString());

        s.c().setSelectedRow(4);
        s.c().MakePick(false);
        // The expected pass is built from the same text: takeAt(4) returns the fifth entry and
        // leaves the other fourteen in order.
        QStringList rest = Wire::packEntries(packOf(15));
        const QString taken = rest.takeAt(4);
        QCOMPARE(taken, QStringLiteral("WCard05"));
        // The card is reported before the pass, and both are written by the one MakePick call.
        QCOMPARE(s.connection->take(), QStringLiteral("CARDWCard05~BPCK") + Wire::packText(rest) + QStringLiteral("~"));
        QCOMPARE(s.c().packEntries(), rest);
        // Markers have to move with their rows. Card06 has letter index 5, the A; Card15 lands on
        // row 13 with (15 - 1) % 8 = 6, the M; row 14 no longer exists and gives -1.
        QCOMPARE(s.c().pack().markerGroup(4), 5);  // Card06, an artifact, moved up
        QCOMPARE(s.c().pack().markerGroup(13), 6);
        QCOMPARE(s.c().pack().markerGroup(14), -1);
        QCOMPARE(s.c().packInk(), Ink::Grey);
        QVERIFY(!s.c().pickEnabled());
        QCOMPARE(s.c().selectedRow(), -1);
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 1);
        QCOMPARE(s.c().picked().pickOrderLines(), QStringList{"Card05"});
        QCOMPARE(s.c().picked().sortedLines(), (QStringList{"---WHITE---", "Card05", " "}));

        // The rows left stay on show, but one card per pack.
        s.c().setSelectedRow(0);
        // Neither a pick by hand nor an automatic one may go out until the next BOOS, even with a
        // row selected.
        s.c().MakePick(false);
        s.c().MakePick(true);
        QCOMPARE(s.connection->written(), QString());
        QCOMPARE(s.c().pack().rowCount(), 14);
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 1);
    }

    void lastCardGivesAnEmptyPass()
    {
        Booster s;
        s.deliver(QStringLiteral("BOOSLLonely Marsh|~"));
        s.c().setSelectedRow(0);
        s.c().MakePick(false);
        // The pass is sent even with nothing left, as BPCK with an empty payload.
        QCOMPARE(s.connection->take(), QStringLiteral("CARDLLonely Marsh~BPCK~"));
        QCOMPARE(s.c().pack().rowCount(), 0);
    }

    void noSelectionNoPick()
    {
        Booster s;
        s.deliver(QStringLiteral("BOOS") + packOf(3) + QStringLiteral("~"));
        s.c().setSelectedRow(3);  // past the last row: nothing is selected
        QCOMPARE(s.c().selectedRow(), -1);
        s.c().MakePick(false);
        QCOMPARE(s.connection->written(), QString());
        // A pick without a selection does not use up the turn: the pack stays open and black, so
        // the player can still choose.
        QVERIFY(s.c().pickEnabled());
        QCOMPARE(s.c().packInk(), Ink::Black);
    }

    void automaticPickTakesARandomRow()
    {
        Booster s;
        s.deliver(QStringLiteral("BOOS") + packOf(4) + QStringLiteral("~"));
        // The row is the random number times the row count, cut down to a whole number: 0.74 * 4 =
        // 2.96 gives row 2, GCard03.
        static_cast<ScriptedRandom&>(s.session->random()).script({0.74});
        QSignalSpy selected(&s.c(), &DraftClient::selectedRowChanged);
        s.c().MakePick(true);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 2);
        QCOMPARE(s.connection->take(), QStringLiteral("CARDGCard03~BPCKBCard01|UCard02|RCard04|~"));
    }

    void markerColours_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QList<int>>("groups");
        // Each list of groups is one longer than its pack; the final -1 is the row past the end.
        QTest::newRow("the table") << "BA|UB|GC|RD|WE|AF|MG|LH|" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, -1};
        // The carried colour runs through several unknown letters in a row: G gives 2, X and ?
        // keep 2, R sets 3. This differs from PickedCards, which files an unknown letter as black.
        QTest::newRow("unknown takes the previous colour") << "GElk|XOdd|?Odder|RShock|" << QList<int>{2, 2, 2, 3, -1};
        QTest::newRow("unknown first is black") << "XOdd|UTide|" << QList<int>{0, 1, -1};
        QTest::newRow("lower case is not a colour") << "Uisle|gForest|" << QList<int>{1, 1, -1};
    }
    void markerColours()
    {
        QFETCH(QString, pack);
        QFETCH(QList<int>, groups);
        Booster s;
        s.deliver(QStringLiteral("BOOS") + pack + QStringLiteral("~"));
        for (int row = 0; row < groups.size(); ++row)
            QCOMPARE(s.c().pack().markerGroup(row), groups.at(row));
    }

    void atMostSixteenEntries()
    {
        Booster s;
        s.deliver(QStringLiteral("BOOS") + packOf(18) + QStringLiteral("~"));
        QCOMPARE(s.c().pack().rowCount(), 16);
        // Entries 17 and 18 are dropped. Entry 16 has index 15 % 8 = 7, the L.
        QCOMPARE(s.c().packEntries().last(), QStringLiteral("LCard16"));
        // A new pack replaces the old one whole.
        s.deliver(QStringLiteral("BOOSGElk|~"));
        QCOMPARE(s.c().packEntries(), QStringList{"GElk"});
        // Row 1 held a blue card in the previous pack, so a marker left over from it would show
        // here.
        QCOMPARE(s.c().pack().markerGroup(1), -1);
    }

    void flashOnlyWithoutTheFocus_data()
    {
        QTest::addColumn<bool>("focus");
        QTest::newRow("focused") << true;
        QTest::newRow("not focused") << false;
    }
    void flashOnlyWithoutTheFocus()
    {
        QFETCH(bool, focus);
        Booster s;
        // Without the focus is the starting state, so the "not focused" case sets the value it
        // already has.
        QVERIFY(!s.c().hasFocus());
        s.c().setHasFocus(focus);
        QSignalSpy flashes(&s.c(), &DraftClient::flashRequested);
        s.deliver(QStringLiteral("BOOSGElk|~"));
        QCOMPARE(flashes.count(), focus ? 0 : 1);
    }

    // In a Rochester draft the open pack is shown, but only the turn lets the player pick.
    void rochesterPackDoesNotInviteAPick()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("INFOR125~BOOSGElk|RShock|~"));
        QCOMPARE(s.client().packEntries(), (QStringList{"GElk", "RShock"}));
        QVERIFY(!s.client().pickEnabled());
        s.client().setSelectedRow(0);
        // The selected row is valid, so the missing turn alone is what stops this pick.
        s.client().MakePick(false);
        QCOMPARE(s.connection->written(), QString());
    }

    // Ann on slot 2 at seat 1 of a timed Rochester draft: a review, her turn running out, the
    // server's word of the pick, then the pause after the pack.
    void rochesterTurnThroughTheClient()
    {
        ClientSession s;
        s.greetAs(2);
        DraftClient& c = s.client();
        s.deliver(QStringLiteral("NAME0Bob~NAME1Ann~SEAT00~SEAT11~INFOR125~BOOSGElk|RShock|UTide|~REVW~"));
        QCOMPARE(s.connection->take(), QString());
        QCOMPARE(c.packInk(), Ink::Grey);
        // A timed review starts at 20. Twenty ticks bring it to zero, and the twenty-first sends
        // RROK.
        for (int i = 0; i < 21; ++i)
            c.rochester().reviewTick();
        QCOMPARE(s.connection->take(), QStringLiteral("RROK~"));

        // TURN counts seats from 1, while the names and RPCK count from 0: TURN2 is Ann at seat 1.
        s.deliver(QStringLiteral("RSTA0~RSTA1~TURN2~"));
        QVERIFY(c.pickEnabled());
        QCOMPARE(c.packInk(), Ink::Black);
        QVERIFY(c.rochesterNameEnabled(1));
        QVERIFY(!c.rochesterNameEnabled(0));
        // 0.5 * 3 = 1.5, cut down to row 1, RShock.
        static_cast<ScriptedRandom&>(s.session->random()).script({0.5});
        // INFOR125 sets 25 seconds per pick, so the time runs out one tick after zero, on the
        // twenty-sixth.
        for (int i = 0; i < 26; ++i)
            c.rochester().pickTick();
        QCOMPARE(s.connection->take(), QStringLiteral("CARDRShock~RAND~RPCK1~"));
        // The card already counts as picked and is in the sideboard, but the row stays until the
        // server confirms it, so that all players remove it on the same message.
        QCOMPARE(c.packEntries(), (QStringList{"GElk", "RShock", "UTide"}));
        QVERIFY(!c.pickEnabled());
        QCOMPARE(c.packInk(), Ink::Grey);
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 1);
        QCOMPARE(c.picked().pickOrderLines(), QStringList{"Shock"});

        QSignalSpy removed(&c, &DraftClient::packRowRemoved);
        // Seat 1, row 1, and a "!" for a pick made by the clock, which turns "picked" into
        // "goofgrabbed" in the history.
        s.deliver(QStringLiteral("RPCK11!~"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(c.packEntries(), (QStringList{"GElk", "UTide"}));
        QCOMPARE(c.pack().markerGroup(1), 1);
        QCOMPARE(c.rochester().history().last(), QStringLiteral("Ann goofgrabbed Shock"));
        QCOMPARE(c.selectedRow(), -1);

        // Bob's turn: nothing here may be picked.
        s.deliver(QStringLiteral("TURN1~"));
        c.setSelectedRow(0);
        c.MakePick(false);
        QCOMPARE(s.connection->take(), QString());
        // Bob takes row 0, the Elk, which moves UTide up to row 0; the row Ann sends next refers
        // to the pack as it stands now.
        s.deliver(QStringLiteral("RPCK00~TURN2~"));
        c.setSelectedRow(0);
        c.MakePick(false);
        QCOMPARE(s.connection->take(), QStringLiteral("CARDUTide~RPCK0~"));
        s.deliver(QStringLiteral("RPCK10~RPAU~"));
        QCOMPARE(c.pack().rowCount(), 0);
        QVERIFY(c.rochester().okVisible());
        c.rochester().confirmPause();
        QCOMPARE(s.connection->take(), QStringLiteral("RPOK~"));
    }

    void overHandsThePicksToTheDeckBuilder()
    {
        Booster s;
        // A fresh BOOS before each pick is needed, since one pack allows one pick. Row 0 gives
        // Elk, Tide and Bear.
        for (const char* pack : {"GElk|RShock|", "UTide|", "GBear|LMarsh|"}) {
            s.deliver(QStringLiteral("BOOS%1~").arg(QLatin1String(pack)));
            s.c().setSelectedRow(0);
            s.c().MakePick(false);
        }
        s.deliver(QStringLiteral("OVER~"));
        const DeckBuilder& deck = s.session->deckBuilder();
        // The slots are the colour groups 0 to 7: Tide in 1, then Elk and Bear in 2 in the order
        // they were picked.
        QCOMPARE(deck.groups(), (QStringList{"", "Tide|", "Elk|Bear|", "", "", "", "", ""}));
        QCOMPARE(deck.sideboardCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestPicking)
#include "tst_picking.moc"
