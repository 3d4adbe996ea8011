#pragma once

#include "core/draft/DraftTable.h"

#include <QString>
#include <QStringList>

class DraftEngine;

// What an engine tells, as the messages the players' clients receive: the one place where the
// draft's events become wire text. Where they go (one slot, or the whole table) is the
// subclass's business; so are the calls that are no message.
class EngineWire : public DraftTable {
public:
    void roundStarted(int packNumber, int openerNumber) override;
    void snowOffered() override;
    void packDealt(int seat, const QStringList& pack) override;
    void seatPassed(int seat) override;
    void packOpened(const QStringList& pack) override;
    void reviewStarted() override;
    void seatReady(int seat) override;
    void turnStarted(int seat, int next) override;
    void cardTaken(int seat, int index, bool automatic) override;
    void pauseStarted() override;
    void draftOver() override;
    void clockStarted(int seat, int seconds) override;
    void cardTakenFor(int seat, const QString& entry) override;

    static QString roundMessage(int packNumber, int openerNumber);
    // What a returning seat is sent to draft on: its pack (after its clock's seconds left at a
    // timed Booster table), and the turn when one is awaited.
    static QStringList resumeMessages(const DraftEngine& engine, int seat);

protected:
    virtual void wireSend(int slot, const QString& text) = 0;
    virtual void wireBroadcast(const QString& text) = 0;
    // For show only: may wait a little to travel with the next message (Connection::writeSoon).
    virtual void wireBroadcastSoon(const QString& text) { wireBroadcast(text); }
    // What slot 1..8 was sent leaves now: the seat whose turn it is hears first.
    virtual void wireHurry(int /*slot*/) {}
    // The slot 1..8 of a seat, for the packs dealt to one seat.
    virtual int wireSlotOfSeat(int seat) const = 0;
    // Whether the client on slot 1..8 said it knows the Booster pick timer (CAPS): only it is
    // told the clock and the card taken for it.
    virtual bool wireKnowsTimer(int /*slot*/) const { return false; }
};
