#include "core/server/KeepAlive.h"

#include "core/server/PlayerTable.h"

KeepAlive::KeepAlive(SlotTable& table, const PlayerTable& players) : table_(table), players_(players) {}

void KeepAlive::tick()
{
    pingsThisTick_.fill(0);
    dropSilent();
}

void KeepAlive::dropSilent()
{
    for (int slot = 1; slot <= Limits::kSlots; ++slot) {
        // A drop broadcasts and may drop others in turn: each slot is read afresh.
        if (table_.slotState(slot) == Connection::State::Closed)
            continue;
        if (players_.admitted(slot - 1) ? table_.silentTicks(slot) >= kSilentTicks
                                        : table_.occupiedTicks(slot) >= kNameTicks)
            table_.DropPlayer(slot);
    }
    // A connection held on the overflow socket has as long as any newcomer to say who it is.
    if (table_.slotState(SlotTable::kOverflow) != Connection::State::Closed &&
        table_.occupiedTicks(SlotTable::kOverflow) >= kNameTicks)
        table_.closeQuietly(SlotTable::kOverflow);
}
