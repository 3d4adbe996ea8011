#pragma once

#include "core/protocol/Limits.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>

// The pack on display in the client: up to sixteen entries in row order, and beside each row a
// marker in the colour of the entry's colour group. A row leaves with every row below it moving
// up one place, its marker with it.
class PackDisplay {
public:
    // Replaces the rows with the entries of a pack text, the first sixteen of them. A colour
    // letter outside the table takes the marker colour of the entry before it (black first).
    void fill(const QString& pack);
    // Takes row `row` out; rows outside the pack are ignored.
    void removeRow(int row);

    int rowCount() const { return rows_; }
    bool isRow(int row) const { return row >= 0 && row < rows_; }
    // The entry of a row (colour letter, then name), or nothing outside the pack.
    QString entry(int row) const;
    // What the list shows for a row: the entry without its colour letter.
    QString cardName(int row) const { return entry(row).mid(1); }
    QStringList entries() const;
    QStringList names() const;
    // The colour group 0..7 of the row's marker; -1 where no row is (the marker is not drawn).
    int markerGroup(int row) const;
    // The rows that are left, as a pack text: each entry followed by "|".
    QString packText() const;

    // The colour group of a colour letter, -1 for a letter outside the table.
    static int colourGroup(QChar letter);

private:
    std::array<QString, Limits::kPackEntries> entries_;
    std::array<int, Limits::kPackEntries> markers_{};
    int rows_ = 0;
};
