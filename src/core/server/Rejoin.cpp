#include "core/server/Rejoin.h"

#include "core/draft/DraftEngine.h"
#include "core/draft/DraftStart.h"
#include "core/draft/Seating.h"
#include "core/protocol/Wire.h"
#include "core/server/EngineWire.h"
#include "core/server/PlayerTable.h"
#include "core/server/SlotTable.h"

namespace {
const QString kIsBack = QStringLiteral(" is back.");
const QString kDraftInProgress = QStringLiteral("Draft in progress");
} // namespace

Rejoin::Rejoin(SlotTable& table, PlayerTable& players, const Seating& seating, const DraftSetup& setup,
               QObject* parent)
    : QObject(parent), slots_(table), players_(players), seating_(seating), setup_(setup)
{
}

void Rejoin::onNewcomer(int slot, const Message& m)
{
    switch (m.command) {
    case Command::Back:
        onBack(slot, m.payload);
        break;
    case Command::Ping:
        slots_.Send(slot, Wire::pong());
        break;
    case Command::Name:
        refuse(slot);
        break;
    default:
        // Nobody's yet: no chat, no code, no pick, no version notice to the table.
        break;
    }
}

void Rejoin::close()
{
    // The listener closes, as it always did at the start.
    slots_.closeListener();
    slots_.closeQuietly(SlotTable::kOverflow);
    // A newcomer that has not said who it is yet has no seat to come back to any more.
    for (int slot = 1; slot <= PlayerTable::kSlots; ++slot) {
        if (!players_.admitted(slot - 1))
            slots_.closeQuietly(slot);
    }
}

void Rejoin::noteAddress(int index, const QString& address)
{
    if (index >= 0 && index < Limits::kSlots)
        addresses_[index] = address;
}

void Rejoin::reset()
{
    engine_ = nullptr;
    codes_ = {};
    lastRound_.clear();
    snowAnnounced_ = false;
}

void Rejoin::refuse(int slot)
{
    slots_.Send(slot, Wire::stat(kDraftInProgress));
    slots_.Send(slot, Wire::clos());
    slots_.closeQuietly(slot);
}

int Rejoin::seatFor(int slot, const QString& name, bool& takeOver) const
{
    takeOver = false;
    if (const int index = players_.awayNamed(name); index >= 0)
        return index;
    // A connection of that player that nobody has noticed is dead yet: same name, same address.
    const QString address = slots_.peerAddress(slot);
    for (int i = 0; i < PlayerTable::kSlots; ++i) {
        const Player& p = players_.at(i);
        if (p.admitted() && !p.away && i + 1 != slot && p.name == name && !address.isEmpty()
            && slots_.peerAddress(i + 1) == address) {
            takeOver = true;
            return i;
        }
    }
    return -1;
}

void Rejoin::onBack(int slot, const QString& name)
{
    bool takeOver = false;
    const int index = seatFor(slot, name, takeOver);
    if (index < 0 || !seating_.isSeated(index)) {
        refuse(slot);
        return;
    }

    const int seatSlot = index + 1;
    if (takeOver)
        slots_.closeQuietly(seatSlot);
    if (!slots_.moveConnection(slot, seatSlot)) {
        refuse(slot);
        return;
    }
    slots_.setReserved(seatSlot, false);
    players_.setAway(index, false);
    noteAddress(index, slots_.peerAddress(seatSlot));
    emit returned(index);

    const unsigned generation = slots_.generation(seatSlot);
    resume(seatSlot);
    if (!slots_.still(seatSlot, generation))
        return;  // lost again while hearing the table: it is away once more
    for (int k = 1; k <= PlayerTable::kSlots; ++k) {
        if (k != seatSlot && players_.admitted(k - 1))
            slots_.Send(k, Wire::mesg(name + kIsBack));
    }
}

QStringList Rejoin::resumeMessages(int index) const
{
    QStringList messages{Wire::helo(index + 1)};
    for (int i = 0; i < PlayerTable::kSlots; ++i)
        messages.append(Wire::nameOf(i, players_.playerName(i)));
    for (int i = 0; i < PlayerTable::kSlots; ++i) {
        if (players_.admitted(i) && !addresses_[i].isEmpty())
            messages.append(Wire::addr(i, addresses_[i]));
    }
    // The notice of the sets was chat; the rest sets the table up.
    messages.append(DraftStart::tableSetup(seating_, setup_));
    if (!lastRound_.isEmpty())
        messages.append(lastRound_);
    if (snowAnnounced_)
        messages.append(Wire::snow());
    const int seat = seating_.seatOfSlot[index];
    if (engine_) {
        for (const QString& entry : engine_->record().taken(seat))
            messages.append(Wire::pick(entry));
    }
    for (int i = 0; i < PlayerTable::kSlots; ++i) {
        if (codes_[i])
            messages.append(Wire::codeRelay(i, *codes_[i]));
    }
    if (engine_)
        messages.append(EngineWire::resumeMessages(*engine_, seat));
    return messages;
}

void Rejoin::resume(int slot)
{
    const QStringList messages = resumeMessages(slot - 1);
    const unsigned generation = slots_.generation(slot);
    for (const QString& message : messages) {
        if (!slots_.still(slot, generation))
            return;
        slots_.Send(slot, message);
    }
}
