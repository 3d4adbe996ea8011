#pragma once

#include "core/draft/DraftPhase.h"
#include "core/protocol/Limits.h"

#include <QObject>

#include <array>

class PlayerTable;
struct Seating;

// The end of a draft: it has settled once every seated player has sent its code or left, and
// nothing more is awaited. A seat away at the end is still awaited: its player may come back
// for its cards.
class Settling : public QObject {
    Q_OBJECT
public:
    Settling(const PlayerTable& players, const Seating& seating, QObject* parent = nullptr);

    // Whether a draft in this phase has settled.
    bool settled(DraftPhase phase) const;
    // Over, with a seat away that has sent no code: the door stays open for its return.
    bool awayAwaited(DraftPhase phase) const;
    // The slot index 0..7 sent a code after the end; check() follows.
    void noteCode(int index, DraftPhase phase);
    // Tells of the settling once, when it has come.
    void check(DraftPhase phase);
    // A new draft: nothing is coded or settled.
    void reset();

signals:
    void settledChanged();

private:
    const PlayerTable& players_;
    const Seating& seating_;
    std::array<bool, Limits::kSlots> coded_{};  // this draft's codes, by slot index
    bool told_ = false;
};
