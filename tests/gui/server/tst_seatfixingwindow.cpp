/*
 * Checks the window in which the host exchanges players' seats before a draft. Before each test a
 * fresh settings file, session, desktop and window are built and three names are filled in;
 * afterwards they are torn down in reverse. The tests click seat labels and read back text, colour
 * and selected seat, then watch seatingConfirmed for the resulting order. That signal must come
 * once, whether the host presses OK or closes the window, and not at all once the program has
 * ended.
 */
#include "Widgets.h"
#include "gui/server/SeatFixingWindow.h"

#include "FakePrompter.h"
#include "core/Session.h"
#include "TestSettings.h"
#include "gui/app/Desktop.h"
#include "gui/base/Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A free row is a single space, as the window's input expects; it is shown as "-" instead.
const QString kFree = QStringLiteral(" ");
const QStringList kThree{"Ann", "Bob", "Cid", kFree, kFree, kFree, kFree, kFree};
// White marks a taken seat, grey a free one and red the seat selected for an exchange.
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);

// Reads the palette's Window role, so the window has to colour its labels through the palette; a
// style sheet colour would not be seen here.
QColor background(const QLabel* label) { return label->palette().color(QPalette::Window); }
} // namespace

class TestSeatFixingWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. The order follows the
    // dependencies: the session needs the settings path, and the desktop needs the session and
    // prompter. If the last check fails, the test function itself is skipped.
    void init()
    {
        settingsFile = std::make_unique<TestSettingsFile>();
        Session::Options options;
        options.settingsPath = settingsFile->path();
        session = std::make_unique<Session>(std::move(options));
        desktop = std::make_unique<Desktop>(*session, prompter);
        window = &desktop->get<SeatFixingWindow>();
        window->clear();
        window->fill(kThree);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // The desktop goes first because it was built on the session, and the settings file last
    // because the session was given its path. The window pointer is left alone and assigned again
    // by the next init().
    void cleanup()
    {
        desktop.reset();
        session.reset();
        settingsFile.reset();
    }

    // Positions are in twips. Seats run clockwise from the top left, as around a table: 0 and 1 on
    // top, 2 and 3 down the right side, 4 and 5 along the bottom from right to left, 6 and 7 up
    // the left side.
    void layout_data()
    {
        QTest::addColumn<int>("seat");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("0 top left") << 0 << 240 << 120;
        QTest::newRow("1 top right") << 1 << 1680 << 120;
        QTest::newRow("2 right upper") << 2 << 1800 << 480;
        QTest::newRow("3 right lower") << 3 << 1800 << 840;
        QTest::newRow("4 bottom right") << 4 << 1680 << 1200;
        QTest::newRow("5 bottom left") << 5 << 240 << 1200;
        QTest::newRow("6 left lower") << 6 << 120 << 840;
        QTest::newRow("7 left upper") << 7 << 120 << 480;
    }
    void layout()
    {
        QFETCH(int, seat);
        QFETCH(int, left);
        QFETCH(int, top);
        QCOMPARE(window->objectName(), QStringLiteral("frmFixSeats"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Fix Seating"));
        QCOMPARE(child<QLabel>(window, "lblSeat", seat)->geometry(), Twips::rect(left, top, 1335, 195));
        QCOMPARE(child<QLabel>(window, "lblSeat", seat)->alignment(), Qt::AlignCenter);
        QCOMPARE(child<QLabel>(window, "Label1")->text(),
                 QStringLiteral("Click on a name to select, then click on another name to exchange their positions."));
        QCOMPARE(child<QPushButton>(window, "cmdOK")->text(), QStringLiteral("OK"));
    }

    void threePlayersShown()
    {
        for (int s = 0; s < 8; ++s) {
            QLabel* label = child<QLabel>(window, "lblSeat", s);
            QCOMPARE(label->text(), s < 3 ? kThree.at(s) : QStringLiteral("-"));
            QCOMPARE(label->isEnabled(), s < 3);
            QCOMPARE(background(label), s < 3 ? kWhite : kGrey);
        }
        // Seat 5 is free and its label disabled, so a click must neither colour it nor select it;
        // -1 means no selection.
        QTest::mouseClick(child<QLabel>(window, "lblSeat", 5), Qt::LeftButton);
        QCOMPARE(background(child<QLabel>(window, "lblSeat", 5)), kGrey);
        QCOMPARE(window->seatFixing().selectedSeat(), -1);
    }

    void clickAndSwap()
    {
        QTest::mouseClick(child<QLabel>(window, "lblSeat", 0), Qt::LeftButton);
        QCOMPARE(background(child<QLabel>(window, "lblSeat", 0)), kRed);
        // The second click completes the exchange: Ann and Cid change places, and both labels
        // return to white.
        QTest::mouseClick(child<QLabel>(window, "lblSeat", 2), Qt::LeftButton);
        QCOMPARE(child<QLabel>(window, "lblSeat", 0)->text(), QStringLiteral("Cid"));
        QCOMPARE(child<QLabel>(window, "lblSeat", 2)->text(), QStringLiteral("Ann"));
        QCOMPARE(background(child<QLabel>(window, "lblSeat", 0)), kWhite);
        QCOMPARE(background(child<QLabel>(window, "lblSeat", 2)), kWhite);

        QSignalSpy confirmed(window, &SeatFixingWindow::seatingConfirmed);
        QTest::mouseClick(child<QPushButton>(window, "cmdOK"), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
        // Rows count from the filled list, Ann 0, Bob 1, Cid 2. With Cid in seat 0 and Ann in seat
        // 2 the order is 2, 1, 0. A single exchange reads the same from seat to row as from row to
        // seat.
        QCOMPARE(confirmed.at(0).at(0).value<Seating>().order(), (QList<int>{2, 1, 0}));
    }

    // Both presses land on one seat, so the selection must cancel out and no name may move.
    void doubleClickLeavesTheNames()
    {
        QTest::mouseDClick(child<QLabel>(window, "lblSeat", 1), Qt::LeftButton);
        for (int s = 0; s < 3; ++s)
            QCOMPARE(child<QLabel>(window, "lblSeat", s)->text(), kThree.at(s));
        QCOMPARE(background(child<QLabel>(window, "lblSeat", 1)), kWhite);
        QCOMPARE(window->seatFixing().selectedSeat(), -1);
    }

    void okWithoutSwapsSeatsRowsInOrder()
    {
        QSignalSpy confirmed(window, &SeatFixingWindow::seatingConfirmed);
        QTest::mouseClick(child<QPushButton>(window, "cmdOK"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(confirmed.count(), 1);
        const Seating seating = confirmed.at(0).at(0).value<Seating>();
        QCOMPARE(seating.order(), (QList<int>{0, 1, 2}));
        // The order has three entries, one per player, not eight.
        QCOMPARE(seating.playerCount, 3);
        window->close();
        // The window was already hidden by OK, so closing it afterwards must not confirm the
        // seating a second time.
        QCOMPARE(confirmed.count(), 1);
    }

    void closingTheWindowStartsTheDraftJustTheSame()
    {
        QTest::mouseClick(child<QLabel>(window, "lblSeat", 1), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(window, "lblSeat", 0), Qt::LeftButton);
        QSignalSpy confirmed(window, &SeatFixingWindow::seatingConfirmed);
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QCOMPARE(confirmed.count(), 1);
        // Bob was moved to seat 0 without pressing OK, and closing still delivers that exchange.
        QCOMPARE(confirmed.at(0).at(0).value<Seating>().order(), (QList<int>{1, 0, 2}));
    }

    void programEndSettlesNothing()
    {
        QSignalSpy confirmed(window, &SeatFixingWindow::seatingConfirmed);
        // Once the program has ended, the close that follows must not be taken as the host's
        // confirmation.
        desktop->endProgram(false);
        window->close();
        QCOMPARE(confirmed.count(), 0);
    }

private:
    // Declared in order of dependency, so that destruction without cleanup() would also run from
    // desktop back to settings file. The prompter is a plain member and is therefore shared by the
    // tests, unlike the objects rebuilt in init().
    std::unique_ptr<TestSettingsFile> settingsFile;
    std::unique_ptr<Session> session;
    FakePrompter prompter;
    std::unique_ptr<Desktop> desktop;
    SeatFixingWindow* window = nullptr;
};

QTEST_MAIN(TestSeatFixingWindow)
#include "tst_seatfixingwindow.moc"
