#include "core/server/Rejoin.h"

#include "core/draft/DraftEngine.h"
#include "core/draft/DraftStart.h"
#include "core/draft/Seating.h"
#include "core/server/EngineWire.h"
#include "core/server/PlayerTable.h"

#include <QRandomGenerator>

#include <algorithm>

const QString Rejoin::kSeatTakenBack = QStringLiteral("Your seat was taken back by another connection");

namespace {
const QString kIsBack = QStringLiteral(" is back.");
const QString kDraftInProgress = QStringLiteral("Draft in progress");
constexpr int kKeyWords = 4;  // 128 bits
} // namespace

Rejoin::Rejoin(SlotTable& table, PlayerTable& players, const Seating& seating, const DraftSetup& setup,
               QObject* parent)
    : QObject(parent), slots_(table), players_(players), seating_(seating), setup_(setup)
{
    connect(&slots_, &SlotTable::waiterAnswered, this, &Rejoin::onAnswer);
    connect(&slots_, &SlotTable::waiterExpired, this, &Rejoin::onExpired);
}

// --- keys ----------------------------------------------------------------------------------

QString Rejoin::issueKey(int index)
{
    if (index < 0 || index >= Limits::kSlots)
        return QString();
    std::array<quint32, kKeyWords> words{};
    QRandomGenerator::system()->fillRange(words.data(), kKeyWords);
    QByteArray key;
    for (const quint32 word : words)
        key += QByteArray::number(word, 16).rightJustified(8, '0');
    keys_[index] = key;
    emit keyIssued(index, QString::fromLatin1(key));
    return QString::fromLatin1(key);
}

QString Rejoin::keyOf(int index) const
{
    return index >= 0 && index < Limits::kSlots ? QString::fromLatin1(keys_[index]) : QString();
}

void Rejoin::restoreKey(int index, const QString& key)
{
    if (index >= 0 && index < Limits::kSlots && Wire::isSeatKey(key))
        keys_[index] = key.toLatin1();
}

void Rejoin::forgetKey(int index)
{
    if (index >= 0 && index < Limits::kSlots)
        keys_[index].clear();
}

