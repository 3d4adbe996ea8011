#pragma once

#include "core/draft/DraftEngine.h"
#include "core/protocol/Limits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class PlayerTable;
struct Seating;

// What the host is told of the Booster pick timer: which players' programs can show it (their
// CAPS), and the seats the draft waits for, as one line.
class TimerWatch {
public:
    TimerWatch(const PlayerTable& players, const Seating& seating);

    // A CAPS from the slot 1..8.
    void onCaps(int slot, const QString& payload);
    // The slot index 0..7 has a new occupant, which says anew what it understands.
    void reset(int index) { knowsTimer_[index] = false; }
    // Whether the client on slot 1..8 said it shows the Booster pick timer.
    bool knowsTimer(int slot) const { return slot >= 1 && slot <= Limits::kSlots && knowsTimer_[slot - 1]; }

    // The named players whose program did not say it shows the Booster pick timer.
    QStringList olderClients() const;
    // "Bob's program is older and cannot show the pick timer"
    static QString olderClientWarning(const QString& name);
    // The waits as one line for the host: "Waiting for Ann (12 s, 50 s left), Bob (12 s)";
    // "Waiting for nobody" when none.
    QString waitingText(const QList<DraftEngine::Wait>& waits) const;

private:
    const PlayerTable& players_;
    const Seating& seating_;
    // Per slot index: the client said it shows the Booster pick timer.
    std::array<bool, Limits::kSlots> knowsTimer_{};
};
