/*
 * Tests RochesterPicking mostly on its own, with a real pack, table and pick list around it but no
 * connection: the handlers are called directly and the text it asks to send is collected. A round
 * goes from review to turn to pick to pause, and a pick has two halves. MakePick sends the card
 * and records it, and onPick later removes the row for every player. Countdowns are advanced by
 * calling the tick methods, so no test waits for real seconds. The last test repeats the round
 * through a full client.
 */
#include "ClientSession.h"
#include "FakeConnection.h"
#include "ScriptedRandom.h"

#include "core/client/PackOnDisplay.h"
#include "core/client/PickedCards.h"
#include "core/client/RochesterPicking.h"
#include "core/client/TableModel.h"
#include "core/deck/DeckBuilder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using Ink = PackOnDisplay::Ink;

namespace {
// Four rows, 0 to 3, in colour groups 2, 3, 1 and 7; row 4 is the first one out of range.
const QString kPack = QStringLiteral("GElk|RShock|UTide|LMarsh|");

// One player's Rochester side over a pack of its own, seated as the server would seat Bob,
// Ann and Cy at seats 0, 1 and 2: what it sends is collected in order.
struct Player {
    // Zero seconds stands for an untimed draft.
    explicit Player(int seat, int seconds = 25)
    {
        // The lambda keeps a pointer to this Player, so a Player must stay where it was built. The
        // connection ends together with picking.
        QObject::connect(&picking, &RochesterPicking::sendRequested, [this](const QString& text) { sent.append(text); });
        // Slots count from 1 and seats from 0, so Ann at seat 1 has slot 2.
        table.setMySlot(seat + 1);
        const QStringList names{"Bob", "Ann", "Cy"};
        for (int i = 0; i < names.size(); ++i) {
            table.onName(QString::number(i) + names.at(i));
            // A single arg() fills both places: 1 becomes "11".
            table.onSeat(QStringLiteral("%1%1").arg(i));
        }
        // The digit after R says whether the draft is timed: "R125" gives 25 seconds, while "R025"
        // is untimed although it also carries a number.
        table.onInfo(seconds > 0 ? QStringLiteral("R1%1").arg(seconds) : QStringLiteral("R025"));
        // The pack is shown with the pick closed, so only onTurn can open it.
        display.show(kPack, false);
    }
    // Returns what was sent since the last call and clears it. An empty list therefore proves that
    // nothing went out in between.
    QStringList take()
    {
        const QStringList all = sent;
        sent.clear();
        return all;
    }
    // Takes the tick method as a member pointer, so reviews and turns share one helper.
    void ticks(int n, void (RochesterPicking::*slot)())
    {
        for (int i = 0; i < n; ++i)
            (picking.*slot)();
    }
    // A pick by hand of the given row.
    void pick(int row)
    {
        // The row is passed on unchecked, which lets a test try -1 or a row past the end.
        display.setSelectedRow(row);
        picking.MakePick(false);
    }
    const PackOnDisplay& pack() const { return display; }

