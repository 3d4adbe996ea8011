#include "core/server/ChatRelay.h"

#include "core/chat/ChatLog.h"
#include "core/protocol/Limits.h"
#include "core/protocol/Wire.h"
#include "core/server/PlayerTable.h"
#include "core/server/SlotTable.h"

#include <utility>

namespace {
const QString kSilentDraft = QStringLiteral("-silent draft-");
const QString kSlowDown = QStringLiteral("*Slow down: your lines are not relayed for a while.*");
} // namespace

ChatRelay::ChatRelay(SlotTable& table, const PlayerTable& players, Broadcast broadcast)
    : table_(table), players_(players), broadcast_(std::move(broadcast))
{
}

void ChatRelay::relay(int slot, const QString& line)
{
    const int index = slot - 1;
    // Every answer counts, the silent draft's too: a flood earns its sender one notice.
    switch (rate_.line(index)) {
    case ChatRate::Verdict::Relay:
        break;
    case ChatRate::Verdict::SlowDown:
        table_.Send(slot, Wire::mesg(kSlowDown));
        return;
    case ChatRate::Verdict::Drop:
        return;
    }
    if (silent_) {
        table_.Send(slot, Wire::mesg(kSilentDraft));
        return;
    }
    if (!players_.admitted(index))
        return;
    // A chat line carries its sender's name as text; it must be the sender's own. What follows
    // the name is cut, so that every relayed line fits every client.
    const QString name = players_.playerName(index);
    QString head = ChatLog::saidPrefix(name);
    QString said = line;
    if (line.startsWith(head) || line.startsWith(ChatLog::actedPrefix(name))) {
        if (!line.startsWith(head))
            head = ChatLog::actedPrefix(name);
        said = line.mid(head.size());
    }
    broadcast_(Wire::mesg(head + said.left(Limits::kChatChars)));
}
