#pragma once

#include "core/draft/DraftPhase.h"

#include <QObject>
#include <QString>

#include <functional>

class DraftEngine;
class DraftInfo;
class PlayerTable;
class Rejoin;
class SlotTable;
struct Seating;

// Players leaving and coming back: the notices of a departure, the free row of one gone
// before the draft, and the away seat that drafts on while its player is gone.
class Departures : public QObject {
    Q_OBJECT
public:
    // How a notice reaches the whole table: the server's broadcast, which knows who listens.
    using Broadcast = std::function<void(const QString&)>;

    Departures(SlotTable& table, PlayerTable& players, DraftInfo& draftInfo, Rejoin& rejoin,
               const Seating& seating, Broadcast broadcast, QObject* parent = nullptr);

    // The engine told of away seats; none before the seating is settled.
    void setEngine(DraftEngine* engine) { engine_ = engine; }

    // The connection on slot index 0..7 is gone, in the given phase of the draft.
    void slotFreed(int index, DraftPhase phase);
    // The player of slot index 0..7 took its seat back.
    void seatReturned(int index);

signals:
    // A player left before the draft, or while it is over; its row is free.
    void playerLeft(int index);
    void awayChanged(int index, bool away);
    // Someone awaited at the end may have gone: whether the draft has settled may differ.
    void awaitedLeft();

private:
    void seatGoesAway(int index);

    SlotTable& table_;
    PlayerTable& players_;
    DraftInfo& draftInfo_;
    Rejoin& rejoin_;
    const Seating& seating_;
    Broadcast broadcast_;
    DraftEngine* engine_ = nullptr;
};
