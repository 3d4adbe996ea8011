#pragma once

#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Random;

// The pack on display in the client, in either draft type: up to sixteen entries in row order,
// beside each row a marker in the colour of the entry's colour group, the ink that says whether
// a pick is expected, whether a pick is open now, and the row the user selected. A row leaves
// with every row below it moving up one place, its marker with it.
class PackOnDisplay : public QObject {
    Q_OBJECT
public:
    // The pack's text colour: black while the user may pick, grey otherwise.
    enum class Ink { Black, Grey };

    explicit PackOnDisplay(Random& random, QObject* parent = nullptr);

    // The new pack replaces the rows, the selection goes, and newPackShown() follows. With
    // invitesPick the pick opens at once (Booster); otherwise the turn opens it (Rochester).
    void show(const QString& pack, bool invitesPick);
    // No pack on display and no pick open.
    void clear();
    // Takes row `row` out; rows outside the pack are ignored.
    void removeRow(int row);

    int rowCount() const { return rows_; }
    bool isRow(int row) const { return row >= 0 && row < rows_; }
    // The entry of a row (colour letter, then name), or nothing outside the pack.
    QString entry(int row) const;
    // What the list shows for a row: the entry without its colour letter.
    QString cardName(int row) const { return entry(row).mid(1); }
    // packEntries: the entries of the rows on display, in row order.
    QStringList entries() const;
    QStringList names() const;
    // The colour group 0..7 of the row's marker; -1 where no row is (the marker is not drawn).
    int markerGroup(int row) const;
    // The rows that are left, as a pack text: each entry followed by "|".
    QString packText() const;

    Ink ink() const { return ink_; }
    void setInk(Ink ink);
    // Whether a pick is expected now.
    bool pickOpen() const { return pickOpen_; }
    void openPick();
    // The pick is over or not this player's: grey ink and no pick.
    void closePick();
    void setPickOpen(bool open);
    // The row the user selected, -1 for none.
    int selectedRow() const { return selectedRow_; }
    void setSelectedRow(int row);

    // The row a pick takes: the selected one, or a random one when automatic (the row then
    // shows selected). Nothing unless a pick is open and a row is selected.
    std::optional<int> rowToPick(bool automatic);

signals:
    // The rows were refilled: read them afresh.
    void rowsChanged();
    // A row left; the rows and markers below it moved up one place.
    void rowRemoved(int row);
    void inkChanged(PackOnDisplay::Ink ink);
    void pickOpenChanged(bool open);
    // A pick chose this row itself (an automatic pick).
    void selectedRowChanged(int row);
    // The user selected another row (-1: none).
    void selectionChosen(int row);
    // A pack the player has not seen yet is on display: worth the player's attention.
    void newPackShown();

private:
    void fill(const QString& pack);

    Random& random_;  // the automatic picks draw from it
    std::array<QString, Limits::kPackEntries> entries_;
    std::array<int, Limits::kPackEntries> markers_{};
    int rows_ = 0;
    Ink ink_ = Ink::Black;
    bool pickOpen_ = false;
    int selectedRow_ = -1;
};
