/*
 * Keeps the labels in one array and turns pairs of clicks into swaps. The usual path is clear(),
 * fill(), some click() calls, then confirm(), which emits the seating read off the labels. Changes
 * after construction are announced label by label through labelChanged.
 */
#include "core/draft/SeatFixing.h"

SeatFixing::SeatFixing(QObject* parent) : QObject(parent)
{
    for (Label& label : labels_)
        label.caption = emptySeat();
}

void SeatFixing::set(int seat, const Label& label)
{
    labels_[seat] = label;
    emit labelChanged(seat);
}

void SeatFixing::clear()
{
    selectedSeat_ = -1;
    awaiting_ = false;
    for (int seat = 0; seat < kSeats; ++seat)
        set(seat, Label{emptySeat(), -1, false, Look::Grey});
}

void SeatFixing::fill(const QStringList& rows)
{
    // Rows without a name leave their labels as they were, so clear() has to run first if an older
    // filling must vanish.
    for (const int row : SeatingRules::namedRows(rows))
        set(row, Label{rows.at(row), row, true, Look::White});
    awaiting_ = true;
}

void SeatFixing::click(int seat)
{
    if (seat < 0 || seat >= kSeats || !labels_[seat].enabled)
        return;
    if (selectedSeat_ < 0) {
        selectedSeat_ = seat;
        labels_[seat].look = Look::Red;
        emit labelChanged(seat);
        return;
    }
    const int first = selectedSeat_;
    selectedSeat_ = -1;
    // A second click on the selected label swaps it with itself, which merely drops the selection.
    std::swap(labels_[first].caption, labels_[seat].caption);
    std::swap(labels_[first].slotIndex, labels_[seat].slotIndex);
    labels_[first].look = Look::White;
    emit labelChanged(first);
    if (seat != first)
        emit labelChanged(seat);
}

void SeatFixing::confirm()
{
    if (!awaiting_)
        return;
    // Reset before the signal, so a directly connected receiver that calls confirm() again causes
    // no second report.
    awaiting_ = false;
    emit confirmed(seating());
}

QString SeatFixing::caption(int seat) const
{
    return seat >= 0 && seat < kSeats ? labels_[seat].caption : QString();
}

bool SeatFixing::isEnabled(int seat) const
{
    return seat >= 0 && seat < kSeats && labels_[seat].enabled;
}

SeatFixing::Look SeatFixing::look(int seat) const
{
    return seat >= 0 && seat < kSeats ? labels_[seat].look : Look::Grey;
}

Seating SeatFixing::seating() const
{
    QList<int> order;
    // Nameless labels are skipped: names on labels 0 and 2 alone give seats 0 and 1.
    for (const Label& label : labels_) {
        if (label.slotIndex >= 0)
            order.append(label.slotIndex);
    }
    return Seating::fromOrder(order);
}