    // Members are built in the order they are declared. The display needs random, and picking
    // needs the display, the table and the pick list, so those four must stay above picking.
    PickedCards picked;
    ScriptedRandom random;
    PackOnDisplay display{random};
    TableModel table;
    RochesterPicking picking{display, table, picked};
    QStringList sent;
};

// The countdown as it is shown, padded to two digits: 5 gives ":05".
QString two(int n) { return QStringLiteral(":%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

class TestRochesterPicking : public QObject {
    Q_OBJECT

private slots:
    void reviewCountsDownThenReports_data()
    {
        QTest::addColumn<int>("pickSeconds");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("line");
        QTest::newRow("timed") << 25 << 20 << "20 seconds for pack review...";
        QTest::newRow("untimed") << 0 << 5 << "5 seconds for pack review (untimed draft)";
    }
    void reviewCountsDownThenReports()
    {
        QFETCH(int, pickSeconds);
        QFETCH(int, from);
        QFETCH(QString, line);
        Player p(1, pickSeconds);
        // The spies come after the constructor, so the changes made by seating and by onInfo are
        // not counted.
        QSignalSpy names(&p.table, &TableModel::rochesterNameEnabledChanged);
        QSignalSpy ink(&p.display, &PackOnDisplay::inkChanged);
        p.picking.onReview();
        // The history holds two lines and starts with two blanks, so the first message leaves one
        // blank above it.
        QCOMPARE(p.picking.history(), (QStringList{" ", line}));
        QCOMPARE(p.picking.tickText(), two(from));
        QVERIFY(p.picking.tickEnabled());
        QVERIFY(p.table.countdownShown());
        QVERIFY(p.picking.tmrReview().isActive());
        // One signal for each of the eight seats, though only three are taken. Argument 0 is the
        // seat and argument 1 whether its name is enabled.
        QCOMPARE(names.count(), 8);
        for (const QList<QVariant>& change : names)
            QVERIFY(!change.at(1).toBool());
        QCOMPARE(ink.count(), 1);
        QCOMPARE(p.display.ink(), Ink::Grey);

        // From 20 this makes twenty ticks, showing ":19" down to ":00", and none of them may send
        // anything.
        for (int left = from - 1; left >= 0; --left) {
            p.picking.reviewTick();
            QCOMPARE(p.picking.tickText(), two(left));
        }
        QCOMPARE(p.take(), QStringList());
        // Reported one second after ":00" showed.
        p.picking.reviewTick();
        QCOMPARE(p.take(), QStringList{"RROK~"});
        QCOMPARE(p.picking.tickText(), QStringLiteral(":00"));
        QVERIFY(!p.picking.tickEnabled());
        // An untimed draft needs the countdown for the review only and hides it again; a timed one
        // keeps it for the turns.
        QCOMPARE(p.table.countdownShown(), pickSeconds > 0);
        QVERIFY(!p.picking.tmrReview().isActive());
        // A tick that comes after the end must not report the review a second time.
        p.picking.reviewTick();
        QCOMPARE(p.take(), QStringList());
    }

    void timedTurnRunsOutIntoARandomPick()
    {
        Player me(1);
        Player bob(0);
        QSignalSpy drafted(&me.picked, &PickedCards::cardDrafted);
        QSignalSpy selected(&me.display, &PackOnDisplay::selectedRowChanged);
        // Both players get the same message, "2" for seat 1. Only Ann, whose seat it is, may open
        // the pick and start a countdown.
        me.picking.onTurn(QStringLiteral("2"));
        bob.picking.onTurn(QStringLiteral("2"));
        QVERIFY(me.display.pickOpen());
        QCOMPARE(me.display.ink(), Ink::Black);
        QCOMPARE(me.picking.tickText(), QStringLiteral(":25"));
        QVERIFY(me.picking.tickEnabled());
        QVERIFY(!bob.display.pickOpen());
        QVERIFY(!bob.picking.tmrRoch().isActive());

        // 0.74 * 4 = 2.96, cut down to row 2, UTide.
        me.random.script({0.74});
        // Twenty-five ticks go from ":25" to ":00" without a pick; the next one makes it.
        me.ticks(25, &RochesterPicking::pickTick);
        QCOMPARE(me.picking.tickText(), QStringLiteral(":00"));
        QCOMPARE(me.take(), QStringList());
        me.picking.pickTick();
        // RAND goes between the card and its row, and only for a pick made by the clock; a pick by
        // hand sends CARD and RPCK alone.
        QCOMPARE(me.take(), (QStringList{"CARDUTide~", "RAND~", "RPCK2~"}));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 2);
        QCOMPARE(drafted.count(), 1);
        QCOMPARE(drafted.at(0).at(0).toString(), QStringLiteral("UTide"));
        QVERIFY(!me.display.pickOpen());
        QCOMPARE(me.display.ink(), Ink::Grey);
        QVERIFY(!me.picking.tickEnabled());
        // The pick is recorded when it is sent, not when the server repeats it; onPick below must
        // therefore not add it again.
        QCOMPARE(me.picked.pickOrderLines(), QStringList{"Tide"});
        QVERIFY(!me.picking.tmrRoch().isActive());
        me.picking.pickTick();
        QCOMPARE(me.take(), QStringList());

        // The server tells everybody, and everybody sees the same.
        for (Player* p : {&me, &bob}) {
            // Seat 1, row 2, and "!" for a pick by the clock. The player who picked and the one
            // who watched go through the same code, which keeps their packs alike row by row.
            p->picking.onPick(QStringLiteral("12!"));
            QCOMPARE(p->picking.history().last(), QStringLiteral("Ann goofgrabbed Tide"));
            QCOMPARE(p->picking.lastPick(1), QStringLiteral("Tide"));
            QCOMPARE(p->display.entries(), (QStringList{"GElk", "RShock", "LMarsh"}));
            // LMarsh moved up from row 3 and brought its land marker along.
            QCOMPARE(p->pack().markerGroup(2), 7);
            QCOMPARE(p->display.selectedRow(), -1);
        }
    }

    void ownPickLeavesOnlyWithTheServersWord()
    {
        // Cy in an untimed draft, so no countdown can make the pick for him.
        Player me(2, 0);
        QSignalSpy removed(&me.display, &PackOnDisplay::rowRemoved);
        QSignalSpy hide(&me.picking, &RochesterPicking::cardWindowHideRequested);
        me.picking.onTurn(QStringLiteral("3"));
        me.pick(1);
        QCOMPARE(me.take(), (QStringList{"CARDRShock~", "RPCK1~"}));
        // Picking also asks for the card window to be closed.
        QCOMPARE(hide.count(), 1);
        // Removing the row here as well as in onPick would take out two cards: after Shock, row 1
        // is UTide.
        QCOMPARE(me.pack().rowCount(), 4);
        QCOMPARE(removed.count(), 0);
        // One card per turn.
        me.pick(0);
        QCOMPARE(me.take(), QStringList());

        // Without the "!" the history says "picked".
        me.picking.onPick(QStringLiteral("21"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 1);
        QCOMPARE(me.display.entries(), (QStringList{"GElk", "UTide", "LMarsh"}));
        QCOMPARE(me.picking.history().last(), QStringLiteral("Cy picked Shock"));
        QCOMPARE(me.picking.lastPick(2), QStringLiteral("Shock"));
    }

    void noPickWithoutTurnOrRow()
    {
        Player me(1);
        // Before any turn, a valid row and an automatic pick are both ignored.
        me.pick(0);
        me.picking.MakePick(true);
        QCOMPARE(me.take(), QStringList());

        me.picking.onTurn(QStringLiteral("2"));
        // On the turn, a row outside 0 to 3 selects nothing. The pick stays open and the countdown
        // goes on, so the player loses only the click.
        me.pick(-1);
        me.pick(4);
        QCOMPARE(me.take(), QStringList());
        QVERIFY(me.display.pickOpen());
        QVERIFY(me.picking.tmrRoch().isActive());

        // A pick by hand stops the countdown; its ticks do nothing more.
        me.ticks(3, &RochesterPicking::pickTick);
        me.pick(3);
        QCOMPARE(me.take(), (QStringList{"CARDLMarsh~", "RPCK3~"}));
        // The three earlier ticks left 22 seconds, so thirty more would run out and make a second
        // pick if the countdown were still counting.
        me.ticks(30, &RochesterPicking::pickTick);
        QCOMPARE(me.take(), QStringList());
    }

    void turnEnablesOnlyThePickersName()
    {
        Player me(1);
        QSignalSpy names(&me.table, &TableModel::rochesterNameEnabledChanged);
        // "3" is seat 2, Cy, so Ann only watches and her own pick stays closed.
        me.picking.onTurn(QStringLiteral("3"));
        QCOMPARE(names.count(), 8);
        // The signals and the stored state are both checked, since a view could follow either one.
        for (const QList<QVariant>& change : names)
            QCOMPARE(change.at(1).toBool(), change.at(0).toInt() == 2);
        for (int seat = 0; seat < 8; ++seat)
            QCOMPARE(me.table.rochesterNameEnabled(seat), seat == 2);
        QVERIFY(!me.display.pickOpen());
        QVERIFY(!me.picking.tmrRoch().isActive());
    }

    void untimedDraftShowsTheCountdownOnlyInReviews()
    {
        Player me(0, 0);
        // The untimed draft's description hid the countdown; the table model keeps its state.
        QVERIFY(!me.table.countdownShown());
        QSignalSpy shown(&me.table, &TableModel::countdownShownChanged);
        me.picking.onReview();
        QCOMPARE(shown.count(), 1);
        QVERIFY(shown.at(0).at(0).toBool());
        QVERIFY(me.table.countdownShown());
        // Five ticks bring the untimed review from 5 to zero, and the sixth reports it.
        me.ticks(6, &RochesterPicking::reviewTick);
        QCOMPARE(me.take(), QStringList{"RROK~"});
        QVERIFY(!me.table.countdownShown());

        me.picking.onTurn(QStringLiteral("1"));
        QVERIFY(me.display.pickOpen());
        QVERIFY(!me.picking.tmrRoch().isActive());
        QVERIFY(!me.table.countdownShown());
        // Two changes in all, shown for the review and hidden after it; the turn must not add
        // another.
        QCOMPARE(shown.count(), 2);
        // More ticks than any countdown used here, and still no pick: an untimed turn waits for
        // the player.
        me.ticks(40, &RochesterPicking::pickTick);
        QCOMPARE(me.take(), QStringList());
        me.pick(0);
        QCOMPARE(me.take(), (QStringList{"CARDGElk~", "RPCK0~"}));
        QVERIFY(!me.table.countdownShown());
        QCOMPARE(shown.count(), 2);
    }

    void historyKeepsTheLastTwoLines()
    {
        Player me(1);
        QSignalSpy changes(&me.picking, &RochesterPicking::historyChanged);
        QCOMPARE(me.picking.history(), (QStringList{" ", " "}));
        me.picking.onReview();
        // Each pick takes row 0 of what is left: Elk for Bob, then Shock for Cy, then Tide for
        // Ann. The row number stays 0 while the card changes.
        me.picking.onPick(QStringLiteral("00"));
        me.picking.onPick(QStringLiteral("20!"));
        QCOMPARE(me.picking.history(), (QStringList{"Bob picked Elk", "Cy goofgrabbed Shock"}));
        me.picking.onPick(QStringLiteral("10"));
        me.picking.onPause();
        QCOMPARE(me.picking.history(), (QStringList{"Ann picked Tide", "Pack finished. Review drafted cards..."}));
        // One change each for the review, the three picks and the pause.
        QCOMPARE(changes.count(), 5);
        for (const QList<QVariant>& change : changes)
            QCOMPARE(change.at(0).toStringList().size(), 2);
        QCOMPARE(me.picking.lastPick(0), QStringLiteral("Elk"));
        // A seat that has not picked gives an empty string.
        QCOMPARE(me.picking.lastPick(3), QString());
    }

    void pauseWaitsForOk()
    {
        Player me(1);
        QSignalSpy names(&me.table, &TableModel::rochesterNameEnabledChanged);
        QSignalSpy hide(&me.picking, &RochesterPicking::cardWindowHideRequested);
        QVERIFY(!me.picking.paused());
        // OK without a pause sends nothing, so a stray click cannot confirm a pack early.
        me.picking.confirmPause();
        QCOMPARE(me.take(), QStringList());

        me.picking.onPause();
        QVERIFY(me.picking.paused());
        QCOMPARE(names.count(), 8);
        for (const QList<QVariant>& change : names)
            QVERIFY(!change.at(1).toBool());

        me.picking.confirmPause();
        QCOMPARE(me.take(), QStringList{"RPOK~"});
        QVERIFY(!me.picking.paused());
        QCOMPARE(hide.count(), 1);
        // The first OK ended the pause, so a second click sends no further RPOK.
        me.picking.confirmPause();
        QCOMPARE(me.take(), QStringList());
    }

    void badPayloadsChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("payload");
        // The good form is a seat digit, a row and at most one "!". "14" and "199" name rows past
        // the last one, 3; "1" and "1!!" have no row; the others break the form or the seat range.
        for (const char* p : {"14", "199", "8", "", "x1", "1", "1-1", "1!!", "11x", "0 1", "!"})
            QTest::newRow(qPrintable(QStringLiteral("RPCK ") + QLatin1String(p))) << "RPCK" << p;
        // Turns count from 1, so "0" is just below the eight seats and "9" just above them. "2!"
        // would be Ann's turn but for the extra character.
        for (const char* p : {"0", "9", "", "x", "12", "2!"})
            QTest::newRow(qPrintable(QStringLiteral("TURN ") + QLatin1String(p))) << "TURN" << p;
    }
    void badPayloadsChangeNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, payload);
        Player me(1);
        // Ann's turn is opened first, so a bad payload that closed the pick or changed the picker
        // would be noticed.
        me.picking.onTurn(QStringLiteral("2"));
        QSignalSpy history(&me.picking, &RochesterPicking::historyChanged);
        QSignalSpy names(&me.table, &TableModel::rochesterNameEnabledChanged);
        QSignalSpy removed(&me.display, &PackOnDisplay::rowRemoved);
        QSignalSpy enabled(&me.display, &PackOnDisplay::pickOpenChanged);
        if (command == QLatin1String("RPCK"))
            me.picking.onPick(payload);
        else
            me.picking.onTurn(payload);
        // Counts cannot be negative, so a sum of zero means that none of the four signals was
        // sent.
        QCOMPARE(history.count() + names.count() + removed.count() + enabled.count(), 0);
        QCOMPARE(me.pack().rowCount(), 4);
        QVERIFY(me.display.pickOpen());
        QCOMPARE(me.take(), QStringList());
    }
    // Ann on slot 2 at seat 1 of a timed Rochester draft, through the whole client: a review,
    // her turn running out, the server's word of the pick, then the pause after the pack.
    void rochesterTurnThroughTheClient()
    {
        ClientSession s;
        s.greetAs(2);
        DraftClient& c = s.client();
        // The checks go through the client's own pack and table here, so they also prove that the
        // client routes messages to these objects.
        PackOnDisplay& pack = c.pack();
        s.deliver(QStringLiteral("NAME0Bob~NAME1Ann~SEAT00~SEAT11~INFOR125~BOOSGElk|RShock|UTide|~REVW~"));
        QCOMPARE(s.connection->take(), QString());
        QCOMPARE(pack.ink(), Ink::Grey);
        // Twenty ticks to zero and one more to report.
        for (int i = 0; i < 21; ++i)
            c.rochester().reviewTick();
        QCOMPARE(s.connection->take(), QStringLiteral("RROK~"));

        s.deliver(QStringLiteral("RSTA0~RSTA1~TURN2~"));
        QVERIFY(pack.pickOpen());
        QCOMPARE(pack.ink(), Ink::Black);
        QVERIFY(c.table().rochesterNameEnabled(1));
        QVERIFY(!c.table().rochesterNameEnabled(0));
        // 0.5 * 3 = 1.5 gives row 1. static_cast checks nothing, so the session must really hold a
        // ScriptedRandom.
        static_cast<ScriptedRandom&>(s.session->random()).script({0.5});
        for (int i = 0; i < 26; ++i)
            c.rochester().pickTick();
        QCOMPARE(s.connection->take(), QStringLiteral("CARDRShock~RAND~RPCK1~"));
        QCOMPARE(pack.entries(), (QStringList{"GElk", "RShock", "UTide"}));
        QVERIFY(!pack.pickOpen());
        QCOMPARE(pack.ink(), Ink::Grey);
        // Filled by the pick itself, before the server's RPCK arrives.
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 1);
        QCOMPARE(c.picked().pickOrderLines(), QStringList{"Shock"});

