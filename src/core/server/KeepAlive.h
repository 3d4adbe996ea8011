#pragma once

#include "core/server/SlotTable.h"

#include <array>

class PlayerTable;

// Who is still there: a flood of PINGs answered only a few times a second, the named player
// silent too long dropped, and the connection that never says who it is closed.
class KeepAlive {
public:
    // Every client pings each second: this long without a message is a machine asleep or gone.
    static constexpr int kSilentTicks = 10;
    static constexpr int kNameTicks = 30;

    KeepAlive(SlotTable& table, const PlayerTable& players);

    // A PING on socket 1..9: whether it is answered this second.
    bool answersPing(int slot) { return ++pingsThisTick_[slot] <= Limits::kPingsPerTick; }
    // One second on the server's clock: the count of PINGs starts afresh, and the silent go.
    void tick();

private:
    void dropSilent();

    SlotTable& table_;
    const PlayerTable& players_;
    // PINGs answered this second, per socket 0..9.
    std::array<int, SlotTable::kOverflow + 1> pingsThisTick_{};
};
