/*
 * Drives a SeatFixing object without a window and checks its captions, enabled flags, colours,
 * selected seat, Seating and confirmed signal. Each test builds its own object and lays the eight
 * rows out with fill() before it clicks or confirms. Expected seatings are given as order(), which
 * lists zero-based rows in the order of their seats.
 */
#include "core/draft/SeatFixing.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// A free row is a single blank, not an empty string; the seat left over for it shows "-".
const QString kFree = QStringLiteral(" ");
const QStringList kThree{"Ann", "Bob", "Cid", kFree, kFree, kFree, kFree, kFree};

QStringList captions(const SeatFixing& f)
{
    QStringList c;
    for (int s = 0; s < SeatFixing::kSeats; ++s)
        c.append(f.caption(s));
    return c;
}
} // namespace

class TestSeatFixing : public QObject {
    Q_OBJECT
private slots:
    void threePlayersFillTheFirstSeats()
    {
        SeatFixing f;
        f.clear();
        f.fill(kThree);
        QCOMPARE(captions(f), (QStringList{"Ann", "Bob", "Cid", "-", "-", "-", "-", "-"}));
        for (int s = 0; s < 3; ++s) {
            QVERIFY(f.isEnabled(s));
            QCOMPARE(f.look(s), SeatFixing::Look::White);
        }
        for (int s = 3; s < 8; ++s) {
            QVERIFY(!f.isEnabled(s));
            QCOMPARE(f.look(s), SeatFixing::Look::Grey);
        }
        // An empty seat does not react.
        f.click(4);
        QCOMPARE(f.selectedSeat(), -1);
        QCOMPARE(f.look(4), SeatFixing::Look::Grey);
    }

    void clickThenClickSwaps()
    {
        SeatFixing f;
        f.clear();
        f.fill(kThree);
        f.click(0);
        QCOMPARE(f.selectedSeat(), 0);
        QCOMPARE(f.look(0), SeatFixing::Look::Red);
        // The second click lands on another seat, so the two captions change places and the
        // selection ends.
        f.click(2);
        QCOMPARE(captions(f).mid(0, 3), (QStringList{"Cid", "Bob", "Ann"}));
        QCOMPARE(f.look(0), SeatFixing::Look::White);
        QCOMPARE(f.look(2), SeatFixing::Look::White);
        QCOMPARE(f.selectedSeat(), -1);
        // Seat 0 now holds row 2 (Cid), seat 1 still row 1, and seat 2 row 0 (Ann).
        QCOMPARE(f.seating().order(), (QList<int>{2, 1, 0}));
    }

    void clickingTwiceOnlyDeselects()
    {
        SeatFixing f;
        f.clear();
        f.fill(kThree);
        f.click(1);
        f.click(1);
        QCOMPARE(captions(f).mid(0, 3), (QStringList{"Ann", "Bob", "Cid"}));
        QCOMPARE(f.look(1), SeatFixing::Look::White);
        QCOMPARE(f.selectedSeat(), -1);
    }

    void confirmReportsTheSeatingOnce()
    {
        SeatFixing f;
        // The spy records only what is emitted after it is built, so it has to exist before
        // confirm().
        QSignalSpy spy(&f, &SeatFixing::confirmed);
        f.clear();
        f.fill(kThree);
        f.confirm();
        f.confirm();
        QCOMPARE(spy.count(), 1);
        const Seating seating = spy.at(0).at(0).value<Seating>();
        QCOMPARE(seating.order(), (QList<int>{0, 1, 2}));
        // slotOfSeat counts rows from one: seat 2 holds row 2, stored as 3.
        QCOMPARE(seating.slotOfSeat[2], 3);
        // A new start arms it again.
        f.clear();
        f.fill(kThree);
        f.confirm();
        QCOMPARE(spy.count(), 2);
    }

    // A player who calls himself "-" is still seated where his name stands.
    void aPlayerNamedDashIsSeated()
    {
        SeatFixing f;
        f.clear();
        f.fill({"Ann", "-", kFree, kFree, kFree, kFree, kFree, kFree});
        QVERIFY(f.isEnabled(1));
        f.click(1);
        f.click(0);
        QCOMPARE(f.caption(0), QStringLiteral("-"));
        // Both players are still counted after the swap, although one caption looks like an empty
        // seat.
        QCOMPARE(f.seating().order(), (QList<int>{1, 0}));
    }

    void clearResetsASelection()
    {
        SeatFixing f;
        f.fill(kThree);
        f.click(2);
        f.clear();
        QCOMPARE(f.selectedSeat(), -1);
        QCOMPARE(captions(f), QStringList(8, QStringLiteral("-")));
        QCOMPARE(f.seating().playerCount, 0);
    }
};

QTEST_GUILESS_MAIN(TestSeatFixing)
#include "tst_seatfixing.moc"
