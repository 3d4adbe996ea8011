/*
 * Runs a Rochester table as a chain of phases: a pack is opened, every seat answers its review,
 * the seats take cards in snake order, and every seat answers a pause before the next round.
 * Commands, clock ticks, away seats and replayed picks all end in the same steps, onReviewed, take
 * and onPauseConfirmed, which carry the table from phase to phase. turnOrder_ counts seats from 1
 * and the rest of the engine from 0, hence the "- 1" at its reads, which are valid only during the
 * turns.
 */
#include "core/draft/RochesterEngine.h"

#include "core/draft/PickChoice.h"

#include <algorithm>
#include <optional>

namespace {

// A pick index as a client sends it: a plain decimal number, nothing else.
std::optional<int> pickIndex(const QString& payload)
{
    // Four digits at most keep the result within 9999, so the sum below cannot overflow. An empty
    // payload is no index, not index 0.
    if (payload.isEmpty() || payload.size() > 4)
        return std::nullopt;
    int index = 0;
    for (const QChar c : payload) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        index = index * 10 + (c.unicode() - '0');
    }
    return index;
}

} // namespace

RochesterEngine::RochesterEngine(DraftTable& table, PackSource& packs, const Seating& seating, int packCount,
                                 const QStringList& packSets, int pickSeconds)
    : DraftEngine(table, packs), seating_(seating), packCount_(std::clamp(packCount, 1, kMaxPacks)),
      packSets_(packSets), pickSeconds_(std::max(pickSeconds, 0))
{
}

// The ticks the running phase may last, 0 for no limit. An untimed table has no limit in its
// review and pause either. A 5-second turn gets 5 + 2 = 7 ticks.
int RochesterEngine::phaseLimit() const
{
    if (pickSeconds_ <= 0)
        return 0;
    switch (phase_) {
    case Phase::Review: return kReviewSeconds + kGraceSeconds;
    case Phase::Turns: return pickSeconds_ + kGraceSeconds;
    // Unlike the review and the turns, the pause gets no grace on top.
    case Phase::Pause: return kPauseSeconds;
    case Phase::Waiting:
    case Phase::Over: return 0;
    }
    return 0;
}

// Returns a snapshot, so a caller can walk it while its own calls change answered_.
QList<int> RochesterEngine::unanswered() const
{
    QList<int> seats;
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        if (!answered_[seat])
            seats.append(seat);
    }
    return seats;
}

void RochesterEngine::onTick()
{
    if (phase_ != Phase::Review && phase_ != Phase::Turns && phase_ != Phase::Pause)
        return;
    // Counted on an untimed table too, because waiting() reports how long a seat has been waited
    // for.
    ++phaseTicks_;
    const int limit = phaseLimit();
    // More than the limit: a phase that began just before a tick still has its full seconds.
    if (limit == 0 || phaseTicks_ <= limit)
        return;
    switch (phase_) {
    case Phase::Review:
    case Phase::Pause: {
        // A review of an empty pack leads straight into a pause with all answers cleared; without
        // remembering the phase, the remaining seats would answer that pause at once.
        const Phase running = phase_;
        for (const int seat : unanswered()) {
            // The last answer moves the table on: the seats after it answer the next phase.
            if (phase_ != running)
                break;
            if (running == Phase::Review)
                onReviewed(seat);
            else
                onPauseConfirmed(seat);
        }
        break;
    }
    case Phase::Turns: {
        const int seat = turnOrder_.at(turnIndex_) - 1;
        if (openPack_.isEmpty())
            return;
        // Relayed as an automatic pick, the same choice an away seat gets.
        randomPickFlag_ = true;
        take(seat, choiceFor(seat, openPack_));
        break;
    }
    case Phase::Waiting:
    case Phase::Over:
        break;
    }
}

QList<DraftEngine::Wait> RochesterEngine::waiting() const
{
    QList<Wait> seats;
    const int limit = phaseLimit();
    // With a limit of 7 and 3 ticks gone, 4 are left. It shows 0 at the seventh tick, and the
    // table acts on the eighth.
    const int left = limit > 0 ? std::max(limit - phaseTicks_, 0) : -1;
    switch (phase_) {
    case Phase::Review:
    case Phase::Pause:
        for (const int seat : unanswered()) {
            if (!isAway(seat))
                seats.append({seat, phaseTicks_, left});
        }
        break;
    case Phase::Turns:
        if (const int seat = turnOrder_.at(turnIndex_) - 1; !isAway(seat))
            seats.append({seat, phaseTicks_, left});
        break;
    case Phase::Waiting:
    case Phase::Over:
        break;
    }
    return seats;
}

