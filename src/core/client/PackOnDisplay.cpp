/*
 * Holds the rows of the current pack together with the state of the pick: the ink, an open flag
 * and the selected row. show and clear replace the rows, openPick and closePick set flag and ink,
 * and rowToPick turns the selection, or a random draw, into the row to take. rowToPick neither
 * closes the pick nor removes the row; that is left to its caller. The setters emit only on a real
 * change, so repeated calls stay silent.
 */
#include "core/client/PackOnDisplay.h"

#include "core/protocol/ColourGroups.h"
#include "core/protocol/Wire.h"
#include "core/shell/Random.h"

PackOnDisplay::PackOnDisplay(Random& random, QObject* parent) : QObject(parent), random_(random) {}

void PackOnDisplay::show(const QString& pack, bool invitesPick)
{
    emit newPackShown();
    // The new rows are in place before anyone hears that a pick is open.
    fill(pack);
    // Set directly, without selectionChosen: the old number would point at a card of the new pack,
    // and rowsChanged already tells views to read afresh.
    selectedRow_ = -1;
    emit rowsChanged();
    if (invitesPick)
        openPick();
}

void PackOnDisplay::clear()
{
    fill(QString());
    selectedRow_ = -1;
    emit rowsChanged();
    closePick();
}

void PackOnDisplay::fill(const QString& pack)
{
    const QStringList entries = Wire::packEntries(pack);
    rows_ = 0;
    int previous = ColourGroups::kBlack;  // for a first entry of unknown colour
    for (const QString& e : entries) {
        if (rows_ == Limits::kPackEntries)
            break;
        // A colour letter outside the table takes the marker colour of the entry before it.
        const int group = ColourGroups::ofEntry(e);
        markers_[rows_] = group < 0 ? previous : group;
        previous = markers_[rows_];
        entries_[rows_] = e;
        ++rows_;
    }
}

void PackOnDisplay::removeRow(int row)
{
    if (!isRow(row))
        return;
    // Works downwards from the gap, so each entry is copied up before its own place is
    // overwritten.
    for (int i = row; i + 1 < rows_; ++i) {
        entries_[i] = entries_[i + 1];
        markers_[i] = markers_[i + 1];
    }
    --rows_;
    // Cleared before the signal, since the same number now names the card that moved up.
    selectedRow_ = -1;
    emit rowRemoved(row);
}

QString PackOnDisplay::entry(int row) const { return isRow(row) ? entries_[row] : QString(); }

QStringList PackOnDisplay::entries() const { return QStringList(entries_.begin(), entries_.begin() + rows_); }

QStringList PackOnDisplay::names() const
{
    QStringList names;
    for (int i = 0; i < rows_; ++i)
        names.append(cardName(i));
    return names;
}

int PackOnDisplay::markerGroup(int row) const { return isRow(row) ? markers_[row] : -1; }

QString PackOnDisplay::packText() const { return Wire::packText(entries()); }

void PackOnDisplay::setInk(Ink ink)
{
    if (ink_ == ink)
        return;
    ink_ = ink;
    emit inkChanged(ink);
}

void PackOnDisplay::openPick()
{
    setInk(Ink::Black);
    setPickOpen(true);
}

void PackOnDisplay::closePick()
{
    setInk(Ink::Grey);
    setPickOpen(false);
}

void PackOnDisplay::setPickOpen(bool open)
{
    if (pickOpen_ == open)
        return;
    pickOpen_ = open;
    emit pickOpenChanged(open);
}

void PackOnDisplay::setSelectedRow(int row)
{
    // A row outside the pack counts as no selection: with 3 rows, 3 becomes -1.
    const int chosen = isRow(row) ? row : -1;
    if (chosen == selectedRow_)
        return;
    selectedRow_ = chosen;
    emit selectionChosen(chosen);
}

std::optional<int> PackOnDisplay::rowToPick(bool automatic)
{
    // One pick per pack: the rows left after a pick stay on show but are not for taking.
    if (!pickOpen_)
        return std::nullopt;
    // An empty pack has nothing to draw from; the row check below then ends the pick without a
    // result.
    if (automatic && rows_ > 0) {
        selectedRow_ = random_.below(rows_);
        emit selectedRowChanged(selectedRow_);
    }
    if (!isRow(selectedRow_))
        return std::nullopt;
    return selectedRow_;
}
