#pragma once

#include "core/chat/ChatRate.h"

#include <QString>

#include <functional>

class PlayerTable;
class SlotTable;

// The table's chat: each line is held to the chat rate, answered alone during a silent draft,
// and relayed under its sender's own name, cut to a length every client shows.
class ChatRelay {
public:
    // How a line reaches the whole table: the server's broadcast, which knows who listens.
    using Broadcast = std::function<void(const QString&)>;

    ChatRelay(SlotTable& table, const PlayerTable& players, Broadcast broadcast);

    // A MESG from the slot 1..8.
    void relay(int slot, const QString& line);
    // The slot index 0..7 has a new occupant: it starts with a clean record.
    void reset(int index) { rate_.reset(index); }
    // One second on the server's clock.
    void tick() { rate_.tick(); }

    bool silent() const { return silent_; }
    void setSilent(bool on) { silent_ = on; }

private:
    SlotTable& table_;
    const PlayerTable& players_;
    Broadcast broadcast_;
    ChatRate rate_;
    bool silent_ = false;
};
