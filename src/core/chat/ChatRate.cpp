/*
 * Keeps a ring of per-tick counts for each sender; their sum is what line holds against the limit,
 * and tick moves the ring on for all senders at once.
 */
#include "core/chat/ChatRate.h"

#include <numeric>

ChatRate::Verdict ChatRate::line(int index)
{
    if (!valid(index))
        return Verdict::Drop;
    Sender& s = senders_[index];
    if (std::accumulate(s.perTick.cbegin(), s.perTick.cend(), 0) >= Limits::kChatLines) {
        if (s.told)
            return Verdict::Drop;
        s.told = true;
        return Verdict::SlowDown;
    }
    ++s.perTick[now_];
    // Room again re-arms the notice for the next excess.
    s.told = false;
    return Verdict::Relay;
}

void ChatRate::tick()
{
    now_ = (now_ + 1) % Limits::kChatTicks;
    for (Sender& s : senders_)
        s.perTick[now_] = 0;
}

void ChatRate::reset(int index)
{
    if (valid(index))
        senders_[index] = Sender{};
}
