#pragma once

#include "core/protocol/Limits.h"

#include <array>

// How fast each slot (index 0..7) may chat: at most Limits::kChatLines relayed lines within the
// last Limits::kChatTicks ticks of the server's clock. A sender over it is told once, and its
// lines go nowhere until its window has room again. Dropped lines are not counted, so a flood
// ends kChatTicks after the last line that was relayed.
class ChatRate {
public:
    enum class Verdict {
        Relay,     // counted; relay it
        SlowDown,  // over the rate: tell the sender, relay nothing
        Drop,      // over the rate, already told: nothing at all
    };

    Verdict line(int index);
    // One second on the server's clock: the oldest second leaves every window.
    void tick();
    // The slot has a new occupant: it starts with an empty window.
    void reset(int index);

private:
    struct Sender {
        std::array<int, Limits::kChatTicks> perTick{};
        bool told = false;
    };
    static bool valid(int index) { return index >= 0 && index < Limits::kSlots; }

    std::array<Sender, Limits::kSlots> senders_{};
    int now_ = 0;  // the bucket of the current second
};