// The seats in picking order, counted from 1. Odd packs start at the opener and go up, even packs
// start at the mirrored seat and go down, and the direction turns after every playerCount picks.
// Three players, pack 1, opener 2, six turns: 2, 3, 1, 1, 3, 2. Pack 2 with opener 1 starts at 3 -
// 1 + 1 = 3: 3, 2, 1, 1, 2, 3.
QList<int> RochesterEngine::snakeOrder(int playerCount, int packNumber, int openerNumber, int turnCount)
{
    QList<int> order;
    const int n = playerCount;
    if (n < 1)
        return order;
    const bool odd = packNumber % 2 == 1;
    int d = odd ? 1 : -1;
    int current = odd ? openerNumber : n - openerNumber + 1;
    const int turns = std::clamp(turnCount, 0, kMaxTurns);
    for (int j = 0; j < turns; ++j) {
        order.append(current);
        if ((j + 1) % n == 0) {
            d = -d;  // the player at the turning point picks again
        } else {
            current += d;
            if (current == n + 1)
                current = 1;
            else if (current == 0)
                current = n;
        }
    }
    return order;
}

// An unknown slot or one without a seat in this draft gives -1, which onReviewed and
// onPauseConfirmed ignore.
int RochesterEngine::seatOf(int slot) const
{
    if (slot < 1 || slot > Seating::kMaxPlayers)
        return -1;
    const int seat = seating_.seatOfSlot[slot - 1];
    return seat >= 0 && seat < seating_.playerCount ? seat : -1;
}

int RochesterEngine::currentPickerSlot() const
{
    return seating_.slotOfSeat[turnOrder_.at(turnIndex_) - 1];
}

void RochesterEngine::StartRochesterRound()
{
    // Once a pack has failed or the draft is over, no further round can start.
    if (failed_ || phase_ == Phase::Over || seating_.playerCount < 1)
        return;
    const QString set = packNumber_ <= packSets_.size() ? packSets_.at(packNumber_ - 1) : QString();

    // The open pack follows the real-packs option as it stands now; a fallback switches the
    // option off for the packs after it.
    std::optional<QStringList> pack = drawPack(set).pack;
    if (!pack) {
        failed_ = true;
        // Set before the table is told, so that commands, ticks and away seats find nothing to act
        // on.
        phase_ = Phase::Waiting;
        table_.packFailed();
        return;
    }

    openPack_ = std::move(*pack);
    cardsLeft_ = int(openPack_.size());
    // Cards beyond kMaxTurns stay in the open pack untaken.
    turnCount_ = std::min(cardsLeft_, kMaxTurns);
    table_.roundStarted(packNumber_, openerNumber_);
    // Snow lands are offered once a pack number of a snow set begins, as in a Booster draft.
    if (openerNumber_ == 1 && packs_.bringsSnow(set))
        table_.snowOffered();
    table_.packOpened(openPack_);
    turnOrder_ = snakeOrder(seating_.playerCount, packNumber_, openerNumber_, turnCount_);
    turnIndex_ = 0;
    reviewReadyCount_ = 0;
    // Answers left over from the last pause would make onReviewed ignore those seats, and the
    // review would never complete.
    answered_.fill(false);
    phase_ = Phase::Review;
    phaseTicks_ = 0;
    table_.reviewStarted();
}

void RochesterEngine::onCommand(int slot, Command command, const QString& payload)
{
    // A command counts only in its own phase and is dropped otherwise. This check also protects
    // the reads of turnOrder_ in onRandom and onPick.
    switch (command) {
    case Command::Rrok:
        if (phase_ == Phase::Review)
            onReviewed(seatOf(slot));
        break;
    case Command::Rand:
        if (phase_ == Phase::Turns)
            onRandom(slot);
        break;
    case Command::Rpck:
        if (phase_ == Phase::Turns)
            onPick(slot, payload);
        break;
    case Command::Rpok:
        if (phase_ == Phase::Pause)
            onPauseConfirmed(seatOf(slot));
        break;
    default:
        break;
    }
}

// Does one thing per call and returns true, so the base class calls again and the phase is looked
// at afresh after each step.
bool RochesterEngine::actForAway()
{
    const int n = seating_.playerCount;
    switch (phase_) {
    case Phase::Review:
    case Phase::Pause:
        // An away seat's review and pause count as given.
        for (int seat = 0; seat < n; ++seat) {
            if (isAway(seat) && !answered_[seat]) {
                if (phase_ == Phase::Review)
                    onReviewed(seat);
                else
                    onPauseConfirmed(seat);
                return true;
            }
        }
        return false;
    case Phase::Turns: {
        const int seat = turnOrder_.at(turnIndex_) - 1;
        if (!isAway(seat) || openPack_.isEmpty())
            return false;
        // Relayed as an automatic pick, as a player's own ran-out clock would be.
        randomPickFlag_ = true;
        take(seat, choiceFor(seat, openPack_));
        return true;
    }
    case Phase::Waiting:
    case Phase::Over:
        return false;
    }
    return false;
}

