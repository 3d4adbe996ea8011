/*
 * Turns the server's payloads into the state of the table and tells the window of changes by
 * signals. Handlers that parse through Wire leave the table alone when the parsing fails, apart
 * from onInfo's case of an unknown type. Order matters: onSeat copies the name its slot has at
 * that moment, so names come before seats, and the player's own slot must be set before onSeat can
 * recognise their seat.
 */
#include "core/client/TableModel.h"

#include "core/protocol/Wire.h"

namespace {
bool validSeat(int seat) { return seat >= 0 && seat < Limits::kSeats; }
} // namespace

TableModel::TableModel(QObject* parent) : QObject(parent)
{
    lamps_.fill(Lamp::Empty);
    // The member's own initialiser leaves these false. A Rochester description later disables
    // every name, and onRsta enables them one seat at a time.
    rochesterEnabled_.fill(true);
}

void TableModel::recountPlayers()
{
    // Starting from zero keeps a slot named twice from counting twice; an empty name counts as no
    // player.
    playerCount_ = 0;
    for (const QString& name : playerNames_) {
        if (!name.isEmpty())
            ++playerCount_;
    }
}

void TableModel::onDrop(const QString& payload)
{
    const auto i = Wire::digit(payload, 0, Limits::kSlots - 1);
    if (!i)
        return;
    playerNames_[*i].clear();
    emit playerDropped(*i);
    // Counted afresh rather than decreased: a slot that never had a name is dropped too.
    recountPlayers();
}

void TableModel::onName(const QString& payload)
{
    const auto named = Wire::indexed(payload);
    if (!named)
        return;
    playerNames_[named->index] = named->rest;
    // Sent before the recount, so a directly connected slot that reads playerCount() here still
    // gets the old number.
    emit playerNamed(named->index, named->rest);
    recountPlayers();
}

void TableModel::onSeat(const QString& payload)
{
    const auto seated = Wire::parseSeat(payload);
    if (!seated)
        return;
    const int seat = seated->seat;
    setLamp(seat, Lamp::Waiting);
    seatNames_[seat] = playerNames_[seated->slotIndex];
    emit seatNameChanged(seat, seatNames_[seat]);
    // mySlot_ counts from 1 and slotIndex from 0, so slot 3 matches index 2. The initial 0 gives
    // -1, which is no index.
    if (seated->slotIndex == mySlot_ - 1) {
        const int previous = ownBorderSeat_;
        ownBorderSeat_ = seat;
        mySeat_ = seat;
        // The seat left behind must be redrawn without its border. On the first seating previous
        // is -1 and there is none to redraw.
        if (previous != seat && validSeat(previous))
            emit lampChanged(previous);
        // setLamp has already sent this signal, but before ownBorderSeat_ changed; the second one
        // lets the border appear.
        emit lampChanged(seat);
    }
}

void TableModel::onInfo(const QString& payload)
{
    // at(0) needs a character to read, so an empty payload is looked up as a null QChar instead.
    const std::optional<DraftType> type = typeOfLetter(payload.isEmpty() ? QChar() : payload.at(0));
    const auto info = Wire::parseInfo(payload);
    // A Booster or Rochester description of the wrong form changes nothing at all; any
    // other type only widens the window.
    if (type && !info)
        return;
    wide_ = true;
    // The layout stays as it was, yet the signal still goes out so that the window can take up the
    // new width.
    if (!type) {
        emit layoutChanged(layout_);
        return;
    }
    draftType_ = type;
    switch (*type) {
    case DraftType::Booster:
        layout_ = Layout::Booster;
        boosterSeconds_ = info->timed ? info->seconds : 0;
        break;
    case DraftType::Rochester:
        layout_ = Layout::Rochester;
        pickSeconds_ = info->timed ? info->seconds : 0;
        setCountdownShown(info->timed);
        // It is nobody's turn yet when the description arrives.
        for (int seat = 0; seat < Limits::kSeats; ++seat)
            setRochesterNameEnabled(seat, false);
        break;
    }
    emit layoutChanged(layout_);
}

void TableModel::onPaks(const QString& payload)
{
    const auto sets = Wire::parsePaks(payload);
    if (!sets)
        return;
    for (int i = 0; i < Limits::kPacks; ++i) {
        packSets_[i] = sets->at(i);
        emit packSetAnnounced(i, packSets_[i]);
    }
}

void TableModel::setAddress(int slotIndex, const QString& address)
{
    if (slotIndex >= 0 && slotIndex < Limits::kSlots)
        emit addressAnnounced(slotIndex, address);
}

void TableModel::onCode(const QString& payload)
{
    const auto code = Wire::parseCode(payload);
    if (!code)
        return;
    // Just the leading slot character is taken off; the rest is passed on as it came.
    emit codeAnnounced(code->slotIndex, payload.mid(1));
}

void TableModel::onRoun(const QString& payload)
{
    roundText_ = payload;
    emit roundChanged(roundText_);
    // The two flags start out opposite and flip together, so one arrow shows at a time. The first
    // round message shows the clockwise one, the second the other.
    clockwiseShown_ = !clockwiseShown_;
    counterClockwiseShown_ = !counterClockwiseShown_;
    emit arrowsChanged(clockwiseShown_, counterClockwiseShown_);
}

void TableModel::onBsta(const QString& payload)
{
    if (const auto seat = Wire::digit(payload, 0, Limits::kSeats - 1))
        setLamp(*seat, Lamp::Picked);
}

void TableModel::onRsta(const QString& payload)
{
    if (const auto seat = Wire::digit(payload, 0, Limits::kSeats - 1))
        setRochesterNameEnabled(*seat, true);
}

void TableModel::packsDealt()
{
    for (int seat = 0; seat < Limits::kSeats; ++seat) {
        // Empty seats keep their lamp, so new packs do not make a seat look taken.
        if (lamps_[seat] != Lamp::Empty)
            setLamp(seat, Lamp::Waiting);
    }
}

TableModel::Lamp TableModel::lamp(int seat) const { return validSeat(seat) ? lamps_[seat] : Lamp::Empty; }

void TableModel::setLamp(int seat, Lamp lamp)
{
    if (!validSeat(seat))
        return;
    lamps_[seat] = lamp;
    emit lampChanged(seat);
}

bool TableModel::hasOwnBorder(int seat) const { return validSeat(seat) && seat == ownBorderSeat_; }

QString TableModel::seatName(int seat) const { return validSeat(seat) ? seatNames_[seat] : QString(); }

bool TableModel::rochesterNameEnabled(int seat) const { return validSeat(seat) && rochesterEnabled_[seat]; }

void TableModel::setRochesterNameEnabled(int seat, bool enabled)
{
    if (!validSeat(seat))
        return;
    rochesterEnabled_[seat] = enabled;
    emit rochesterNameEnabledChanged(seat, enabled);
}

void TableModel::setCountdownShown(bool shown)
{
    // Repeating the current value sends nothing, unlike setLamp and setRochesterNameEnabled, which
    // signal on each valid call.
    if (countdownShown_ == shown)
        return;
    countdownShown_ = shown;
    emit countdownShownChanged(shown);
}
