/*
 * Shows the seats around a table as clickable labels and leaves the swapping to a SeatFixing
 * model. A released left button goes from eventFilter() to the model's click(), and labelChanged
 * leads to showLabel(), which reads caption, enabled state and colour back from the model. The OK
 * button and closing the window both end in confirm(), and the model's confirmed signal is passed
 * on as seatingConfirmed.
 */
#include "gui/server/SeatFixingWindow.h"

#include "gui/base/Twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);

// Top left corners of the seat labels in twips, clockwise from the top left.
constexpr int kSeatPlaces[SeatFixing::kSeats][2] = {
    {240, 120}, {1680, 120}, {1800, 480}, {1800, 840}, {1680, 1200}, {240, 1200}, {120, 840}, {120, 480},
};
constexpr int kSeatWidth = 1335;
constexpr int kSeatHeight = 195;

QColor colourOf(SeatFixing::Look look)
{
    switch (look) {
    case SeatFixing::Look::White: return kWhite;
    case SeatFixing::Look::Red: return kRed;
    case SeatFixing::Look::Grey: break;
    }
    return kGrey;
}
} // namespace

SeatFixingWindow::SeatFixingWindow(Desk& desktop) : QWidget(nullptr), desktop_(desktop)
{
    setObjectName(QStringLiteral("frmFixSeats"));
    setWindowTitle(QStringLiteral("Fix Seating"));
    setFixedSize(Twips::size(3255, 2430));

    for (int seat = 0; seat < SeatFixing::kSeats; ++seat) {
        auto* label = Twips::place<QLabel>(this, QStringLiteral("lblSeat(%1)").arg(seat), kSeatPlaces[seat][0],
                                           kSeatPlaces[seat][1], kSeatWidth, kSeatHeight);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        // A QLabel has no clicked signal, so the window watches the label's mouse events itself.
        label->installEventFilter(this);
        lblSeat.append(label);
    }

    Label1 = Twips::place<QLabel>(
        this, "Label1", 120, 1560, 3015, 390,
        QStringLiteral("Click on a name to select, then click on another name to exchange their positions."));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);

    cmdOK = Twips::place<QPushButton>(this, "cmdOK", 1200, 2010, 855, 315, QStringLiteral("OK"));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // hide() does not bring about a closeEvent(), so this path has to confirm the seating on
        // its own.
        hide();
        confirm();
    });

    connect(&model_, &SeatFixing::labelChanged, this, &SeatFixingWindow::showLabel);
    connect(&model_, &SeatFixing::confirmed, this, &SeatFixingWindow::seatingConfirmed);
    // Comes after the connections, so that labelChanged can carry the model's starting state to
    // the labels.
    model_.clear();
}

void SeatFixingWindow::clear() { model_.clear(); }

void SeatFixingWindow::fill(const QStringList& rows) { model_.fill(rows); }

void SeatFixingWindow::showLabel(int seat)
{
    QLabel* label = lblSeat.at(seat);
    label->setText(model_.caption(seat));
    label->setEnabled(model_.isEnabled(seat));
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, colourOf(model_.look(seat)));
    label->setPalette(pal);
}

void SeatFixingWindow::confirm()
{
    // The program's end hides every window; that settles no seating.
    if (!desktop_.hasEnded())
        model_.confirm();
}

bool SeatFixingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // An object that is not a label casts to null, which the list does not hold, so the index
        // is -1 and the event goes on to the base class.
        const int seat = static_cast<int>(lblSeat.indexOf(qobject_cast<QLabel*>(watched)));
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The button must be let go inside the label: dragging off it first cancels the click, as
        // with a push button.
        if (seat >= 0 && mouse->button() == Qt::LeftButton && lblSeat.at(seat)->rect().contains(mouse->position().toPoint())) {
            model_.click(seat);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SeatFixingWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    confirm();
}
