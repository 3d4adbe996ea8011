/*
 * Splits a pack text into a fixed table of rows, each an entry and a marker group, and joins the
 * remaining rows back into text. Only the first rows_ places count: fill restarts that number,
 * removeRow lowers it, and the readers check against it.
 */
#include "core/client/PackDisplay.h"

#include "core/protocol/Wire.h"

namespace {
const char kLetters[Limits::kGroups + 1] = "BUGRWAML";
} // namespace

int PackDisplay::colourGroup(QChar letter)
{
    // The loop leaves out the string's closing zero, so the null QChar of an empty entry matches
    // no letter.
    for (int g = 0; g < Limits::kGroups; ++g) {
        if (letter == QLatin1Char(kLetters[g]))
            return g;
    }
    return -1;
}

void PackDisplay::fill(const QString& pack)
{
    const QStringList entries = Wire::packEntries(pack);
    rows_ = 0;
    int previous = 0;  // black for a first entry of unknown colour
    for (const QString& e : entries) {
        if (rows_ == Limits::kPackEntries)
            break;
        const int group = colourGroup(e.isEmpty() ? QChar() : e.at(0));
        // Entries starting with U, ? and G get markers 1, 1 and 2: the unknown letter repeats the
        // marker above it.
        markers_[rows_] = group < 0 ? previous : group;
        previous = markers_[rows_];
        entries_[rows_] = e;
        ++rows_;
    }
}

void PackDisplay::removeRow(int row)
{
    if (!isRow(row))
        return;
    for (int i = row; i + 1 < rows_; ++i) {
        entries_[i] = entries_[i + 1];
        markers_[i] = markers_[i + 1];
    }
    --rows_;
}

QString PackDisplay::entry(int row) const { return isRow(row) ? entries_[row] : QString(); }

QStringList PackDisplay::entries() const { return QStringList(entries_.begin(), entries_.begin() + rows_); }

QStringList PackDisplay::names() const
{
    QStringList names;
    for (int i = 0; i < rows_; ++i)
        names.append(cardName(i));
    return names;
}

int PackDisplay::markerGroup(int row) const { return isRow(row) ? markers_[row] : -1; }

QString PackDisplay::packText() const { return Wire::packText(entries()); }