bool Rejoin::keyMatches(int index, const QString& key) const
{
    const QByteArray& kept = keys_[index];
    const QByteArray given = key.toLatin1();
    if (kept.isEmpty())
        return false;
    // Every digit is looked at whatever the others were: the time taken tells nothing.
    unsigned difference = unsigned(kept.size() ^ given.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        difference |= unsigned(uchar(kept.at(i)) ^ uchar(i < given.size() ? given.at(i) : 0));
    return difference == 0;
}

// --- who comes back ----------------------------------------------------------------------

void Rejoin::onNewcomer(int slot, const Message& m)
{
    switch (m.command) {
    case Command::Ping:
        slots_.Send(slot, Wire::pong());
        break;
    case Command::Back:
    case Command::Name:
        // A connection that was in the lobby before the start was never anybody's seat.
        refuseSlot(slot);
        break;
    default:
        // Nobody's yet: no chat, no code, no pick, no version notice to the table.
        break;
    }
}

void Rejoin::onAnswer(SlotTable::WaiterId waiter, const QString& message)
{
    const Message m = Message::split(message);
    if (m.command == Command::Back)
        onBack(waiter, Wire::parseBack(m.payload));
    else
        refuse(waiter);
}

int Rejoin::seatNamed(const QString& name) const
{
    for (int i = 0; i < PlayerTable::kSlots; ++i) {
        const Player& p = players_.at(i);
        if (p.admitted() && p.name == name && seating_.isSeated(i))
            return i;
    }
    return -1;
}

void Rejoin::onBack(SlotTable::WaiterId waiter, const Wire::BackOf& back)
{
    const int index = seatNamed(back.name);
    if (index < 0) {
        refuse(waiter);  // no such seat: nothing to tell the host
        return;
    }
    const QString address = slots_.waiterAddress(waiter);
    const bool away = players_.at(index).away;
    if (!back.key.isEmpty()) {
        // A live seat goes to its key only from its own address: its old connection is
        // somebody's program started again there.
        const bool sameMachine = !address.isEmpty() && slots_.peerAddress(index + 1) == address;
        if (keyMatches(index, back.key) && (away || sameMachine))
            seat(waiter, index, !away);
        else
            refuseSeat(waiter, index, address);
        return;
    }
    // Without a key, only the host hands out a seat, only an away one, and one question at a time.
    const bool asked = std::any_of(consents_.cbegin(), consents_.cend(), [&](const Consent& c) {
        return c.index == index && slots_.hasWaiter(c.waiter);
    });
    if (!away || asked) {
        refuseSeat(waiter, index, address);
        return;
    }
    slots_.holdWaiter(waiter, kConsentTicks);
    consents_.append({waiter, index, address});
    emit consentRequested(index, back.name, address);
}

bool Rejoin::allow(const QString& name, const QString& address)
{
    for (qsizetype i = 0; i < consents_.size(); ++i) {
        const Consent c = consents_.at(i);
        if (players_.playerName(c.index) != name || (!address.isEmpty() && c.address != address))
            continue;
        consents_.removeAt(i);
        if (!slots_.hasWaiter(c.waiter) || !players_.at(c.index).away)
            return false;  // gone meanwhile, or the seat came back with its key
        seat(c.waiter, c.index, false);
        return true;
    }
    return false;
}

void Rejoin::deny(const QString& name, const QString& address)
{
    for (qsizetype i = 0; i < consents_.size(); ++i) {
        const Consent c = consents_.at(i);
        if (players_.playerName(c.index) != name || (!address.isEmpty() && c.address != address))
            continue;
        consents_.removeAt(i);
        if (slots_.hasWaiter(c.waiter))
            refuseSeat(c.waiter, c.index, c.address);
        return;
    }
}

void Rejoin::onExpired(SlotTable::WaiterId waiter)
{
    for (qsizetype i = 0; i < consents_.size(); ++i) {
        const Consent c = consents_.at(i);
        if (c.waiter == waiter) {
            consents_.removeAt(i);
            refuseSeat(waiter, c.index, c.address);
            return;
        }
    }
}

void Rejoin::dropConsents(int index)
{
    const QList<Consent> open = consents_;
    consents_.removeIf([index](const Consent& c) { return c.index == index; });
    for (const Consent& c : open) {
        if (c.index == index && slots_.hasWaiter(c.waiter))
            refuseSeat(c.waiter, c.index, c.address);
    }
}

void Rejoin::refuse(SlotTable::WaiterId waiter)
{
    slots_.turnAwayWaiter(waiter, {Wire::stat(kDraftInProgress), Wire::clos()});
}

void Rejoin::refuseSeat(SlotTable::WaiterId waiter, int index, const QString& address)
{
    refuse(waiter);
    emit returnRefused(index, players_.playerName(index), address);
}

void Rejoin::refuseSlot(int slot)
{
    slots_.Send(slot, Wire::stat(kDraftInProgress));
    slots_.Send(slot, Wire::clos());
    slots_.closeQuietly(slot);
}

void Rejoin::close()
{
    // The listener closes, as it always did at the start.
    slots_.closeListener();
    slots_.closeQuietly(SlotTable::kOverflow);
    slots_.closeWaiters();
    consents_.clear();
    keys_.fill(QByteArray());
    // A newcomer that has not said who it is yet has no seat to come back to any more.
    for (int slot = 1; slot <= PlayerTable::kSlots; ++slot) {
        if (!players_.admitted(slot - 1))
            slots_.closeQuietly(slot);
    }
}

void Rejoin::noteAddress(int index, const QString& address)
{
    if (index >= 0 && index < Limits::kSlots)
        addresses_[index] = address;
}

void Rejoin::reset()
{
    engine_ = nullptr;
    codes_ = {};
    lastRound_.clear();
    snowAnnounced_ = false;
    over_ = false;
}

void Rejoin::seat(SlotTable::WaiterId waiter, int index, bool takeOver)
{
    const int seatSlot = index + 1;
    if (!slots_.hasWaiter(waiter))
        return;
    if (takeOver) {
        // The program that is replaced says why it lost its seat.
        slots_.Send(seatSlot, Wire::stat(kSeatTakenBack));
        slots_.closeQuietly(seatSlot);
    }
    if (!slots_.seatWaiter(waiter, seatSlot)) {
        refuse(waiter);
        return;
    }
    dropConsents(index);
    slots_.setReserved(seatSlot, false);
    players_.setAway(index, false);
    noteAddress(index, slots_.peerAddress(seatSlot));
    emit returned(index);

    const unsigned generation = slots_.generation(seatSlot);
    resume(seatSlot);
    if (!slots_.still(seatSlot, generation))
        return;  // lost again while hearing the table: it is away once more
    const QString name = players_.playerName(index);
    for (int k = 1; k <= PlayerTable::kSlots; ++k) {
        if (k != seatSlot && players_.admitted(k - 1))
            slots_.Send(k, Wire::mesg(name + kIsBack));
    }
}

QStringList Rejoin::resumeMessages(int index, const QString& key) const
{
    QStringList messages{Wire::helo(index + 1)};
    for (int i = 0; i < PlayerTable::kSlots; ++i)
        messages.append(Wire::nameOf(i, players_.playerName(i)));
    for (int i = 0; i < PlayerTable::kSlots; ++i) {
        if (players_.admitted(i) && !addresses_[i].isEmpty())
            messages.append(Wire::addr(i, addresses_[i]));
    }
    messages.append(Wire::skey(key));
    // The notice of the sets was chat; the rest sets the table up.
    messages.append(DraftStart::tableSetup(seating_, setup_));
    if (!lastRound_.isEmpty())
        messages.append(lastRound_);
    if (snowAnnounced_)
        messages.append(Wire::snow());
    const int seat = seating_.seatOfSlot[index];
    if (engine_) {
        for (const QString& entry : engine_->record().taken(seat))
            messages.append(Wire::pick(entry));
    }
    for (int i = 0; i < PlayerTable::kSlots; ++i) {
        if (codes_[i])
            messages.append(Wire::codeRelay(i, *codes_[i]));
    }
    if (engine_)
        messages.append(EngineWire::resumeMessages(*engine_, seat));
    // After the end the seat has its picks: it files them and builds its deck like the rest.
    if (over_)
        messages.append(Wire::over());
    return messages;
}

void Rejoin::resume(int slot)
{
    const QStringList messages = resumeMessages(slot - 1, issueKey(slot - 1));
    const unsigned generation = slots_.generation(slot);
    for (const QString& message : messages) {
        if (!slots_.still(slot, generation))
            return;
        slots_.Send(slot, message);
    }
}
