#include "core/server/Departures.h"

#include "core/draft/DraftEngine.h"
#include "core/draft/Seating.h"
#include "core/protocol/Wire.h"
#include "core/server/PlayerTable.h"
#include "core/server/Rejoin.h"
#include "core/server/SlotTable.h"
#include "core/table/DraftInfo.h"

#include <utility>

namespace {
const QString kDisconnected = QStringLiteral(" disconnected");
const QString kDraftsOnItsOwn = QStringLiteral("'s seat drafts on its own until they return.");
} // namespace

Departures::Departures(SlotTable& table, PlayerTable& players, DraftInfo& draftInfo, Rejoin& rejoin,
                       const Seating& seating, Broadcast broadcast, QObject* parent)
    : QObject(parent), table_(table), players_(players), draftInfo_(draftInfo), rejoin_(rejoin),
      seating_(seating), broadcast_(std::move(broadcast))
{
}

void Departures::slotFreed(int index, DraftPhase phase)
{
    if (phase == DraftPhase::Drafting) {
        // A seated player's seat drafts on; a connection that never was a player's leaves
        // without a word.
        if (players_.admitted(index))
            seatGoesAway(index);
        return;
    }
    // A connection that never had a name leaves without a notice: nobody knew it.
    if (players_.admitted(index))
        broadcast_(Wire::mesg(players_.playerName(index) + kDisconnected));
    if (phase == DraftPhase::NotStarted) {
        broadcast_(Wire::drop(index));
        draftInfo_.setName(index, PlayerTable::kFreeRow);
        draftInfo_.setAddress(index, PlayerTable::kFreeRow);
    }
    const bool wasPlayer = players_.admitted(index);
    players_.release(index);
    rejoin_.forgetKey(index);
    if (wasPlayer)
        emit playerLeft(index);
    emit awaitedLeft();
}

void Departures::seatGoesAway(int index)
{
    if (players_.at(index).away)
        return;
    players_.setAway(index, true);
    table_.setReserved(index + 1, true);
    players_.setLamp(index, false);
    emit awayChanged(index, true);
    const QString name = players_.playerName(index);
    broadcast_(Wire::mesg(name + kDisconnected));
    broadcast_(Wire::mesg(name + kDraftsOnItsOwn));
    emit awaitedLeft();
    // Before the seating is settled there is no engine yet: it learns of the seat at its start.
    if (engine_ && seating_.isSeated(index))
        engine_->setAway(seating_.seatOfSlot[index], true);
}

void Departures::seatReturned(int index)
{
    players_.setLamp(index, true);
    emit awayChanged(index, false);
    if (engine_)
        engine_->setAway(seating_.seatOfSlot[index], false);
}
