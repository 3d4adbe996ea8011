#pragma once

#include "core/draft/DraftTable.h"
#include "core/draft/Seating.h"
#include "core/protocol/Wire.h"

#include <QString>
#include <QStringList>

// An engine's table that hears its events as the players' clients would: the messages the
// server sends for them, to one slot or to all. Engine tests assert on these bytes.
class EngineWire : public DraftTable {
public:
    Seating wireSeating;  // who sits where, for the packs dealt to one seat

    void roundStarted(int packNumber, int openerNumber) override
    {
        wireBroadcast(openerNumber == 0 ? Wire::rounBooster(packNumber) : Wire::rounRochester(packNumber, openerNumber));
    }
    void snowOffered() override { wireBroadcast(Wire::snow()); }
    void packDealt(int seat, const QStringList& pack) override
    {
        wireSend(wireSeating.slotOfSeat[seat], Wire::boos(Wire::packText(pack)));
    }
    void seatPassed(int seat) override { wireBroadcast(Wire::bsta(seat)); }
    void packOpened(const QStringList& pack) override { wireBroadcast(Wire::boos(Wire::packText(pack))); }
    void reviewStarted() override { wireBroadcast(Wire::revw()); }
    void seatReady(int seat) override { wireBroadcast(Wire::rsta(seat)); }
    void turnStarted(int seat) override { wireBroadcast(Wire::turn(seat)); }
    void cardTaken(int seat, int index, bool automatic) override
    {
        wireBroadcast(Wire::rpckPieces(seat, index, automatic).join(QString()));
    }
    void pauseStarted() override { wireBroadcast(Wire::rpau()); }
    void draftOver() override { wireBroadcast(Wire::over()); }

protected:
    virtual void wireSend(int slot, const QString& text) = 0;
    virtual void wireBroadcast(const QString& text) = 0;
};

// What a returning seat is sent to draft on: its pack, and the turn when one is awaited.
template <class Engine>
QStringList resumeMessages(const Engine& engine, int seat)
{
    QStringList messages;
    if (const auto pack = engine.packInHand(seat))
        messages.append(Wire::boos(Wire::packText(*pack)));
    if (const auto turn = engine.turnNow())
        messages.append(Wire::turn(*turn));
    return messages;
}
