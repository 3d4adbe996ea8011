#include "core/draft/BoosterEngine.h"

#include "core/draft/PickChoice.h"
#include "core/protocol/Wire.h"

#include <algorithm>


BoosterEngine::BoosterEngine(Hooks hooks, const Seating& seating, int packCount, const QStringList& packSets)
    : hooks_(std::move(hooks)), seating_(seating), packCount_(std::clamp(packCount, 1, kMaxPacks)),
      packSets_(packSets)
{
}

QString BoosterEngine::seatPack(int seat) const
{
    return seat >= 0 && seat < Seating::kMaxPlayers ? seatPack_[seat] : QString();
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
        hooks_.setDraftState(DraftPhase::Over);
        hooks_.broadcast(Wire::over());
        return;
    }
    hooks_.broadcast(Wire::rounBooster(packNumber_));
    const QString set = packNumber_ <= packSets_.size() ? packSets_.at(packNumber_ - 1) : QString();
    if (hooks_.bringsSnow && hooks_.bringsSnow(set))
        hooks_.broadcast(Wire::snow());

    // The packs follow the real-packs option as it stands when they are made. A fallback part
    // way through switches the option off and makes the whole round random packs: a real pack
    // and a random one may differ in size, and every seat must run out in the same pick round.
    bool real = hooks_.realPacks();
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        std::optional<QString> pack;
        if (real) {
            bool fellBack = false;
            pack = hooks_.makeRealPack(set, fellBack);
            if (fellBack) {
                real = false;
                hooks_.realPacksFellBack();
                for (int earlier = 0; earlier < seat && pack; ++earlier) {
                    const std::optional<QString> remade = hooks_.makePack(set);
                    if (!remade)
                        pack.reset();
                    else
                        seatPack_[earlier] = *remade;
                }
            }
        } else {
            pack = hooks_.makePack(set);
        }
        // An empty pack could never be passed back: the table would wait for ever.
        if (!pack || pack->isEmpty()) {
            failed_ = true;
            dealt_ = false;
            hooks_.packFailed();
            return;
        }
        seatPack_[seat] = *pack;
    }
    dealRound();
}

void BoosterEngine::dealRound()
{
    picksThisRound_ = 0;
    dealt_ = true;
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        holding_[seat] = Wire::packEntries(seatPack_[seat]);
        passed_[seat] = false;
    }
    for (int seat = 0; seat < seating_.playerCount; ++seat)
        hooks_.send(seating_.slotOfSeat[seat], Wire::boos(seatPack_[seat]));
}

void BoosterEngine::onCommand(int slot, Command command, const QString& payload)
{
    if (command == Command::Bpck)
        handlePass(slot, payload);
}

std::optional<int> BoosterEngine::takenRow(int seat, const QString& payload) const
{
    const QStringList& held = holding_[seat];
    if (held.isEmpty())
        return std::nullopt;
    const QStringList rest = Wire::packEntries(payload);
    // Text after the last bar, or a different number of cards, is not what the client was given.
    if (Wire::packText(rest) != payload || rest.size() != held.size() - 1)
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
    // An away seat is drafted here; a late message from its old connection changes nothing.
    if (seat < 0 || seat >= seating_.playerCount || passed_[seat] || isAway(seat))
        return;
    const std::optional<int> taken = takenRow(seat, payload);
    if (!taken)
        return;
    pass(seat, *taken, payload);
}

bool BoosterEngine::actForAway()
{
    if (!dealt_ || over_ || failed_)
        return false;
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        if (!isAway(seat) || passed_[seat] || holding_[seat].isEmpty())
            continue;
        QStringList rest = holding_[seat];
        const int row = PickChoice::choose(rest, record_.taken(seat));
        rest.removeAt(row);
        // The same pass a player's BPCK makes, so every check holds for it too.
        const QString payload = Wire::packText(rest);
        const std::optional<int> taken = takenRow(seat, payload);
        if (!taken)
            return false;
        pass(seat, *taken, payload);
        return true;
    }
    return false;
}

QStringList BoosterEngine::resumeMessages(int seat) const
{
    if (!dealt_ || over_ || failed_ || seat < 0 || seat >= seating_.playerCount || passed_[seat])
        return {};
    return {Wire::boos(Wire::packText(holding_[seat]))};
}

void BoosterEngine::pass(int seat, int taken, const QString& payload)
{
    record_.add(seat, packNumber_, holding_[seat], taken);
    passed_[seat] = true;
    seatPack_[neighbour(seat)] = payload;
    ++picksThisRound_;
    hooks_.broadcast(Wire::bsta(seat));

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
