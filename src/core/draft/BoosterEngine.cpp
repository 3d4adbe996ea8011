#include "core/draft/BoosterEngine.h"

#include "core/draft/PickChoice.h"
#include "core/protocol/Wire.h"

#include <algorithm>

BoosterEngine::BoosterEngine(DraftTable& table, PackSource& packs, const Seating& seating, int packCount,
                             const QStringList& packSets, int pickSeconds)
    : DraftEngine(table, packs), seating_(seating), packCount_(std::clamp(packCount, 1, kMaxPacks)),
      packSets_(packSets), pickSeconds_(std::max(pickSeconds, 0))
{
}

int BoosterEngine::clockSeconds(int pickSeconds, int cardsLeft, int packSize)
{
    if (packSize <= 0)
        return std::max(pickSeconds, kMinClockSeconds);
    return std::max(pickSeconds * std::clamp(cardsLeft, 0, packSize) / packSize, kMinClockSeconds);
}

int BoosterEngine::seatOf(int slot) const
{
    if (slot < 1 || slot > Seating::kMaxPlayers)
        return -1;
    const int seat = seating_.seatOfSlot[slot - 1];
    return seat >= 0 && seat < seating_.playerCount ? seat : -1;
}

QStringList BoosterEngine::seatPack(int seat) const
{
    return seat >= 0 && seat < Seating::kMaxPlayers ? seatPack_[seat] : QStringList();
}

int BoosterEngine::neighbour(int seat) const
{
    const int n = seating_.playerCount;
    return ((seat + passDirection_) % n + n) % n;
}

void BoosterEngine::StartBoosterPack()
{
    if (over_ || failed_)
        return;
    passDirection_ = packNumber_ % 2 == 1 ? 1 : -1;
    if (packNumber_ > packCount_) {
        over_ = true;
        dealt_ = false;
        table_.draftStateChanged(DraftPhase::Over);
        table_.draftOver();
        return;
    }
    table_.roundStarted(packNumber_, 0);
    const QString set = packNumber_ <= packSets_.size() ? packSets_.at(packNumber_ - 1) : QString();
    if (packs_.bringsSnow(set))
        table_.snowOffered();
    if (!makeRoundPacks(set)) {
        failed_ = true;
        dealt_ = false;
        table_.packFailed();
        return;
    }
    dealRound();
}

bool BoosterEngine::makeRoundPacks(const QString& set)
{
    // The packs follow the real-packs option as it stands when they are made. A fallback part
    // way through switches the option off and makes the whole round random packs: a real pack
    // and a random one may differ in size, and every seat must run out in the same pick round.
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        RealPack made = drawPack(set);
        if (made.fellBack) {
            for (int earlier = 0; earlier < seat && made.pack; ++earlier) {
                std::optional<QStringList> remade = packs_.randomPack(set);
                if (!remade)
                    made.pack.reset();
                else
                    seatPack_[earlier] = std::move(*remade);
            }
        }
        // An empty pack could never be passed back: the table would wait for ever.
        if (!made.pack || made.pack->isEmpty())
            return false;
        seatPack_[seat] = std::move(*made.pack);
    }
    packSize_ = int(seatPack_[0].size());
    return true;
}

void BoosterEngine::dealRound()
{
    picksThisRound_ = 0;
    dealt_ = true;
    ++dealSerial_;
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        holding_[seat] = seatPack_[seat];
        passed_[seat] = false;
        waited_[seat] = 0;
        selected_[seat].clear();
        clock_[seat] = pickSeconds_ > 0 ? clockSeconds(pickSeconds_, int(holding_[seat].size()), packSize_) : 0;
    }
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        if (clock_[seat] > 0)
            table_.clockStarted(seat, clock_[seat]);
        table_.packDealt(seat, holding_[seat]);
    }
}

void BoosterEngine::onCommand(int slot, Command command, const QString& payload)
{
    if (command == Command::Bpck)
        handlePass(slot, payload);
    else if (command == Command::Bsel)
        handleSelection(slot, payload);
}

void BoosterEngine::handleSelection(int slot, const QString& entry)
{
    const int seat = seatOf(slot);
    if (!dealt_ || over_ || failed_ || seat < 0 || passed_[seat])
        return;
    // Only a card of the pack the seat holds can be taken for it.
    if (holding_[seat].contains(entry))
        selected_[seat] = entry;
}

void BoosterEngine::onTick()
{
    if (!dealt_ || over_ || failed_)
        return;
    const unsigned serial = dealSerial_;
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        // A seat taken for may complete the round and deal the next: its clocks start afresh.
        if (serial != dealSerial_ || !dealt_)
            return;
        if (passed_[seat] || isAway(seat))
            continue;
        ++waited_[seat];
        if (clock_[seat] > 0 && waited_[seat] > clock_[seat] + kGraceSeconds)
            takeForSeat(seat);
    }
}

