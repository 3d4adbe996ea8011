/*
 * Drives the draft information window with synthetic mouse events and checks that its three
 * parallel lists stay on one row, that an address reaches the clipboard, and when closing is
 * refused. Each test builds its own HostDesktop, takes the window from its desktop and looks up
 * child widgets by object name. Data written to the session's DraftInfo must appear in the lists,
 * while placements pass through the settings. Tests that use the mouse go through a helper that
 * shows the window first, because row positions come from the laid-out lists.
 */
#include "Widgets.h"
#include "FakeDeckBuilder.h"
#include "HostDesktop.h"

#include "core/table/DraftInfo.h"
#include "gui/server/DraftInfoWindow.h"
#include "gui/server/ServerWindow.h"
#include "gui/base/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {

// The rectangle is in viewport coordinates, so mouse events aimed at this point must go to
// list->viewport(), not to the list itself.
QPoint rowCentre(QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }

// The order is names, addresses, codes. A list without a current row reports -1, so a list that
// did not follow the others shows up in the comparison.
QList<int> selectedRows(const DraftInfoWindow& w)
{
    return {child<QListWidget>(&w, "lstNames")->currentRow(),
        child<QListWidget>(&w, "lstIP")->currentRow(), child<QListWidget>(&w, "lstCode")->currentRow()};
}

// The window comes from h.desktop, so h must stay in scope while the reference is used. A timeout
// only logs a warning and the test carries on, so later mouse failures may start here.
DraftInfoWindow& shown(HostDesktop& h)
{
    DraftInfoWindow& w = h.desktop->get<DraftInfoWindow>();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        qWarning("draft information window not exposed");
    return w;
}

} // namespace

class TestDraftInfoWindow : public QObject {
    Q_OBJECT

private slots:
    void showsTheRowsOfTheDraft();
    void pressingSelectsTheSameRowInAllLists_data();
    void pressingSelectsTheSameRowInAllLists();
    void draggingKeepsTheListsTogether();
    void doubleClickCopiesTheAddress();
    void closeIsRefusedWhileTheServerWindowIsShown();
    void closeIsRefusedWhileTheDeckBuilderIsShown();
    void closeOtherwiseSavesAndEnds();
};

void TestDraftInfoWindow::showsTheRowsOfTheDraft()
{
    HostDesktop h;
    // The stored pair is top first, then left: the checks below expect y from 300 and x from 450.
    // It is written before the window is fetched, so that the window finds it when it is made.
    h.settings().write("Forms", "Security", "300 450");
    DraftInfo& info = h.session->draftInfo();
    info.setName(2, QStringLiteral("Cid"));  // written before the window exists

    DraftInfoWindow& w = h.desktop->get<DraftInfoWindow>();
    QCOMPARE(w.objectName(), QStringLiteral("frmSecurity"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Draft Information"));
    QCOMPARE(w.size(), Twips::size(5055, 1980));
    QCOMPARE(child<QLabel>(&w, "lblName")->text(), QStringLiteral("Name"));
    QCOMPARE(child<QLabel>(&w, "lblIP")->text(), QStringLiteral("IP Address"));
    QCOMPARE(child<QLabel>(&w, "lblCode")->text(), QStringLiteral("Security Code"));
    auto* lstIP = child<QListWidget>(&w, "lstIP");
    QCOMPARE(lstIP->toolTip(), QStringLiteral("Double-click to copy to clipboard"));
    auto* lstNames = child<QListWidget>(&w, "lstNames");
    auto* lstCode = child<QListWidget>(&w, "lstCode");
    QVERIFY(lstNames->x() < lstIP->x() && lstIP->x() < lstCode->x());
    QCOMPARE(w.y(), Twips::px(300));
    QCOMPARE(w.x(), Twips::px(450));

    // These two are written after the window exists, unlike the name, so the lists must also
    // follow later changes.
    info.setAddress(2, QStringLiteral("10.0.0.3"));
    info.setCode(2, QStringLiteral("-4711"));
    for (QListWidget* list : {lstNames, lstIP, lstCode})
        QCOMPARE(list->count(), 8);
    QCOMPARE(lstNames->item(2)->text(), QStringLiteral("Cid"));
    QCOMPARE(lstIP->item(2)->text(), QStringLiteral("10.0.0.3"));
    QCOMPARE(lstCode->item(2)->text(), QStringLiteral("-4711"));
    // A row without a player holds one space, not an empty string.
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral(" "));
}

// The list number indexes the array in the test: 0 names, 1 addresses, 2 codes. Rows 0 and 7 are
// the two ends of the eight rows.
void TestDraftInfoWindow::pressingSelectsTheSameRowInAllLists_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("row");
    QTest::newRow("third row of the codes") << 2 << 2;
    QTest::newRow("first row of the names") << 0 << 0;
    QTest::newRow("last row of the addresses") << 1 << 7;
}

