#include "core/server/EngineWire.h"

#include "core/draft/DraftEngine.h"
#include "core/protocol/Limits.h"
#include "core/protocol/Wire.h"

QString EngineWire::roundMessage(int packNumber, int openerNumber)
{
    return openerNumber == 0 ? Wire::rounBooster(packNumber) : Wire::rounRochester(packNumber, openerNumber);
}

QStringList EngineWire::resumeMessages(const DraftEngine& engine, int seat)
{
    QStringList messages;
    if (const std::optional<QStringList> pack = engine.packInHand(seat)) {
        // Only a client of ours comes back, and every one of them ignores what it does not know.
        if (const std::optional<int> left = engine.secondsLeft(seat))
            messages.append(Wire::btim(*left));
        messages.append(Wire::boos(Wire::packText(*pack)));
    }
    if (const std::optional<int> turn = engine.turnNow())
        messages.append(Wire::turn(*turn));
    // A resumed table waits for every seat's own answer: the seat is asked again.
    switch (engine.answerOwed(seat)) {
    case DraftEngine::Answer::Review:
        messages.append(Wire::revw());
        break;
    case DraftEngine::Answer::Pause:
        messages.append(Wire::rpau());
        break;
    case DraftEngine::Answer::None:
        break;
    }
    return messages;
}

void EngineWire::roundStarted(int packNumber, int openerNumber) { wireBroadcast(roundMessage(packNumber, openerNumber)); }
void EngineWire::snowOffered() { wireBroadcast(Wire::snow()); }

void EngineWire::packDealt(int seat, const QStringList& pack)
{
    wireSend(wireSlotOfSeat(seat), Wire::boos(Wire::packText(pack)));
}

// The lamps and the other seats' picks are for show: they travel with the next message that
// matters, a pack or a turn, or a moment later.
void EngineWire::seatPassed(int seat) { wireBroadcastSoon(Wire::bsta(seat)); }
void EngineWire::packOpened(const QStringList& pack) { wireBroadcast(Wire::boos(Wire::packText(pack))); }
void EngineWire::reviewStarted() { wireBroadcast(Wire::revw()); }
void EngineWire::seatReady(int seat) { wireBroadcastSoon(Wire::rsta(seat)); }

void EngineWire::turnStarted(int seat, int next)
{
    wireBroadcastSoon(Wire::turn(seat));
    wireHurry(wireSlotOfSeat(seat));
    // While this seat picks, the next one reads the picks it has not heard yet, so that its own
    // turn finds little to read; before the pause, every seat does. A seat nobody sits at has
    // slot 0, which is passed over.
    for (int other = 0; other < Limits::kSlots; ++other) {
        if (other != seat && (next < 0 || other == next))
            wireHurry(wireSlotOfSeat(other));
    }
}

void EngineWire::cardTaken(int seat, int index, bool automatic)
{
    // The relayed pick travels as one write, so no other message can come between its pieces.
    wireBroadcastSoon(Wire::rpckPieces(seat, index, automatic).join(QString()));
}

void EngineWire::pauseStarted() { wireBroadcast(Wire::rpau()); }
void EngineWire::draftOver() { wireBroadcast(Wire::over()); }

void EngineWire::clockStarted(int seat, int seconds)
{
    const int slot = wireSlotOfSeat(seat);
    if (wireKnowsTimer(slot))
        wireSend(slot, Wire::btim(seconds));
}

void EngineWire::cardTakenFor(int seat, const QString& entry)
{
    const int slot = wireSlotOfSeat(seat);
    if (wireKnowsTimer(slot))
        wireSend(slot, Wire::btak(entry));
}
