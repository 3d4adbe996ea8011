/*
 * Builds seatings and draws random ones. A random seating runs from namedRows() through
 * randomOrder() and decodeOrder() to fromOrder(), which fills both lookup arrays together so that
 * they stay inverse to each other. The seat arrays count slots from 1, while the orders passed
 * around hold indexes from 0.
 */
#include "core/draft/Seating.h"

#include "core/shell/Random.h"

Seating::Seating()
{
    seatOfSlot.fill(-1);
    slotOfSeat.fill(0);
}

Seating Seating::fromOrder(const QList<int>& order)
{
    Seating seating;
    for (const int slotIndex : order) {
        // The -1 from the constructor marks an index as not yet seen: 3, 3, 1 seats index 3 at
        // seat 0 and index 1 at seat 1.
        if (slotIndex < 0 || slotIndex >= kMaxPlayers || seating.seatOfSlot[slotIndex] >= 0)
            continue;
        const int seat = seating.playerCount++;
        seating.seatOfSlot[slotIndex] = seat;
        seating.slotOfSeat[seat] = slotIndex + 1;
    }
    return seating;
}

QList<int> Seating::order() const
{
    QList<int> result;
    for (int seat = 0; seat < playerCount; ++seat)
        result.append(slotOfSeat[seat] - 1);
    return result;
}

bool Seating::isSeated(int slotIndex) const
{
    return slotIndex >= 0 && slotIndex < kMaxPlayers && seatOfSlot[slotIndex] >= 0;
}

namespace SeatingRules {

std::int64_t Factorial(int n)
{
    // 20! is the largest factorial that fits in 64 signed bits; decodeOrder() answers the 0 with
    // an empty order.
    if (n < 0 || n > 20)
        return 0;
    std::int64_t f = 1;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

bool isBlankRow(const QString& row)
{
    // An empty row can only come from a slot that never had a name; it seats nobody either.
    return row.isEmpty() || row == QLatin1String(" ");
}

QList<int> namedRows(const QStringList& rows)
{
    QList<int> named;
    for (int i = 0; i < rows.size() && i < Seating::kMaxPlayers; ++i) {
        if (!isBlankRow(rows.at(i)))
            named.append(i);
    }
    return named;
}

bool hasConnectionHole(const QStringList& rows)
{
    // Free rows at the end are no hole; only a name after a free row is.
    bool passedBlank = false;
    for (int i = 0; i < rows.size() && i < Seating::kMaxPlayers; ++i) {
        if (isBlankRow(rows.at(i)))
            passedBlank = true;
        else if (passedBlank)
            return true;
    }
    return false;
}

QList<int> decodeOrder(QList<int> slotIndexes, std::int64_t r)
{
    const std::int64_t all = Factorial(static_cast<int>(slotIndexes.size()));
    if (all <= 0)
        return {};
    r = r < 0 ? 0 : (r >= all ? all - 1 : r);
    QList<int> order;
    while (!slotIndexes.isEmpty()) {
        const std::int64_t f = Factorial(static_cast<int>(slotIndexes.size()) - 1);
        // With indexes 0, 2, 5 and r = 3, f = 2 gives q = 1 and takes 2; r = 1 then takes 5, and 0
        // is left. Since r stays below the factorial of the remaining count, q is a valid
        // position, and f is at least 1.
        const auto q = static_cast<qsizetype>(r / f);
        order.append(slotIndexes.takeAt(q));
        r %= f;
    }
    return order;
}

QList<int> randomOrder(const QList<int>& slotIndexes, Random& random)
{
    const std::int64_t all = Factorial(static_cast<int>(slotIndexes.size()));
    // One draw, rounded down; decodeOrder keeps a draw of almost 1 inside the range.
    const auto r = static_cast<std::int64_t>(random.next() * static_cast<double>(all));
    return decodeOrder(slotIndexes, r);
}

Seating randomSeating(const QStringList& rows, Random& random)
{
    return Seating::fromOrder(randomOrder(namedRows(rows), random));
}

} // namespace SeatingRules
