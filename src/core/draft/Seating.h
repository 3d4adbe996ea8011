#pragma once

#include "core/protocol/Limits.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class Random;

// Who sits where at the draft table. Seats run clockwise from 0 with no gaps; a slot index is
// a player's row 0..7 in the server's player list, a slot its socket number 1..8.
struct Seating {
    static constexpr int kMaxPlayers = Limits::kSeats;

    std::array<int, kMaxPlayers> seatOfSlot;  // by slot index: the seat, -1 when not seated
    std::array<int, kMaxPlayers> slotOfSeat;  // by seat: the slot 1..8, 0 when nobody sits there
    int playerCount = 0;

    Seating();

    // order(k) is the slot index of the player at seat k. Indexes outside 0..7 and repeats
    // are skipped, so the seats always stay gapless.
    static Seating fromOrder(const QList<int>& order);
    QList<int> order() const;  // the slot index at each seat, seat 0 first

    bool isSeated(int slotIndex) const;
    bool operator==(const Seating& other) const = default;
};
Q_DECLARE_METATYPE(Seating)

namespace SeatingRules {

// n! for n from 0 to 20 (0! is 1); 0 outside that range.
std::int64_t Factorial(int n);

// A row of the player list holds a name, or a single space when its slot is free.
bool isBlankRow(const QString& row);
// The slot indexes of the rows that hold a name, in ascending order.
QList<int> namedRows(const QStringList& rows);
// Seat fixing needs the players in rows 0 to count - 1: true when a name follows a free row.
bool hasConnectionHole(const QStringList& rows);

// The r-th of the n! orders of the given slot indexes (0 <= r < n!), decoded digit by digit:
// with f = (remaining - 1)!, digit r / f picks the next player and r % f goes on.
QList<int> decodeOrder(QList<int> slotIndexes, std::int64_t r);
// One draw r in [0, n!) from the random source, decoded as above.
QList<int> randomOrder(const QList<int>& slotIndexes, Random& random);
// Random seating over the named rows.
Seating randomSeating(const QStringList& rows, Random& random);

} // namespace SeatingRules
