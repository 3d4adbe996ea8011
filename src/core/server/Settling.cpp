/*
 * Decides when a finished draft has nothing left to wait for: an index holds it up while it is
 * seated, admitted and without a code. Seating and admission are read live from the tables it
 * refers to; only the codes are kept here. noteCode() just records, so check() must follow it, and
 * reset() clears both before another draft.
 */
#include "core/server/Settling.h"

#include "core/draft/Seating.h"
#include "core/server/PlayerTable.h"

Settling::Settling(const PlayerTable& players, const Seating& seating, QObject* parent)
    : QObject(parent), players_(players), seating_(seating)
{
}

bool Settling::settled(DraftPhase phase) const
{
    if (phase != DraftPhase::Over)
        return false;
    for (int index = 0; index < Limits::kSlots; ++index) {
        // An away seat may still come back for its cards and send a code.
        if (seating_.isSeated(index) && players_.admitted(index) && !coded_[index])
            return false;
    }
    return true;
}

bool Settling::awayAwaited(DraftPhase phase) const
{
    if (phase != DraftPhase::Over)
        return false;
    for (int index = 0; index < Limits::kSlots; ++index) {
        if (seating_.isSeated(index) && players_.admitted(index) && players_.at(index).away && !coded_[index])
            return true;
    }
    return false;
}

void Settling::noteCode(int index, DraftPhase phase)
{
    if (phase != DraftPhase::Over || index < 0 || index >= Limits::kSlots)
        return;
    coded_[index] = true;
}

void Settling::check(DraftPhase phase)
{
    if (told_ || !settled(phase))
        return;
    // Set before the signal goes out, so a handler that calls check() again cannot emit it twice.
    told_ = true;
    emit settledChanged();
}

void Settling::reset()
{
    coded_ = {};
    told_ = false;
}
