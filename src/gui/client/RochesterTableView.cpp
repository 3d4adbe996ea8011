/*
 * Lays out a table of seats, each with a name label and a last-pick box, around a countdown, with
 * a short history and an OK button. The constructor only builds the controls in a resting state.
 * follow() then copies the present state of the picking and the table model and connects their
 * change signals. From there data runs from the models through the slots into the widgets, and
 * only the OK press travels back, to the picking.
 */
#include "gui/client/RochesterTableView.h"

#include "core/client/FreeRow.h"
#include "core/client/RochesterPicking.h"
#include "core/client/TableModel.h"
#include "gui/base/CaptionFit.h"
#include "gui/base/Twips.h"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Places of one seat's name label and last-pick box, in twips from the frame's top left corner. In
// each row of the table the box starts 240 below the label, as in 120 and 360.
struct Seat {
    int nameLeft, nameTop, boxLeft, boxTop;
};
// Clockwise around the frame: 0 and 1 along the top, 2 and 3 down the right side, 4 and 5
// along the bottom from right to left, 6 and 7 up the left side.
constexpr Seat kSeats[Limits::kSeats] = {
    {600, 120, 600, 360},     {3000, 120, 3000, 360},   {3360, 720, 3360, 960},
    {3360, 1320, 3360, 1560}, {3000, 1920, 3000, 2160}, {600, 1920, 600, 2160},
    {120, 1320, 120, 1560},   {120, 720, 120, 960},
};
// The right-hand seats start at 3360, and 3360 + 2295 = 5655 is exactly kWidth, so a wider box
// would be cut off at the frame's edge.
constexpr int kNameWidth = 2295, kNameHeight = 255, kBoxHeight = 285;
// cmdOK sits at the window's (5280, 3600), which is the frame's top edge.
constexpr int kOkLeft = 5280, kOkTop = 0, kOkWidth = 375, kOkHeight = 255;
constexpr double kOkPointSize = 6.75;

// indexed("lblNameR", 3) gives "lblNameR(3)", the form of object name the seat controls are found
// by.
QByteArray indexed(const char* name, int i) { return QByteArray(name) + '(' + QByteArray::number(i) + ')'; }

void embolden(QWidget* w)
{
    // font() hands out the widget's font for reading, so the changed copy has to be set again.
    QFont font = w->font();
    font.setBold(true);
    w->setFont(font);
}

} // namespace

RochesterTableView::RochesterTableView(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraRoch"));
    setFrameShape(QFrame::NoFrame);
    resize(Twips::size(kWidth, kHeight));

    for (int seat = 0; seat < Limits::kSeats; ++seat) {
        const Seat& s = kSeats[seat];
        // constData() points into a temporary that lives only until this statement ends, so the
        // name must be used up within the call.
        lblNameR[seat] = Twips::place<QLabel>(this, indexed("lblNameR", seat).constData(), s.nameLeft, s.nameTop,
                                              kNameWidth, kNameHeight);
        QLineEdit* box = Twips::place<QLineEdit>(this, indexed("txtLastPick", seat).constData(), s.boxLeft, s.boxTop,
                                                 kNameWidth, kBoxHeight);
        // Read-only stops typing, and without a focus policy neither Tab nor a click puts the
        // cursor here.
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        embolden(box);
        txtLastPick[seat] = box;
    }

    lblTick = Twips::place<QLabel>(this, "lblTick", 2640, 1200, 615, 375);
    lblTick->setText(QStringLiteral(":00"));
    lblTick->setFont(QFont(QStringLiteral("Courier New"), 18, QFont::Bold));
    lblTick->setEnabled(false);

    lstHistory = Twips::place<QListWidget>(this, "lstHistory", 120, 2640, 5535, 450);
    lstHistory->setSelectionMode(QAbstractItemView::NoSelection);
    lstHistory->setFocusPolicy(Qt::NoFocus);
    embolden(lstHistory);
    CaptionFit::fixRows(*lstHistory, 2);  // both lines show, always
    showHistory({FreeRow::kText, FreeRow::kText});

    cmdOK = Twips::place<QPushButton>(this, "cmdOK", kOkLeft, kOkTop, kOkWidth, kOkHeight);
    cmdOK->setText(QStringLiteral("&OK"));
    QFont small = cmdOK->font();
    small.setPointSizeF(kOkPointSize);
    cmdOK->setFont(small);
    cmdOK->hide();
}

// Copies first and connects second, because the signals tell of changes only and the view would
// otherwise stay at its resting state until the next one. Call it once per view: a second call
// adds a second set of connections, and one OK press would then reach confirmPause() twice.
void RochesterTableView::follow(RochesterPicking& picking, const TableModel& table)
{
    showHistory(picking.history());
    for (int seat = 0; seat < Limits::kSeats; ++seat) {
        showLastPick(seat, picking.lastPick(seat));
        setSeatName(seat, table.seatName(seat));
        setNameEnabled(seat, table.rochesterNameEnabled(seat));
    }
    lblTick->setText(picking.tickText());
    lblTick->setEnabled(picking.tickEnabled());
    lblTick->setVisible(table.countdownShown());
    cmdOK->setVisible(picking.paused());

    connect(&table, &TableModel::seatNameChanged, this, &RochesterTableView::setSeatName);
    connect(&table, &TableModel::rochesterNameEnabledChanged, this, &RochesterTableView::setNameEnabled);
    // Some signals go straight to a widget without a slot of this class. Qt drops each connection
    // when either end is destroyed, so nothing has to be disconnected by hand.
    connect(&table, &TableModel::countdownShownChanged, lblTick, &QLabel::setVisible);

    connect(&picking, &RochesterPicking::historyChanged, this, &RochesterTableView::showHistory);
    connect(&picking, &RochesterPicking::lastPickChanged, this, &RochesterTableView::showLastPick);
    connect(&picking, &RochesterPicking::tickTextChanged, lblTick, &QLabel::setText);
    connect(&picking, &RochesterPicking::tickEnabledChanged, lblTick, &QLabel::setEnabled);
    connect(&picking, &RochesterPicking::pausedChanged, cmdOK, &QPushButton::setVisible);
    connect(cmdOK, &QPushButton::clicked, &picking, &RochesterPicking::confirmPause);
}

void RochesterTableView::setSeatName(int seat, const QString& name)
{
    // The seat number indexes a fixed array, so one outside 0 to kSeats - 1 is ignored.
    if (seat >= 0 && seat < Limits::kSeats)
        lblNameR[seat]->setText(name);
}

void RochesterTableView::setNameEnabled(int seat, bool enabled)
{
    if (seat >= 0 && seat < Limits::kSeats)
        lblNameR[seat]->setEnabled(enabled);
}

void RochesterTableView::showHistory(const QStringList& lines)
{
    // The rows are replaced as a whole, so lines must hold everything that is to be seen, not just
    // the newest event.
    lstHistory->clear();
    lstHistory->addItems(lines);
}

void RochesterTableView::showLastPick(int seat, const QString& name)
{
    if (seat < 0 || seat >= Limits::kSeats)
        return;
    // A name longer than the box shows its start and ends in an ellipsis.
    CaptionFit::showElided(*txtLastPick[seat], name);
}