void TestDraftInfoWindow::pressingSelectsTheSameRowInAllLists()
{
    QFETCH(int, list);
    QFETCH(int, row);
    HostDesktop h;
    DraftInfoWindow& w = shown(h);
    QListWidget* lists[] = {child<QListWidget>(&w, "lstNames"),
        child<QListWidget>(&w, "lstIP"), child<QListWidget>(&w, "lstCode")};
    QListWidget* target = lists[list];
    QTest::mousePress(target->viewport(), Qt::LeftButton, {}, rowCentre(target, row));
    // Compared between press and release, so the rows must already agree on the press; a window
    // that waited for the completed click would fail here.
    QCOMPARE(selectedRows(w), QList<int>({row, row, row}));
    QTest::mouseRelease(target->viewport(), Qt::LeftButton, {}, rowCentre(target, row));
}

void TestDraftInfoWindow::draggingKeepsTheListsTogether()
{
    HostDesktop h;
    DraftInfoWindow& w = shown(h);
    auto* lstNames = child<QListWidget>(&w, "lstNames");
    QWidget* viewport = lstNames->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(lstNames, 0));
    for (int row = 1; row <= 4; ++row) {
        // A move event has no button that caused it, hence NoButton, but it carries the left
        // button as held down, which is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, rowCentre(lstNames, row), viewport->mapToGlobal(rowCentre(lstNames, row)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // Checked at each step from row 1 to row 4, so lists that catch up only on release do not
        // pass.
        QCOMPARE(selectedRows(w), QList<int>({row, row, row}));
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(lstNames, 4));
}

void TestDraftInfoWindow::doubleClickCopiesTheAddress()
{
    HostDesktop h;
    h.session->draftInfo().setAddress(1, QStringLiteral("10.0.0.7"));
    DraftInfoWindow& w = shown(h);
    // Known text goes in first, so an address left on the clipboard by something else cannot make
    // the test pass.
    QApplication::clipboard()->setText(QStringLiteral("what was there"));

    // A double-click as the mouse makes it: a click, then the second press.
    auto* lstIP = child<QListWidget>(&w, "lstIP");
    QTest::mouseClick(lstIP->viewport(), Qt::LeftButton, {}, rowCentre(lstIP, 1));
    QTest::mouseDClick(lstIP->viewport(), Qt::LeftButton, {}, rowCentre(lstIP, 1));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10.0.0.7"));
    QCOMPARE(selectedRows(w), QList<int>({1, 1, 1}));
}

void TestDraftInfoWindow::closeIsRefusedWhileTheServerWindowIsShown()
{
    HostDesktop h;
    h.desktop->get<ServerWindow>().show();
    DraftInfoWindow& w = shown(h);
    w.close();
    QVERIFY(w.isVisible());
    QVERIFY(!h.desktop->hasEnded());
}

// The same close() is tried twice. With the deck builder visible it is refused; once that is
// hidden it ends the program, which shows that visibility decides and not mere existence.
void TestDraftInfoWindow::closeIsRefusedWhileTheDeckBuilderIsShown()
{
    HostDesktop h;
    FakeDeckBuilder& deckBuilder = h.desktop->get<FakeDeckBuilder>();
    deckBuilder.show();
    DraftInfoWindow& w = shown(h);
    w.close();
    QVERIFY(w.isVisible());
    QVERIFY(!h.desktop->hasEnded());

    deckBuilder.hide();
    w.close();
    QVERIFY(h.desktop->hasEnded());
}

void TestDraftInfoWindow::closeOtherwiseSavesAndEnds()
{
    HostDesktop h;
    DraftInfoWindow& w = shown(h);
    w.move(Twips::px(600), Twips::px(900));
    h.desktop->get<ServerWindow>();  // made, but hidden
    w.close();
    QVERIFY(h.desktop->hasEnded());
    // The window was moved to x 600 and y 900 in twips, and the setting reads "900 600", the same
    // top-then-left order used when it is loaded.
    QCOMPARE(h.settings().read("Forms", "Security"), QStringLiteral("900 600"));
    // Ending stores the server window's placement too, although that window was never shown and is
    // not the one being closed.
    QVERIFY(h.stored("Forms", "Server"));
}

// The macro supplies main() with a QApplication. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDraftInfoWindow)
#include "tst_draftinfowindow.moc"