void BoosterEngine::takeForSeat(int seat)
{
    QStringList rest = holding_[seat];
    if (rest.isEmpty())
        return;
    qsizetype row = rest.indexOf(selected_[seat]);
    if (selected_[seat].isEmpty() || row < 0)
        row = choiceFor(seat, rest);
    const QString entry = rest.takeAt(row);
    const std::optional<int> taken = takenRow(seat, rest);
    if (!taken)
        return;
    // The player learns of the card before anything the pass deals.
    table_.cardTakenFor(seat, entry);
    pass(seat, *taken, rest);
}

QList<DraftEngine::Wait> BoosterEngine::waiting() const
{
    QList<Wait> seats;
    if (!dealt_ || over_ || failed_)
        return seats;
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        if (passed_[seat] || isAway(seat))
            continue;
        seats.append({seat, waited_[seat], clock_[seat] > 0 ? std::max(clock_[seat] - waited_[seat], 0) : -1});
    }
    return seats;
}

std::optional<int> BoosterEngine::secondsLeft(int seat) const
{
    if (!packInHand(seat) || clock_[seat] <= 0)
        return std::nullopt;
    return std::max(clock_[seat] - waited_[seat], 0);
}

std::optional<int> BoosterEngine::takenRow(int seat, const QStringList& rest) const
{
    const QStringList& held = holding_[seat];
    if (held.isEmpty() || rest.size() != held.size() - 1)
        return std::nullopt;
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i) == held.at(i))
        ++i;
    // held[i] is the card taken; everything after it must follow in the same order.
    for (qsizetype j = i; j < rest.size(); ++j) {
        if (rest.at(j) != held.at(j + 1))
            return std::nullopt;
    }
    return int(i);
}

void BoosterEngine::handlePass(int slot, const QString& payload)
{
    if (!dealt_ || over_ || failed_ || slot < 1 || slot > Seating::kMaxPlayers)
        return;
    const int seat = seating_.seatOfSlot[slot - 1];
    // An away seat is drafted here, and a seat whose time ran out was drafted already: a late
    // message changes nothing.
    if (seat < 0 || seat >= seating_.playerCount || passed_[seat] || isAway(seat))
        return;
    if (const std::optional<int> taken = takenRow(seat, QStringView(payload))) {
        QStringList rest = holding_[seat];
        rest.removeAt(*taken);
        pass(seat, *taken, rest);
    }
}

std::optional<int> BoosterEngine::takenRow(int seat, QStringView passed) const
{
    // The pass is read in place: it must be the pack held, every entry ended by a bar and in
    // the same order, with exactly one entry left out.
    const QStringList& held = holding_[seat];
    const qsizetype n = held.size();
    qsizetype at = 0;
    const auto follows = [&](const QString& entry) {
        if (passed.size() - at < entry.size() + 1 || passed.at(at + entry.size()) != Wire::kBar
            || passed.sliced(at, entry.size()) != entry)
            return false;
        at += entry.size() + 1;
        return true;
    };
    qsizetype i = 0;
    while (i < n && follows(held.at(i)))
        ++i;
    if (i == n)
        return std::nullopt;  // nothing was taken
    for (qsizetype j = i + 1; j < n; ++j) {
        if (!follows(held.at(j)))
            return std::nullopt;
    }
    // Text after the last bar is not what the client was given.
    if (at != passed.size())
        return std::nullopt;
    return int(i);
}

bool BoosterEngine::actForAway()
{
    if (!dealt_ || over_ || failed_)
        return false;
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        if (!isAway(seat) || passed_[seat] || holding_[seat].isEmpty())
            continue;
        QStringList rest = holding_[seat];
        rest.removeAt(choiceFor(seat, rest));
        // The same check a player's BPCK passes, so the pass is recorded the same way.
        const std::optional<int> taken = takenRow(seat, rest);
        if (!taken)
            return false;
        pass(seat, *taken, rest);
        return true;
    }
    return false;
}

bool BoosterEngine::onReplayPick(int seat, int row)
{
    if (!dealt_ || over_ || failed_ || seat < 0 || seat >= seating_.playerCount || passed_[seat] || row < 0
        || row >= holding_[seat].size())
        return false;
    QStringList rest = holding_[seat];
    rest.removeAt(row);
    pass(seat, row, rest);
    return true;
}

std::optional<QStringList> BoosterEngine::packInHand(int seat) const
{
    if (!dealt_ || over_ || failed_ || seat < 0 || seat >= seating_.playerCount || passed_[seat])
        return std::nullopt;
    return holding_[seat];
}

void BoosterEngine::pass(int seat, int taken, const QStringList& rest)
{
    record_.add(seat, packNumber_, holding_[seat], taken);
    passed_[seat] = true;
    seatPack_[neighbour(seat)] = rest;
    ++picksThisRound_;
    table_.seatPassed(seat);

    if (picksThisRound_ < seating_.playerCount)
        return;
    picksThisRound_ = 0;
    if (!seatPack_[0].isEmpty()) {
        dealRound();
    } else {
        dealt_ = false;
        ++packNumber_;
        StartBoosterPack();
    }
}
