/*
 * Plays a Rochester draft for one player without a server and reads the result off a
 * RochesterTableView. The Fixture seats three players, lays out a pack of four cards and lets the
 * view follow the picking logic; the tests then call the handlers for server messages and the
 * timer ticks by hand, so no real time passes. Names, last picks, countdown and history are
 * checked after each step. Requests made by the picking logic are gathered in one list and
 * compared at the end of the round.
 */
#include "Widgets.h"
#include "ListLines.h"
#include "gui/client/RochesterTableView.h"

#include "FakeConnection.h"
#include "ScriptedRandom.h"

#include "core/client/PackOnDisplay.h"
#include "core/client/ClientLink.h"
#include "core/client/PickedCards.h"
#include "core/client/RochesterPicking.h"
#include "core/client/TableModel.h"
#include "gui/base/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
} // namespace

class TestRochesterTableView : public QObject {
    Q_OBJECT

    // A table at its place in a window, following the Rochester side of Ann, seated at 1
    // between Bob and Cy, as the server's messages set up the table.
    struct Fixture {
        // Zero seconds sets up an untimed draft.
        explicit Fixture(int seconds = 25)
        {
            QObject::connect(&picking, &RochesterPicking::sendRequested, [this](const QString& t) { sent.append(t); });
            // Slots count from 1 here, so slot 2 is Ann, who sits at seat 1 in the messages below.
            table.setMySlot(2);
            const QStringList names{"Bob", "Ann", "Cy"};
            for (int i = 0; i < names.size(); ++i) {
                // Gives 0Bob, 1Ann and 2Cy, followed by the seat messages 00, 11 and 22, since
                // arg() fills both places.
                table.onName(QString::number(i) + names.at(i));
                table.onSeat(QStringLiteral("%1%1").arg(i));
            }
            // The digit after R tells timed from untimed: R125 is 25 seconds a pick, R025 is
            // untimed although it carries a number too.
            table.onInfo(seconds > 0 ? QStringLiteral("R1%1").arg(seconds) : QStringLiteral("R025"));
            display.show(QStringLiteral("GElk|RShock|UTide|AReliquary of Hollow Names and Echoes|"), false);
            window.resize(Twips::size(5865, 7200));
            view = Twips::place<RochesterTableView>(&window, "fraRoch", 0, 3600, 5655, 3135);
            // The view starts to follow after the table is complete, so it must take over names
            // and timing already set, not just later changes.
            view->follow(picking, table);
            window.show();
        }
        void pick(int row)
        {
            // MakePick() takes the row selected in the pack, so the selection comes first.
            display.setSelectedRow(row);
            picking.MakePick(false);
        }
        // The order matters: display is built on random, and picking on display, table and picked.
        // The window comes after them, so the view is destroyed before what it follows.
        PickedCards picked;
        ScriptedRandom random;
        PackOnDisplay display{random};
        TableModel table;
        RochesterPicking picking{display, table, picked};
        QWidget window;
        RochesterTableView* view = nullptr;
        QStringList sent;
    };

private slots:
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<int>("seat");
        QTest::addColumn<QRect>("name");
        QTest::addColumn<QRect>("box");
        // For each seat the left and top of the name, then of the box, which starts 240 twips
        // lower. Seats run clockwise from the upper left.
        const int places[8][4] = {{600, 120, 600, 360},     {3000, 120, 3000, 360},   {3360, 720, 3360, 960},
                                  {3360, 1320, 3360, 1560}, {3000, 1920, 3000, 2160}, {600, 1920, 600, 2160},
                                  {120, 1320, 120, 1560},   {120, 720, 120, 960}};
        for (int seat = 0; seat < 8; ++seat) {
            const int* p = places[seat];
            QTest::addRow("seat %d", seat) << seat << Twips::rect(p[0], p[1], 2295, 255) << Twips::rect(p[2], p[3], 2295, 285);
        }
    }
    void controlsAtTheirPlaces()
    {
        QFETCH(int, seat);
        QFETCH(QRect, name);
        QFETCH(QRect, box);
        Fixture f;
        RochesterTableView& v = *f.view;
        // Controls of a row carry their index in the object name, as in lblNameR(3); this checks
        // that the helper finds the same one.
        QCOMPARE(v.findChild<QLabel*>(QStringLiteral("lblNameR(%1)").arg(seat)), child<QLabel>(&v, "lblNameR", seat));
        QCOMPARE(child<QLabel>(&v, "lblNameR", seat)->geometry(), name);
        QCOMPARE(child<QLineEdit>(&v, "txtLastPick", seat)->objectName(), QStringLiteral("txtLastPick(%1)").arg(seat));
        QCOMPARE(child<QLineEdit>(&v, "txtLastPick", seat)->geometry(), box);
        QVERIFY(child<QLineEdit>(&v, "txtLastPick", seat)->font().bold());
        QVERIFY(child<QLineEdit>(&v, "txtLastPick", seat)->isReadOnly());
        QCOMPARE(child<QLineEdit>(&v, "txtLastPick", seat)->text(), QString());

        QCOMPARE(v.geometry(), Twips::rect(0, 3600, 5655, 3135));
        QCOMPARE(v.frameShape(), QFrame::NoFrame);
        auto* lblTick = child<QLabel>(&v, "lblTick");
        QCOMPARE(lblTick->geometry(), Twips::rect(2640, 1200, 615, 375));
        QCOMPARE(lblTick->text(), QStringLiteral(":00"));
        QCOMPARE(lblTick->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(lblTick->font().pointSize(), 18);
        QVERIFY(lblTick->font().bold());
        // With no countdown running the clock reads :00 and is greyed out.
        QVERIFY(!lblTick->isEnabled());
        auto* lstHistory = child<QListWidget>(&v, "lstHistory");
        QCOMPARE(lstHistory->geometry(), Twips::rect(120, 2640, 5535, 450));
        QCOMPARE(lstHistory->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(lstHistory->font().bold());
        // The history starts with two blank lines, so a first message appears on the lower line
        // and moves up with the next.
        QCOMPARE(lines(lstHistory), (QStringList{" ", " "}));
        // cmdOK stands at (5280, 3600) of the window.
        QCOMPARE(child<QPushButton>(&v, "cmdOK")->mapTo(&f.window, QPoint(0, 0)),
            Twips::rect(5280, 3600, 0, 0).topLeft());
        QCOMPARE(child<QPushButton>(&v, "cmdOK")->size(), Twips::size(375, 255));
        QCOMPARE(child<QPushButton>(&v, "cmdOK")->text(), QStringLiteral("&OK"));
        QVERIFY(!child<QPushButton>(&v, "cmdOK")->isVisible());
    }

    void aRoundAsThePlayerSeesIt()
    {
        Fixture f;
        RochesterTableView& v = *f.view;
        QCOMPARE(child<QLabel>(&v, "lblNameR", 0)->text(), QStringLiteral("Bob"));
        QCOMPARE(child<QLabel>(&v, "lblNameR", 2)->text(), QStringLiteral("Cy"));
        // Just three players are seated, so the remaining seats have no name.
        QCOMPARE(child<QLabel>(&v, "lblNameR", 3)->text(), QString());
        f.picking.onReview();
        auto* lstHistory = child<QListWidget>(&v, "lstHistory");
        QCOMPARE(lines(lstHistory), (QStringList{" ", "20 seconds for pack review..."}));
        auto* lblTick = child<QLabel>(&v, "lblTick");
        QCOMPARE(lblTick->text(), QStringLiteral(":20"));
        QVERIFY(lblTick->isEnabled());
        QVERIFY(lblTick->isVisible());
        // One tick more than the 20 seconds shown. After it the clock is greyed out but stays
        // visible, as the draft is timed.
        for (int i = 0; i < 21; ++i)
            f.picking.reviewTick();
        QCOMPARE(lblTick->text(), QStringLiteral(":00"));
        QVERIFY(!lblTick->isEnabled());
        QVERIFY(lblTick->isVisible());

        // Turns count players from 1, so 1 is Bob at seat 0. It is not Ann's turn, so the clock
        // does not start.
        f.picking.onTurn(QStringLiteral("1"));
        QVERIFY(child<QLabel>(&v, "lblNameR", 0)->isEnabled());
        QVERIFY(!child<QLabel>(&v, "lblNameR", 1)->isEnabled());
        QCOMPARE(lblTick->text(), QStringLiteral(":00"));
        // A pick message holds the seat, counted from 0, and the row in the pack: seat 0 takes row
        // 1, Shock.
        f.picking.onPick(QStringLiteral("01"));
        QCOMPARE(child<QLineEdit>(&v, "txtLastPick", 0)->text(), QStringLiteral("Shock"));
        QCOMPARE(lines(lstHistory), (QStringList{"20 seconds for pack review...", "Bob picked Shock"}));

        f.picking.onTurn(QStringLiteral("2"));
        // Ann's own turn starts the clock at the 25 seconds announced.
        QVERIFY(child<QLabel>(&v, "lblNameR", 1)->isEnabled());
        QCOMPARE(lblTick->text(), QStringLiteral(":25"));
        QVERIFY(lblTick->isEnabled());
        f.picking.pickTick();
        QCOMPARE(lblTick->text(), QStringLiteral(":24"));
        // Shock has left the pack, so row 1 is now Tide. Making the pick stops the clock without
        // waiting for the server's pick message.
        f.pick(1);
        QCOMPARE(lblTick->text(), QStringLiteral(":00"));
        QVERIFY(!lblTick->isEnabled());
        f.picking.onPick(QStringLiteral("11"));
        QCOMPARE(child<QLineEdit>(&v, "txtLastPick", 1)->text(), QStringLiteral("Tide"));
        QCOMPARE(lines(lstHistory), (QStringList{"Bob picked Shock", "Ann picked Tide"}));

        // A name wider than its box is read from its start and ends in an ellipsis; the whole
        // name is its tool tip. A name that fits shows whole.
        f.picking.onTurn(QStringLiteral("3"));
        // Elk and the long name are left, and row 1 is the long one.
        f.picking.onPick(QStringLiteral("21"));
        QLineEdit* cy = child<QLineEdit>(&v, "txtLastPick", 2);
        const QString longName = QStringLiteral("Reliquary of Hollow Names and Echoes");
        QVERIFY(cy->fontMetrics().horizontalAdvance(longName) > cy->width());
        QVERIFY2(cy->text().endsWith(QChar(0x2026)), qPrintable(cy->text()));
        // Without the ellipsis the shown text must be a plain beginning of the name; the next two
        // checks make sure it is neither cut too short nor still too wide.
        QVERIFY(longName.startsWith(cy->text().chopped(1)));
        QVERIFY(cy->text().size() > 10);
        QVERIFY(cy->fontMetrics().horizontalAdvance(cy->text()) < cy->width());
        // A line edit scrolls to its cursor, so the cursor at 0 keeps the start of the name in
        // view.
        QCOMPARE(cy->cursorPosition(), 0);
        QCOMPARE(cy->toolTip(), longName);
        QCOMPARE(child<QLineEdit>(&v, "txtLastPick", 1)->toolTip(), QString());

        // A pause brings up the OK button and greys out all names until the player confirms.
        f.picking.onPause();
        auto* cmdOK = child<QPushButton>(&v, "cmdOK");
        QVERIFY(cmdOK->isVisible());
        for (QLabel* name : indexed<QLabel>(&v, "lblNameR"))
            QVERIFY(!name->isEnabled());
        QTest::mouseClick(cmdOK, Qt::LeftButton);
        QVERIFY(!cmdOK->isVisible());
        // In order: the end of the review, Ann's card with its colour letter, the row she took,
        // and the answer to the pause. The picks of Bob and Cy send nothing.
        QCOMPARE(f.sent, (QStringList{"RROK~", "CARDUTide~", "RPCK1~", "RPOK~"}));
    }

    void untimedCountdownShowsOnlyInReviews()
    {
        Fixture f(0);
        RochesterTableView& v = *f.view;
        // The announcement of an untimed draft hid it before the table was followed.
        auto* lblTick = child<QLabel>(&v, "lblTick");
        QVERIFY(!lblTick->isVisible());
        f.picking.onReview();
        // A review is timed even in an untimed draft, so the clock appears for its 5 seconds.
        QVERIFY(lblTick->isVisible());
        QCOMPARE(lblTick->text(), QStringLiteral(":05"));
        QCOMPARE(lines(child<QListWidget>(&v, "lstHistory")).last(),
            QStringLiteral("5 seconds for pack review (untimed draft)"));
        // Again one tick more than the seconds shown; here the clock is hidden afterwards, not
        // just greyed out.
        for (int i = 0; i < 6; ++i)
            f.picking.reviewTick();
        QVERIFY(!lblTick->isVisible());
        // This is Ann's own turn, where a timed draft would start the clock.
        f.picking.onTurn(QStringLiteral("2"));
        QVERIFY(!lblTick->isVisible());
    }
};

QTEST_MAIN(TestRochesterTableView)
#include "tst_rochestertableview.moc"
