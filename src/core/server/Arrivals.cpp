#include "core/server/Arrivals.h"

#include "core/protocol/Limits.h"
#include "core/protocol/Wire.h"
#include "core/server/ChatRelay.h"
#include "core/server/PlayerTable.h"
#include "core/server/Rejoin.h"
#include "core/server/SlotTable.h"
#include "core/table/DraftInfo.h"

#include <utility>

namespace {
// What a newcomer and the table are told.
const QString kYouAreUsingVersion = QStringLiteral("You are using version ");
const QString kServerVersion = QStringLiteral("This server is version ") + Wire::kVersion;
const QString kOldClientVersion = QStringLiteral("You are using version 1.3");
const QString kOldVersion = QStringLiteral(" is using an old version.");
const QString kJoined = QStringLiteral(" has joined");
const QString kKickingDuplicate = QStringLiteral("Kicking duplicate ");
const QString kNameTaken = QStringLiteral("Name taken");
} // namespace

Arrivals::Arrivals(SlotTable& table, PlayerTable& players, ChatRelay& chat, Rejoin& rejoin, DraftInfo& draftInfo,
                   Broadcast broadcast, QObject* parent)
    : QObject(parent), table_(table), players_(players), chat_(chat), rejoin_(rejoin), draftInfo_(draftInfo),
      broadcast_(std::move(broadcast))
{
}

void Arrivals::onVers(int slot, const QString& payload)
{
    if (payload != Wire::kVersion) {
        table_.Send(slot, Wire::mesg(kYouAreUsingVersion + payload));
        table_.Send(slot, Wire::mesg(kServerVersion));
        // No name has been given yet, so the slot number stands for the player.
        broadcast_(Wire::mesg(QString::number(slot) + kOldVersion));
    }
    players_.setVersionSeen(slot - 1);
}

void Arrivals::onName(int slot, const QString& name)
{
    const int index = slot - 1;
    const unsigned generation = table_.generation(slot);
    // Only the sender hears of a refused name. A newcomer is turned away, as a full server
    // turns one away; a player already named keeps the name it has.
    if (const QString refusal = Wire::nameRefusal(name); !refusal.isEmpty()) {
        table_.Send(slot, Wire::stat(refusal));
        if (!players_.admitted(index))
            table_.closeQuietly(slot);
        return;
    }

    // Clients of the older version send no VERS.
    if (!players_.at(index).versionSeen) {
        table_.Send(slot, Wire::mesg(kOldClientVersion));
        table_.Send(slot, Wire::mesg(kServerVersion));
    }
    if (!table_.still(slot, generation))
        return;

    // Free rows hold a single space, so that name counts as taken too.
    if (players_.shownNames().contains(name)) {
        // Told why before the door closes, so that it reads as a name to change, not a fault.
        table_.Send(slot, Wire::stat(kNameTaken));
        table_.Send(slot, Wire::clos());
        table_.DropPlayer(slot);
        broadcast_(Wire::mesg(kKickingDuplicate + name));
        return;
    }

    if (!players_.admitted(index))
        chat_.reset(index);
    players_.admit(index, name);
    if (!announceJoin(slot, name))
        return;
    for (int i = 0; i < Limits::kSlots; ++i)
        table_.Send(slot, Wire::nameOf(i, players_.playerName(i)));
    // To this connection alone: what lets its player take the seat back if the link is lost.
    table_.Send(slot, Wire::skey(rejoin_.issueKey(index)));
}

bool Arrivals::announceJoin(int slot, const QString& name)
{
    // Any of these broadcasts may find this very slot broken and drop it; a dropped player
    // must not be announced after its departure.
    const int index = slot - 1;
    const unsigned generation = table_.generation(slot);
    const auto stillAfter = [&](const QString& text) {
        broadcast_(text);
        return table_.still(slot, generation);
    };
    if (!stillAfter(Wire::mesg(name + kJoined)) || !stillAfter(Wire::nameOf(index, name)))
        return false;
    const QString address = table_.peerAddress(slot);
    if (!stillAfter(Wire::addr(index, address)))
        return false;
    emit playerJoined(index, name, address);
    draftInfo_.setName(index, name);
    draftInfo_.setAddress(index, address);
    rejoin_.noteAddress(index, address);
    return true;
}
