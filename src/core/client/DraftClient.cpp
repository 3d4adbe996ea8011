#include "core/client/DraftClient.h"

#include "core/protocol/Limits.h"
#include "core/protocol/Wire.h"

#include <utility>

const QString DraftClient::kLoopback = QStringLiteral("127.0.0.1");
const QString DraftClient::kDraftInProgress = QStringLiteral("Draft in progress");
const QString DraftClient::kReturnRefused = QStringLiteral("The server did not give the seat back");
const QString DraftClient::kNameTaken = QStringLiteral("Name taken");

DraftClient::DraftClient(std::unique_ptr<Connection> connection, Random& random, QObject* parent)
    : QObject(parent), link_(std::move(connection)), pack_(random), booster_(pack_, picked_),
      rochester_(pack_, table_, picked_)
{
    connect(&link_, &ClientLink::messageReceived, this, &DraftClient::HandleServerMessage);
    connect(&link_, &ClientLink::serverClosed, this, &DraftClient::connectionLost);
    connect(&link_, &ClientLink::connectionError, this, &DraftClient::connectionLost);
    connect(&link_, &ClientLink::closedOnCommand, this, [this] {
        // A refused return may be tried again. A program started afresh that finds the draft
        // running ("Draft in progress", then CLOS) is offered its seat only if it holds the
        // seat's key for this server and name: a newcomer just reads the server's reason.
        const bool refusedReturn = return_ != Return::None;
        return_ = Return::None;
        if (refusedReturn)
            link_.setStatus(kReturnRefused);
        if (refusedReturn || (!inDraft_ && lastStatus_ == kDraftInProgress && holdsSeatKey()))
            setCanRejoin(true);
        if (!inDraft_ && lastStatus_ == kNameTaken)
            emit nameTaken();
    });

    // Both pickings speak to the server the same way.
    connect(&booster_, &BoosterPicking::sendRequested, &link_, &ClientLink::Send);
    connect(&rochester_, &RochesterPicking::sendRequested, &link_, &ClientLink::Send);
}

DraftClient::~DraftClient() = default;

void DraftClient::HandleServerMessage(const QString& message)
{
    if (message.size() < 4)
        return;
    const Message m = Message::split(message);
    // Every message of four or more characters blinks the light, known or not.
    link_.blink();

    const QString& p = m.payload;
    const Command previous = std::exchange(previous_, m.command);
    switch (m.command) {
    // A status line just before the close says why: it stays on screen.
    case Command::Clos: link_.closeOnCommand(previous == Command::Stat); break;
    case Command::Mesg: emit chatLine(p); break;
    case Command::Ping: Send(Wire::pong()); break;
    case Command::Helo: onHelo(p); break;
    case Command::Stat:
        lastStatus_ = p;
        link_.setStatus(p);
        break;
    case Command::Drop: table_.onDrop(p); break;
    case Command::Name: table_.onName(p); break;
    case Command::Addr: onAddr(p); break;
    case Command::Test: Send(Wire::test()); break;
    case Command::Seat: table_.onSeat(p); break;
    case Command::Info:
        if (overSeen_) {
            overSeen_ = false;
            picked_.clear();
            pack_.clear();
            emit newDraftBegun();
        }
        table_.onInfo(p);
        inDraft_ = inDraft_ || table_.draftType().has_value();
        booster_.setTimed(table_.boosterSeconds() > 0);
        break;
    case Command::Paks: table_.onPaks(p); break;
    case Command::Roun: table_.onRoun(p); break;
    case Command::Boos: onBoos(p); break;
    case Command::Turn:
    case Command::Rpck:
    case Command::Revw:
    case Command::Rpau:
        onRochester(m.command, p);
        break;
    case Command::Bsta: table_.onBsta(p); break;
    case Command::Rsta: table_.onRsta(p); break;
    case Command::Over: onOver(); break;
    case Command::Snow: table_.onSnow(); break;
    case Command::Code: table_.onCode(p); break;
    case Command::Pick: onPick(p); break;
    case Command::Btim: booster_.onClock(p); break;
    case Command::Btak:
        if (draftType() == DraftType::Booster)
            booster_.onTaken(p);
        break;
    case Command::Skey: onSkey(p); break;
    // What only a client sends, or no peer of ours: ignored.
    case Command::Unknown:
    case Command::Back:
    case Command::Bpck:
    case Command::Bsel:
    case Command::Caps:
    case Command::Card:
    case Command::Pong:
    case Command::Rand:
    case Command::Rpok:
    case Command::Rrok:
    case Command::Vers:
        break;
    }
}