bool RochesterEngine::onReplayPick(int seat, int row)
{
    // The review and the pause before the pick were answered by everybody, or it was not made.
    const int n = seating_.playerCount;
    // Repeats because a round with an empty pack goes from review to pause to the next review
    // without a turn between them.
    while (phase_ == Phase::Review || phase_ == Phase::Pause) {
        const Phase answering = phase_;
        for (int s = 0; s < n && phase_ == answering; ++s) {
            if (answered_[s])
                continue;
            if (answering == Phase::Review)
                onReviewed(s);
            else
                onPauseConfirmed(s);
        }
    }
    // The row must name a card still in the pack, and the pick must belong to the seat whose turn
    // it is.
    if (phase_ != Phase::Turns || turnOrder_.at(turnIndex_) - 1 != seat || row < 0 || row >= cardsLeft_)
        return false;
    take(seat, row);
    return true;
}

std::optional<QStringList> RochesterEngine::packInHand(int seat) const
{
    if (seat < 0 || seat >= seating_.playerCount)
        return std::nullopt;
    switch (phase_) {
    case Phase::Review:
    case Phase::Pause:
    case Phase::Turns:
        // The same pack for every seat. During the pause it is whatever the turns left, often an
        // empty list, which is distinct from nothing.
        return openPack_;
    case Phase::Waiting:
    case Phase::Over:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> RochesterEngine::turnNow() const
{
    if (phase_ != Phase::Turns)
        return std::nullopt;
    return turnOrder_.at(turnIndex_) - 1;
}

DraftEngine::Answer RochesterEngine::answerOwed(int seat) const
{
    if (seat < 0 || seat >= seating_.playerCount || answered_[seat])
        return Answer::None;
    return phase_ == Phase::Review ? Answer::Review : phase_ == Phase::Pause ? Answer::Pause : Answer::None;
}

void RochesterEngine::onReviewed(int seat)
{
    // A seat counts once, so the count reaches playerCount only when every seat has answered.
    if (seat < 0 || answered_[seat])
        return;
    answered_[seat] = true;
    ++reviewReadyCount_;
    table_.seatReady(seat);
    if (reviewReadyCount_ < seating_.playerCount)
        return;
    phase_ = Phase::Turns;
    turnIndex_ = 0;
    // A pack without cards has nothing to take: its round ends with the review.
    if (turnCount_ == 0)
        endOfPack();
    else
        startTurn();
}

void RochesterEngine::startTurn()
{
    // Every turn starts its own clock.
    phaseTicks_ = 0;
    // With the order 2, 3, 1 at index 0, seat 1 picks and seat 2 is next, both counted from 0.
    const int next = turnIndex_ + 1 < turnOrder_.size() ? turnOrder_.at(turnIndex_ + 1) - 1 : -1;
    table_.turnStarted(turnOrder_.at(turnIndex_) - 1, next);
}

void RochesterEngine::onRandom(int slot)
{
    // Only marks the coming pick as automatic; no card is taken until a pick follows, and the mark
    // stays until take clears it.
    if (slot == currentPickerSlot() && !isAway(turnOrder_.at(turnIndex_) - 1))
        randomPickFlag_ = true;
}

void RochesterEngine::onPick(int slot, const QString& payload)
{
    const int seat = turnOrder_.at(turnIndex_) - 1;
    // The engine picks for an away seat itself, so a pick from its slot is ignored.
    if (slot != currentPickerSlot() || isAway(seat))
        return;
    const std::optional<int> index = pickIndex(payload);
    // Every client removes the card at this position from its copy: one beyond the open
    // pack would make the copies differ.
    if (!index || *index >= cardsLeft_)
        return;
    take(seat, *index);
}

void RochesterEngine::take(int seat, int index)
{
    // Recorded before the card is removed, because the record needs the pack as the seat saw it
    // and index still has to point at the card taken.
    record_.add(seat, packNumber_, openPack_, index);
    if (index < openPack_.size())
        openPack_.removeAt(index);
    table_.cardTaken(seat, index, randomPickFlag_);
    // Cleared after the table is told, or the next player's own pick would be relayed as
    // automatic.
    randomPickFlag_ = false;
    --cardsLeft_;
    ++turnIndex_;
    if (turnIndex_ < turnCount_)
        startTurn();
    else
        endOfPack();
}

void RochesterEngine::endOfPack()
{
    // Each seat opens once per pack number, so four players and three packs make 12 rounds, and
    // the last one ends without a pause.
    if (openerNumber_ == seating_.playerCount && packNumber_ == packCount_) {
        phase_ = Phase::Over;
        table_.draftStateChanged(DraftPhase::Over);
        table_.draftOver();
        return;
    }
    phase_ = Phase::Pause;
    phaseTicks_ = 0;
    pauseReadyCount_ = 0;
    answered_.fill(false);
    table_.pauseStarted();
}

void RochesterEngine::onPauseConfirmed(int seat)
{
    if (seat < 0 || answered_[seat])
        return;
    answered_[seat] = true;
    ++pauseReadyCount_;
    table_.seatReady(seat);
    if (pauseReadyCount_ < seating_.playerCount)
        return;
    // Stays in this phase if the next round cannot start.
    phase_ = Phase::Waiting;
    // With three players, the round after opener 3 of pack 1 is opener 1 of pack 2.
    if (++openerNumber_ > seating_.playerCount) {
        openerNumber_ = 1;
        ++packNumber_;
    }
    StartRochesterRound();
}
