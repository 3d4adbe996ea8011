/*
 * Stores each pick as the whole pack plus the row taken, and works out the taken entries from that
 * on each call.
 */
#include "core/draft/DraftRecord.h"

void DraftRecord::add(int seat, int packNumber, const QStringList& pack, int taken)
{
    // A seat outside the table is dropped silently.
    if (validSeat(seat))
        seats_[seat].append(Pick{packNumber, pack, taken});
}

QList<DraftRecord::Pick> DraftRecord::picks(int seat) const { return validSeat(seat) ? seats_[seat] : QList<Pick>(); }

QStringList DraftRecord::taken(int seat) const
{
    QStringList entries;
    if (validSeat(seat)) {
        for (const Pick& p : seats_[seat])
            entries.append(p.entry());
    }
    return entries;
}
