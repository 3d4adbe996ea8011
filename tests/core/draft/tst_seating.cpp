/*
 * Checks how a random draw becomes a seating, and how rows of names are tested for holes. A draw
 * from 0 up to but not including 1 picks a number r below n!, and decodeOrder turns r into one
 * order of the taken rows. ScriptedRandom supplies the draws, so each result can be worked out by
 * hand. Rows and seats count from zero, except that slotOfSeat stores the row plus one and keeps 0
 * for an empty seat.
 */
#include "core/draft/Seating.h"

#include "ScriptedRandom.h"

#include <QtTest>

using namespace SeatingRules;

namespace {
const QString kFree = QStringLiteral(" ");
}

class TestSeating : public QObject {
    Q_OBJECT
private slots:
    void factorial_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("0! is 1") << 0 << qint64(1);
        QTest::newRow("1") << 1 << qint64(1);
        QTest::newRow("3") << 3 << qint64(6);
        QTest::newRow("4") << 4 << qint64(24);
        QTest::newRow("8") << 8 << qint64(40320);
        // A negative count yields 0, which no valid count does.
        QTest::newRow("negative") << -1 << qint64(0);
    }
    void factorial()
    {
        QFETCH(int, n);
        QFETCH(qint64, expected);
        QCOMPARE(Factorial(n), expected);
    }

    void decodeOrder_data()
    {
        QTest::addColumn<QList<int>>("slotList");
        QTest::addColumn<qint64>("r");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("four, r = 0 keeps the rows") << QList<int>{0, 1, 2, 3} << qint64(0) << QList<int>{0, 1, 2, 3};
        // 23 = 3*3! + 2*2! + 1*1!, so each step takes the last row that is left.
        QTest::newRow("four, r = 23 reverses") << QList<int>{0, 1, 2, 3} << qint64(23) << QList<int>{3, 2, 1, 0};
        // 13 = 2*3! + 0*2! + 1*1!: third, then first, then second of what is left.
        QTest::newRow("four, r = 13") << QList<int>{0, 1, 2, 3} << qint64(13) << QList<int>{2, 0, 3, 1};
        // 5 = 2*2! + 1*1!: the third of 0, 2, 3 is 3, then the second of 0, 2 is 2, then 0
        // remains. The digits pick positions in the list, not row numbers.
        QTest::newRow("three with a hole, r = 5") << QList<int>{0, 2, 3} << qint64(5) << QList<int>{3, 2, 0};
        QTest::newRow("one") << QList<int>{4} << qint64(0) << QList<int>{4};
        // Two rows have only the orders r = 0 and r = 1; a larger r must still give each row once.
        QTest::newRow("past the end stays in range") << QList<int>{0, 1} << qint64(7) << QList<int>{1, 0};
    }
    void decodeOrder()
    {
        QFETCH(QList<int>, slotList);
        QFETCH(qint64, r);
        QFETCH(QList<int>, order);
        // The namespace is spelled out because this test slot has the same name and would hide the
        // function.
        QCOMPARE(SeatingRules::decodeOrder(slotList, r), order);
    }

    // Every order of four players is reached by exactly one r.
    void everyOrderOnce()
    {
        QSet<QList<int>> seen;
        for (int r = 0; r < 24; ++r)
            seen.insert(SeatingRules::decodeOrder({0, 1, 2, 3}, r));
        // The set drops duplicates, so 24 entries from 24 calls mean no order came twice, and 4! =
        // 24 means none is left out.
        QCOMPARE(seen.size(), 24);
    }

    void randomSeatingDrawsOnce_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("draw 0") << 0.0 << QList<int>{0, 1, 2, 3};
        // The half puts the draw in the middle of its interval, where floating-point rounding
        // cannot tip it into a neighbour.
        QTest::newRow("draw in the 14th 24th gives r = 13") << 13.5 / 24.0 << QList<int>{2, 0, 3, 1};
        // 0.99999 * 24 = 23.99976, which must be cut down to 23 and not rounded up to 24.
        QTest::newRow("draw just under 1") << 0.99999 << QList<int>{3, 2, 1, 0};
        QTest::newRow("draw in the last 24th gives r = 23") << 23.5 / 24.0 << QList<int>{3, 2, 1, 0};
    }
    void randomSeatingDrawsOnce()
    {
        QFETCH(double, draw);
        QFETCH(QList<int>, order);
        ScriptedRandom random({draw});
        const Seating seating = randomSeating({"Ann", "Bob", "Cid", "Dee", kFree, kFree, kFree, kFree}, random);
        QCOMPARE(random.drawn, 1);
        QCOMPARE(seating.order(), order);
        QCOMPARE(seating.playerCount, 4);
        for (int seat = 0; seat < 4; ++seat) {
            // The two tables are inverses. With order 2, 0, 3, 1, slotOfSeat[0] is 3 and
            // seatOfSlot[2] is 0.
            QCOMPARE(seating.slotOfSeat[seat], order.at(seat) + 1);
            QCOMPARE(seating.seatOfSlot[order.at(seat)], seat);
        }
        QCOMPARE(seating.seatOfSlot[4], -1);
        QCOMPARE(seating.slotOfSeat[4], 0);
    }

    void randomSeatingSkipsFreeRows()
    {
        ScriptedRandom random({0.0});
        const Seating seating = randomSeating({"Ann", kFree, "Cid", "Dee", kFree, kFree, kFree, "Hal"}, random);
        // Draw 0 keeps the rows in their order, so row 7 gets seat 3 and the free rows take no
        // seat.
        QCOMPARE(seating.order(), (QList<int>{0, 2, 3, 7}));
        QCOMPARE(seating.seatOfSlot[1], -1);
    }

    void holes_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("hole");
        QTest::newRow("rows 0 to 2") << QStringList{"Ann", "Bob", "Cid", kFree, kFree, kFree, kFree, kFree} << false;
        // A hole is a free row with a taken one after it; free rows at the end do not count.
        QTest::newRow("rows 0, 2, 3") << QStringList{"Ann", kFree, "Cid", "Dee", kFree, kFree, kFree, kFree} << true;
        QTest::newRow("only row 7") << QStringList{kFree, kFree, kFree, kFree, kFree, kFree, kFree, "Hal"} << true;
        QTest::newRow("all eight") << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"} << false;
        QTest::newRow("nobody") << QStringList(8, kFree) << false;
    }
    void holes()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, hole);
        QCOMPARE(hasConnectionHole(rows), hole);
    }

    void fromOrderKeepsSeatsGapless()
    {
        // 9 and -1 are no rows and the second 5 is a duplicate. They are skipped without using up
        // a seat, so row 1 gets seat 1 and not seat 3.
        const Seating seating = Seating::fromOrder({5, 9, 5, 1, -1});
        QCOMPARE(seating.order(), (QList<int>{5, 1}));
        QCOMPARE(seating.seatOfSlot[5], 0);
        QCOMPARE(seating.seatOfSlot[1], 1);
    }
};

QTEST_GUILESS_MAIN(TestSeating)
#include "tst_seating.moc"
