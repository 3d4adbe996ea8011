#pragma once

#include "core/draft/DraftPhase.h"

#include <QStringList>

// What a running draft engine tells the table around it, as it happens. Seats are 0..n-1;
// a pack is its entries in the order the players list them. None of these calls may destroy
// the engine, and any of them may lose a player (the engine learns of it through setAway).
class DraftTable {
public:
    virtual ~DraftTable() = default;

    // The host's "real packs" option as it stands now, asked each time a pack is made.
    virtual bool realPacks() const = 0;
    // A real pack fell back to a random one: the option goes off for the packs after it.
    virtual void realPacksFellBack() = 0;
    // A pack could not be made: the draft cannot go on.
    virtual void packFailed() = 0;
    virtual void draftStateChanged(DraftPhase phase) = 0;

    // A Booster pack (openerNumber 0) or a Rochester round begins.
    virtual void roundStarted(int packNumber, int openerNumber) = 0;
    // The pack's set brings snow lands.
    virtual void snowOffered() = 0;
    // Booster: the pack the seat picks from in this pick round.
    virtual void packDealt(int seat, const QStringList& pack) = 0;
    // Booster: the seat has passed its pack on.
    virtual void seatPassed(int seat) = 0;
    // Rochester: the pack that lies open for everybody, and its review.
    virtual void packOpened(const QStringList& pack) = 0;
    virtual void reviewStarted() = 0;
    // Rochester: the seat has answered the review or the pause.
    virtual void seatReady(int seat) = 0;
    // `next` picks after it; -1 when this is the round's last turn.
    virtual void turnStarted(int seat, int next) = 0;
    // Rochester: the seat took the card at index of the open pack; automatic when its clock
    // (or the table, for an away seat) chose it.
    virtual void cardTaken(int seat, int index, bool automatic) = 0;
    virtual void pauseStarted() = 0;
    // The last pick of the last pack is made.
    virtual void draftOver() = 0;

    // Booster, timed: the seat's clock for the pack it is dealt next starts with this many
    // seconds (told just before the pack, and to a returning seat with what is left).
    virtual void clockStarted(int /*seat*/, int /*seconds*/) {}
    // Booster, timed: the seat's time ran out and the table took this card for it; its pass
    // follows as for any pick.
    virtual void cardTakenFor(int /*seat*/, const QString& /*entry*/) {}
};
