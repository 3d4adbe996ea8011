/*
 * Shows the draft's participants as three parallel lists in which equal rows belong together. The
 * constructor copies the rows the session's DraftInfo already holds, and rowChanged then keeps
 * single cells current. A selection in one list is carried to the other two by keepInStep().
 * Closing the window is refused while the server or the deck builder shows, and otherwise ends the
 * program.
 */
#include "gui/server/DraftInfoWindow.h"

#include "core/Session.h"
#include "core/table/DraftInfo.h"
#include "gui/base/CaptionFit.h"
#include "gui/base/Twips.h"
#include "gui/base/WindowPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>

const QString DraftInfoWindow::kCaption = QStringLiteral("Draft Information");

namespace {
const QString kPlacementKey = QStringLiteral("Security");  // "Forms" "Security"
constexpr int kLabelTop = 60;
constexpr int kListTop = 300;
constexpr int kListHeight = 1620;
} // namespace

DraftInfoWindow::DraftInfoWindow(Desk& desktop) : QWidget(nullptr), desktop_(desktop)
{
    setObjectName(QStringLiteral("frmSecurity"));
    setWindowTitle(kCaption);
    setFixedSize(Twips::size(5055, 1980));

    auto makeColumn = [this](const char* labelName, const QString& caption, const char* listName, int left,
                             int width, QLabel*& label, QListWidget*& list) {
        label = Twips::place<QLabel>(this, labelName, left, kLabelTop, width, 240, caption);
        list = Twips::place<QListWidget>(this, listName, left, kListTop, width, kListHeight);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // All rows exist from the start, so later updates only replace text and never have to
        // insert a row.
        for (int i = 0; i < DraftInfo::kRows; ++i)
            list->addItem(QStringLiteral(" "));
    };
    makeColumn("lblName", QStringLiteral("Name"), "lstNames", 120, 1335, lblName, lstNames);
    makeColumn("lblIP", QStringLiteral("IP Address"), "lstIP", 1560, 2175, lblIP, lstIP);
    makeColumn("lblCode", QStringLiteral("Security Code"), "lstCode", 3840, 1095, lblCode, lstCode);
    CaptionFit::fitLines(*lstNames);
    lstIP->setToolTip(QStringLiteral("Double-click to copy to clipboard"));

    DraftInfo& info = desktop_.session().draftInfo();
    // Relies on the columns from Names to Codes having consecutive values: column() gives null for
    // any other number, and its result is used unchecked here.
    for (int c = DraftInfo::Names; c <= DraftInfo::Codes; ++c) {
        for (int i = 0; i < DraftInfo::kRows; ++i)
            column(c)->item(i)->setText(info.row(static_cast<DraftInfo::Column>(c), i));
    }
    connect(&info, &DraftInfo::rowChanged, this, [this](int c, int i, const QString& text) {
        // Either lookup gives null for a column or row outside the lists, and such a change is
        // dropped.
        if (QListWidget* list = column(c)) {
            if (QListWidgetItem* item = list->item(i))
                item->setText(text);
        }
    });

    // Pressing or dragging in any list moves the other two along: one row is one player.
    for (QListWidget* list : {lstNames, lstIP, lstCode})
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) { keepInStep(list, row); });
    connect(lstIP, &QListWidget::itemDoubleClicked, this, &DraftInfoWindow::copyAddress);

    WindowPlacement::restorePosition(*this, desktop_.session().settings(), kPlacementKey);
}

DraftInfoWindow::~DraftInfoWindow()
{
    // The lists are deleted in QWidget's destructor, while QObject would drop the connection only
    // after that. Cutting it here keeps a row change in between from reaching deleted lists.
    desktop_.session().draftInfo().disconnect(this);
}

QListWidget* DraftInfoWindow::column(int c) const
{
    switch (c) {
    case DraftInfo::Names:
        return lstNames;
    case DraftInfo::Addresses:
        return lstIP;
    case DraftInfo::Codes:
        return lstCode;
    default:
        return nullptr;
    }
}

void DraftInfoWindow::keepInStep(QListWidget* source, int row)
{
    // setCurrentRow() below makes the other lists emit currentRowChanged, which leads back here.
    // Picking row 3 in lstIP sets row 3 in lstNames and lstCode, and their two signals return at
    // this test.
    if (stepping_)
        return;
    stepping_ = true;
    for (QListWidget* list : {lstNames, lstIP, lstCode}) {
        if (list != source)
            list->setCurrentRow(row);
    }
    stepping_ = false;
}

void DraftInfoWindow::copyAddress()
{
    const QListWidgetItem* item = lstIP->currentItem();
    if (!item)
        return;  // no row selected: nothing to copy
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(item->text());
}

void DraftInfoWindow::closeEvent(QCloseEvent* event)
{
    // Once the program has ended the close must go through, without asking for the end a second
    // time.
    if (desktop_.hasEnded()) {
        event->accept();
        return;
    }
    if (desktop_.isShowing(WindowId::Server) || desktop_.isShowing(WindowId::DeckBuilder)) {
        event->ignore();
        return;
    }
    // Ending closes the client's connection with every other socket.
    event->ignore();
    desktop_.endProgram(true);
}

void DraftInfoWindow::savePlacement()
{
    WindowPlacement::savePosition(*this, desktop_.session().settings(), kPlacementKey);
}

void DraftInfoWindow::keepStoredPlacement(Settings& settings) { WindowPlacement::keepPosition(settings, kPlacementKey); }
