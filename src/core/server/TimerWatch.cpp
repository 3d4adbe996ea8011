/*
 * Keeps one flag per slot, set from the client's CAPS, and builds the host's texts from these
 * flags and the draft's waits. Slots count from 1 but flags from 0, so onCaps shifts by one. Names
 * are looked up in the player table at each call.
 */
#include "core/server/TimerWatch.h"

#include "core/draft/Seating.h"
#include "core/protocol/Wire.h"
#include "core/server/PlayerTable.h"

#include <optional>

namespace {
const QString kOlderProgram = QStringLiteral("'s program is older and cannot show the pick timer");
const QString kWaitingFor = QStringLiteral("Waiting for ");
const QString kNobody = QStringLiteral("nobody");
} // namespace

TimerWatch::TimerWatch(const PlayerTable& players, const Seating& seating) : players_(players), seating_(seating) {}

void TimerWatch::onCaps(int slot, const QString& payload)
{
    // A payload that does not parse leaves the flag as it was; one that parses without the word
    // clears it.
    if (const std::optional<QStringList> words = Wire::parseCaps(payload))
        knowsTimer_[slot - 1] = words->contains(Wire::kCapBoosterTimer);
}

QStringList TimerWatch::olderClients() const
{
    QStringList names;
    for (int index = 0; index < Limits::kSlots; ++index) {
        if (players_.admitted(index) && !knowsTimer_[index])
            names.append(players_.playerName(index));
    }
    return names;
}

QString TimerWatch::olderClientWarning(const QString& name) { return name + kOlderProgram; }

QString TimerWatch::waitingText(const QList<DraftEngine::Wait>& waits) const
{
    QStringList seats;
    for (const DraftEngine::Wait& w : waits) {
        const int slot = w.seat >= 0 && w.seat < Limits::kSlots ? seating_.slotOfSeat[w.seat] : 0;
        QString text = players_.playerName(slot - 1) + QStringLiteral(" (%1 s").arg(w.waited);
        // A negative left is not shown: waited 12 gives "Bob (12 s)".
        if (w.left >= 0)
            text += QStringLiteral(", %1 s left").arg(w.left);
        seats.append(text + QLatin1Char(')'));
    }
    return kWaitingFor + (seats.isEmpty() ? kNobody : seats.join(QStringLiteral(", ")));
}
