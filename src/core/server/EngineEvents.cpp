/*
 * Fans each engine event out to the server's parts: a line in the journal, wire text through the
 * EngineWire base, a note in rejoin_, or a signal to the host. Handlers that journal do so before
 * they send, so the journal hears of a step ahead of the clients. The base composes the messages
 * and hands them back through the wire overrides, which pass them to the slot table and the
 * broadcast.
 */
#include "core/server/EngineEvents.h"

#include "core/cards/SetData.h"

bool DraftServer::EngineEvents::realPacks() const { return s_.realPacks_; }

void DraftServer::EngineEvents::realPacksFellBack() { s_.setRealPacks(false); }

void DraftServer::EngineEvents::packFailed() { s_.reportFatal(SetData::kErrorReadingFile); }

void DraftServer::EngineEvents::draftStateChanged(DraftPhase phase) { s_.setDraftState(phase); }

void DraftServer::EngineEvents::roundStarted(int packNumber, int openerNumber)
{
    s_.journal_.round(packNumber, openerNumber);
    EngineWire::roundStarted(packNumber, openerNumber);
    s_.rejoin_.noteRound(roundMessage(packNumber, openerNumber));
    emit s_.roundStarted(packNumber, openerNumber);
}

void DraftServer::EngineEvents::snowOffered()
{
    EngineWire::snowOffered();
    s_.rejoin_.noteSnow();
    emit s_.snowOffered();
}

void DraftServer::EngineEvents::packDealt(int seat, const QStringList& pack)
{
    EngineWire::packDealt(seat, pack);
}

void DraftServer::EngineEvents::seatPassed(int seat)
{
    // The event names only the seat, so the row comes from its newest pick in the engine's record.
    // Without an engine or a pick nothing is journaled, yet the message still goes out.
    if (s_.engine_) {
        const QList<DraftRecord::Pick> picks = s_.engine_->record().picks(seat);
        if (!picks.isEmpty())
            s_.journal_.pick(seat, picks.last().taken);
    }
    EngineWire::seatPassed(seat);
}

void DraftServer::EngineEvents::cardTaken(int seat, int index, bool automatic)
{
    s_.journal_.pick(seat, index);
    EngineWire::cardTaken(seat, index, automatic);
}

void DraftServer::EngineEvents::draftOver()
{
    s_.journal_.over();
    EngineWire::draftOver();
    s_.draftOver();
}

void DraftServer::EngineEvents::wireSend(int slot, const QString& text) { s_.table_.Send(slot, text); }

void DraftServer::EngineEvents::wireBroadcast(const QString& text) { s_.Broadcast(text); }

void DraftServer::EngineEvents::wireBroadcastSoon(const QString& text) { s_.Broadcast(text, Connection::Pace::Soon); }

void DraftServer::EngineEvents::wireHurry(int slot) { s_.table_.hurry(slot); }

int DraftServer::EngineEvents::wireSlotOfSeat(int seat) const { return s_.slotOfSeat(seat); }

bool DraftServer::EngineEvents::wireKnowsTimer(int slot) const { return s_.timers_.knowsTimer(slot); }