void DraftClient::onHelo(const QString& payload)
{
    // Coming back, the greeting may come from the overflow socket (9): it is answered all the
    // same, and the seat's own slot follows.
    if (return_ == Return::AwaitGreeting) {
        if (!Wire::digit(payload, 1, Limits::kSlots + 1))
            return;
        link_.greeted(payload);
        return_ = Return::AwaitSeat;
        Send(Wire::back(clientName(), seatKeys_.keyFor(link_.host(), link_.port(), clientName())));
        return;
    }
    // A table whose every slot is taken or kept for an away seat greets a newcomer on the
    // overflow socket: saying who we are lets the server answer "Draft in progress", which
    // offers a player whose seat waits for them to rejoin.
    if (!greeted_ && Wire::digit(payload, Limits::kSlots + 1, Limits::kSlots + 1)) {
        greeted_ = true;
        Send(Wire::vers());
        Send(Wire::name(clientName()));
        return;
    }
    const auto slot = Wire::digit(payload, 1, Limits::kSlots);
    if (!slot)
        return;
    greeted_ = true;
    link_.greeted(payload);
    table_.setMySlot(*slot);
    if (return_ == Return::AwaitSeat) {
        return_ = Return::None;
        // The seat is ours again. The server's record is the truth: a pick lost on the way may
        // have been made for us, and its PICKs follow now.
        picked_.clear();
        pack_.clear();
        // Now the connection holds its seat's slot: what it understands is the seat's.
        Send(Wire::caps());
        emit seatRegained();
        return;
    }
    Send(Wire::vers());
    Send(Wire::name(clientName()));
    // What this client shows beyond the old wire; a server that does not know CAPS ignores it.
    Send(Wire::caps());
}

void DraftClient::onPick(const QString& entry)
{
    // Only a connection that said BACK is sent these: the seat's picks, as if made here. A
    // card entry never holds the pack text's bar; the picked lists count on that.
    if (entry.isEmpty() || entry.contains(Wire::kBar))
        return;
    picked_.AddPickedCard(entry);
}

void DraftClient::Send(const QString& text)
{
    if (!endedHere_) {
        link_.Send(text);
        return;
    }
    const Message m = Message::split(text.endsWith(Wire::kTerminator) ? text.chopped(1) : text);
    if (m.command == Command::Code && table_.mySlot() >= 1)
        table_.onCode(QString::number(table_.mySlot() - 1) + m.payload);
}

void DraftClient::buildFromPicks()
{
    if (!canRejoin_)
        return;
    endedHere_ = true;
    inDraft_ = false;
    return_ = Return::None;
    setCanRejoin(false);
    emit draftOver();
}

void DraftClient::onSkey(const QString& payload)
{
    // Kept at once: the program may be closed any moment after.
    if (Wire::isSeatKey(payload))
        seatKeys_.keep(link_.host(), link_.port(), clientName(), payload);
}

void DraftClient::connectionLost()
{
    return_ = Return::None;
    setCanRejoin(inDraft_);
}

bool DraftClient::holdsSeatKey() const
{
    return !seatKeys_.keyFor(link_.host(), link_.port(), clientName()).isEmpty();
}

void DraftClient::setCanRejoin(bool can)
{
    if (canRejoin_ == can)
        return;
    canRejoin_ = can;
    emit rejoinOfferChanged(can);
}

void DraftClient::rejoin()
{
    if (!canRejoin_ || link_.host().isEmpty())
        return;
    setCanRejoin(false);
    return_ = Return::AwaitGreeting;
    greeted_ = false;
    link_.startConnection(clientName(), link_.host(), link_.port());
}

void DraftClient::onAddr(const QString& payload)
{
    const auto addressed = Wire::indexed(payload);
    if (!addressed)
        return;
    // The host's own player is at 127.0.0.1 as the server sees it; show the server's
    // address as this client reaches it instead.
    QString address = addressed->rest;
    if (address == kLoopback)
        address = link_.peerAddress();
    table_.setAddress(addressed->index, address);
}

void DraftClient::onBoos(const QString& payload)
{
    // In a Rochester draft the turn, not the pack, invites the pick.
    if (draftType() == DraftType::Booster)
        booster_.receivePack(payload);
    else
        pack_.show(payload, false);
    table_.packsDealt();
    emit packReceived(payload);
}

void DraftClient::onRochester(Command command, const QString& payload)
{
    switch (command) {
    case Command::Turn:
        rochester_.onTurn(payload);
        emit turnAnnounced(payload);
        break;
    case Command::Rpck:
        rochester_.onPick(payload);
        emit rochesterPickAnnounced(payload);
        break;
    case Command::Revw:
        rochester_.onReview();
        emit reviewStarted();
        break;
    case Command::Rpau:
        rochester_.onPause();
        emit packFinished();
        break;
    default: break;
    }
}

void DraftClient::MakePick(bool automatic)
{
    const std::optional<DraftType> type = draftType();
    if (!type)
        return;
    switch (*type) {
    case DraftType::Booster: booster_.MakePick(automatic); break;
    // The Rochester pick leaves the open pack only when the server announces it.
    case DraftType::Rochester: rochester_.MakePick(automatic); break;
    }
}

void DraftClient::onOver()
{
    inDraft_ = false;
    seatKeys_.forget();
    overSeen_ = true;
    lastStatus_.clear();  // the draft that was in progress is over: a later CLOS offers no return
    setCanRejoin(false);
    // The connection stays open: the deck's security code still goes out through Send.
    emit draftOver();
}