        QSignalSpy removed(&pack, &PackOnDisplay::rowRemoved);
        s.deliver(QStringLiteral("RPCK11!~"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(pack.entries(), (QStringList{"GElk", "UTide"}));
        // UTide moved up into row 1, and its blue marker came with it.
        QCOMPARE(pack.markerGroup(1), 1);
        QCOMPARE(c.rochester().history().last(), QStringLiteral("Ann goofgrabbed Shock"));
        QCOMPARE(pack.selectedRow(), -1);

        // Bob's turn: nothing here may be picked.
        s.deliver(QStringLiteral("TURN1~"));
        pack.setSelectedRow(0);
        c.MakePick(false);
        QCOMPARE(s.connection->take(), QString());
        // Bob's pick removes the Elk, so Ann's next pick is row 0 of a pack with one card.
        s.deliver(QStringLiteral("RPCK00~TURN2~"));
        pack.setSelectedRow(0);
        c.MakePick(false);
        QCOMPARE(s.connection->take(), QStringLiteral("CARDUTide~RPCK0~"));
        s.deliver(QStringLiteral("RPCK10~RPAU~"));
        QCOMPARE(pack.rowCount(), 0);
        QVERIFY(c.rochester().paused());
        c.rochester().confirmPause();
        QCOMPARE(s.connection->take(), QStringLiteral("RPOK~"));
        // Shock and Tide, Ann's own picks; the Elk that Bob took must not be counted.
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRochesterPicking)
#include "tst_rochesterpicking.moc"
