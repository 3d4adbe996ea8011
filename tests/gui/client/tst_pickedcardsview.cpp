/*
 * Drives a PickedCardsView through its child controls and checks what it shows of the PickedCards
 * model behind it: a sorted list with headers, an unsorted list, and a strip of eight colour bars
 * that open and close the groups. Picks go into the model and the view is expected to follow
 * without further calls. Each test gets a fresh window, model and view from init(), and cleanup()
 * must take them down in a fixed order because the view depends on the model. Positions are given
 * in twips and compared in pixels.
 */
#include "Widgets.h"
#include "ListLines.h"
#include "gui/client/PickedCardsView.h"

#include "core/client/PickedCards.h"
#include "gui/base/Twips.h"

#include <QFrame>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A bar with a white border stands for a group whose cards are in the list; a black border means
// the group is empty or closed.
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
} // namespace

class TestPickedCardsView : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(Twips::size(5865, 5145));
        picked = std::make_unique<PickedCards>();
        view = new PickedCardsView(*picked, window.get());
    }
    void cleanup()
    {
        // The view is a child of the window and is deleted with it, so the window goes first,
        // while the model the view was built on is still alive.
        window.reset();
        picked.reset();
    }

    void layout()
    {
        auto* lstPicked = child<QListView>(window.get(), "lstPicked");
        QCOMPARE(lstPicked->geometry(), Twips::rect(3360, 600, 2295, 2985));
        // Both lists lie on the same spot, which works because just one of them is shown at a
        // time.
        auto* lstPickedNS = child<QListView>(window.get(), "lstPickedNS");
        QCOMPARE(lstPickedNS->geometry(), lstPicked->geometry());
        QCOMPARE(child<QFrame>(window.get(), "fraColors")->geometry(), Twips::rect(3540, 360, 1920, 135));
        QCOMPARE(indexed<ColorBar>(window.get(), "shaBar").size(), 8);
        // Bars are 240 twips wide: bar 7 starts at 7 * 240 = 1680 and ends at 1920, the width of
        // the strip.
        QCOMPARE(child<ColorBar>(window.get(), "shaBar", 7)->geometry(), Twips::rect(1680, 0, 240, 135));
        QCOMPARE(child<ColorBar>(window.get(), "shaBar", 5)->fillColor(), QColor(170, 108, 0));
        QCOMPARE(child<ColorBar>(window.get(), "shaBar", 7)->fillColor(), QColor(192, 192, 208));
        // With no picks the sorted list still has its closing blank line.
        QCOMPARE(lines(lstPicked), QStringList{" "});
        QVERIFY(lstPickedNS->isHidden());
        view->setListsHeight(4100);
        QCOMPARE(lstPicked->height(), Twips::px(4100));
        QCOMPARE(lstPickedNS->height(), Twips::px(4100));
    }

    void listsFollowThePicks()
    {
        // The first character is the group letter and is not part of the name. X is no group's
        // letter, yet bar 0 is expected to light up below although no B card was picked.
        for (const char* e : {"GGiant Growth", "GLlanowar Elves", "UCounterspell", "XOdd Card"})
            picked->AddPickedCard(e);
        QCOMPARE(lines(child<QListView>(window.get(), "lstPicked")), picked->sortedLines());
        // The unsorted list has no headers and puts the latest pick first.
        QCOMPARE(lines(child<QListView>(window.get(), "lstPickedNS")),
            (QStringList{"Odd Card", "Counterspell", "Llanowar Elves", "Giant Growth"}));
        QCOMPARE(child<ColorBar>(window.get(), "shaBar", 0)->borderColor(), kWhite);
        QCOMPARE(child<ColorBar>(window.get(), "shaBar", 3)->borderColor(), kBlack);
    }

    // Another land goes in at the end of the land block; the user's place in the list stays.
    void landInsertedKeepsScrollAndSelection()
    {
        // The scroll bar has a range only once the list is laid out, so the window must really be
        // on screen.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < 30; ++i)
            picked->AddPickedCard(QStringLiteral("BSwamp Thing %1").arg(i));
        picked->AddPickedCard("LStrip Mine");
        QListView* list = child<QListView>(window.get(), "lstPicked");
        // Row 0 is the black header, so row 10 holds Swamp Thing 9.
        list->setCurrentIndex(list->model()->index(10, 0));
        QScrollBar* bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 5);
        bar->setValue(5);
        // A list view loses its current line and selection when its model is reset, so this pick
        // must not disturb them.
        picked->AddPickedCard("LKarplusan Forest");
        QCOMPARE(bar->value(), 5);
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Swamp Thing 9"));
        QVERIFY(list->selectionModel()->isSelected(list->currentIndex()));
        // The last line is the closing blank; the new land stands just before it, after Strip
        // Mine.
        QCOMPARE(lines(list).at(lines(list).size() - 2), QStringLiteral("Karplusan Forest"));
        QCOMPARE(lines(list), picked->sortedLines());
    }

    void stripPresses()
    {
        picked->AddPickedCard("BDark Ritual");
        picked->AddPickedCard("GGiant Growth");
        // The middle of a bar: bar 2 is hit at 240 * 2 + 120 = 600 twips across and 60 down.
        const auto inBar = [](int group) { return QPoint(Twips::px(240 * group + 120), Twips::px(60)); };
        auto* fraColors = child<QFrame>(window.get(), "fraColors");
        // A right click leaves just the clicked group open, so black closes though it has a pick.
        QTest::mouseClick(fraColors, Qt::RightButton, {}, inBar(2));
        auto* lstPicked = child<QListView>(window.get(), "lstPicked");
        QCOMPARE(lines(lstPicked), (QStringList{"---GREEN---", "Giant Growth", " "}));
        QCOMPARE(child<ColorBar>(window.get(), "shaBar", 0)->borderColor(), kBlack);
        QCOMPARE(child<ColorBar>(window.get(), "shaBar", 2)->borderColor(), kWhite);
        // A left click switches one group and leaves the others alone: black comes back above
        // green.
        QTest::mouseClick(fraColors, Qt::LeftButton, {}, inBar(0));
        QCOMPARE(lines(lstPicked).first(), QStringLiteral("---BLACK---"));
        // Red has no picks: nothing changes.
        QTest::mouseClick(fraColors, Qt::RightButton, {}, inBar(3));
        // Two groups of header, card and blank make 6 lines.
        QCOMPARE(lines(lstPicked).size(), 6);
    }

    void clicksOutsideTheBarsDoNothing_data()
    {
        // Twips within the strip, which spans 0 to 1919 across and 0 to 134 down; 1920 and 135 are
        // the first values past its edges.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("left of the strip") << -15.0 << 60.0;
        QTest::newRow("right of the last bar") << 1920.0 << 60.0;
        QTest::newRow("above") << 100.0 << -15.0;
        QTest::newRow("below the bars' reach") << 100.0 << 135.0;
    }
    void clicksOutsideTheBarsDoNothing()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        for (const char* e : {"BDark Ritual", "LStrip Mine"})
            picked->AddPickedCard(e);
        // Counts rebuilds of the sorted model, so a press that is refused but still rebuilds the
        // list is caught.
        QSignalSpy rebuilt(&picked->sorted(), &QAbstractItemModel::modelReset);
        QVERIFY(!view->stripPressed(x, y, false));
        QVERIFY(!view->stripPressed(x, y, true));
        QCOMPARE(rebuilt.count(), 0);
        QVERIFY(picked->isShown(0));
        QVERIFY(picked->isShown(7));
    }

    void barEdges()
    {
        picked->AddPickedCard("UBrainstorm");
        // A bar owns its left edge but not its right one: 239 / 240 gives bar 0, while 240 and 479
        // both give bar 1.
        QVERIFY(!view->stripPressed(239, 0, false));  // still black's bar, which has no picks
        QVERIFY(view->stripPressed(240, 120, false));
        QVERIFY(!picked->isShown(1));
        QVERIFY(view->stripPressed(479, 0, false));
        QVERIFY(picked->isShown(1));
    }

    void sortBoxSwitchesViews()
    {
        picked->AddPickedCard("BDark Ritual");
        // isVisible() is true only when the parents are shown too.
        window->show();
        view->setSorted(false);
        auto* lstPickedNS = child<QListView>(window.get(), "lstPickedNS");
        QVERIFY(lstPickedNS->isVisible());
        auto* lstPicked = child<QListView>(window.get(), "lstPicked");
        QVERIFY(!lstPicked->isVisible());
        auto* fraColors = child<QFrame>(window.get(), "fraColors");
        QVERIFY(!fraColors->isEnabled());
        // A disabled widget gets no mouse clicks, so black stays open.
        QTest::mouseClick(fraColors, Qt::LeftButton, {}, QPoint(Twips::px(120), Twips::px(60)));
        QVERIFY(picked->isShown(0));
        view->setViewsVisible(false);
        QVERIFY(!lstPickedNS->isVisible());
        // Choosing a view brings its list up even after both were hidden.
        view->setSorted(true);
        QVERIFY(lstPicked->isVisible());
        QVERIFY(fraColors->isEnabled());
        // Hiding and showing again restores the list that was in use, not both.
        view->setViewsVisible(false);
        view->setViewsVisible(true);
        QVERIFY(lstPicked->isVisible());
        QVERIFY(!lstPickedNS->isVisible());
    }

    void pressOnALineReportsIt()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        picked->AddPickedCard("RShock");
        QSignalSpy pressed(view, &PickedCardsView::sortedLinePressed);
        QListView* list = child<QListView>(window.get(), "lstPicked");
        // Row 0 is the red header, so the press lands on Shock in row 1.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).toString(), QStringLiteral("Shock"));
        QCOMPARE(list->currentIndex().row(), 1);
    }

private:
    // Left to the destructor, members would go in reverse order, the model before the window;
    // cleanup() avoids that.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<PickedCards> picked;
    PickedCardsView* view = nullptr;
};

QTEST_MAIN(TestPickedCardsView)
#include "tst_pickedcardsview.moc"
