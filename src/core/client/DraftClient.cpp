#include "core/client/DraftClient.h"

#include "core/client/RochesterPicking.h"
#include "core/protocol/Message.h"
#include "core/protocol/Wire.h"
#include "core/shell/Random.h"

#include <QTimer>

const QString DraftClient::kConnecting = QStringLiteral("Connecting...");
const QString DraftClient::kConnectedAs = QStringLiteral("Connected as ");
const QString DraftClient::kConnectionClosed = QStringLiteral("Connection closed");
const QString DraftClient::kServerDisconnect = QStringLiteral("Server disconnect.");
const QString DraftClient::kLoopback = QStringLiteral("127.0.0.1");

namespace {
const QString kBlankRow = QStringLiteral(" ");
bool validSeat(int seat) { return seat >= 0 && seat < DraftClient::kSeats; }
} // namespace

DraftClient::DraftClient(std::unique_ptr<Connection> connection, Random& random, QObject* parent)
    : QObject(parent),
      connection_(std::move(connection)),
      random_(random),
      tmrMisc_(new QTimer(this)),
      tmrClose_(new QTimer(this)),
      status_(kConnecting)
{
    lamps_.fill(Lamp::Empty);
    rochesterEnabled_.fill(true);
    pickedGroups = [this] { return picked_.pickedGroups(); };

    connect(connection_.get(), &Connection::received, this, &DraftClient::onReceived);
    connect(connection_.get(), &Connection::peerClosed, this, &DraftClient::onPeerClosed);
    connect(connection_.get(), &Connection::failed, this, &DraftClient::onFailed);

    // The ping runs from the start; Send keeps it quiet while there is no connection.
    tmrMisc_->setObjectName(QStringLiteral("tmrMisc"));
    tmrMisc_->setInterval(kMiscIntervalMs);
    connect(tmrMisc_, &QTimer::timeout, this, &DraftClient::miscTick);
    tmrMisc_->start();

    rochester_ = new RochesterPicking(pack_, random_, {[this] { return mySeat_; }, [this] { return pickSeconds_; },
                                                       [this](int seat) { return seatName(seat); }}, this);
    connect(this, &DraftClient::turnAnnounced, rochester_, &RochesterPicking::onTurn);
    connect(this, &DraftClient::rochesterPickAnnounced, rochester_, &RochesterPicking::onPick);
    connect(this, &DraftClient::reviewStarted, rochester_, &RochesterPicking::onReview);
    connect(this, &DraftClient::packFinished, rochester_, &RochesterPicking::onPause);
    connect(rochester_, &RochesterPicking::sendRequested, this, &DraftClient::Send);
    connect(rochester_, &RochesterPicking::nameEnabledChanged, this, &DraftClient::setRochesterNameEnabled);
    connect(rochester_, &RochesterPicking::inkChanged, this, [this](bool black) { setInk(black ? Ink::Black : Ink::Grey); });
    connect(rochester_, &RochesterPicking::pickEnabledChanged, this, &DraftClient::setPickEnabled);
    connect(rochester_, &RochesterPicking::rowSelected, this, [this](int row) {
        selectedRow_ = row;
        emit selectedRowChanged(row);
    });
    connect(rochester_, &RochesterPicking::rowRemoved, this, [this](int row) {
        selectedRow_ = -1;
        emit packRowRemoved(row);
    });
    connect(rochester_, &RochesterPicking::cardDrafted, this, [this](const QString& entry) {
        emit cardDrafted(entry);
        picked_.AddPickedCard(entry);
    });

    tmrClose_->setObjectName(QStringLiteral("tmrClose"));
    tmrClose_->setInterval(kCloseDelayMs);
    tmrClose_->setSingleShot(true);
    connect(tmrClose_, &QTimer::timeout, this, &DraftClient::closeTick);
}

DraftClient::~DraftClient() = default;

// --- the connection -----------------------------------------------------------------------

void DraftClient::startConnection(const QString& name, const QString& host, quint16 port)
{
    clientName_ = name;
    if (!isClosed())
        connection_->close();
    // Characters left from an earlier connection belong to no message of this one.
    framer_.clear();
    setStatus(kConnecting);
    setLight(Light::Red);
    connection_->connectTo(host, port);
}

void DraftClient::Send(const QString& text)
{
    if (state() == Connection::State::Connected)
        connection_->write(text);
}

void DraftClient::quit()
{
    Send(Wire::dropSelf());
    tmrClose_->start();
}

void DraftClient::closeConnection()
{
    tmrClose_->stop();
    connection_->close();
    framer_.clear();
}

void DraftClient::miscTick() { Send(Wire::ping()); }

void DraftClient::closeTick()
{
    tmrClose_->stop();
    connection_->close();
    framer_.clear();
    emit quitFinished();
}

void DraftClient::onReceived(const QByteArray& bytes)
{
    const Framer::Result result = framer_.feed(bytes);
    for (const QString& message : result.messages)
        HandleServerMessage(message);
    // A server that never ends its message is as good as gone.
    if (result.overflow && !isClosed())
        onPeerClosed();
}

void DraftClient::onPeerClosed()
{
    connection_->close();
    framer_.clear();
    setStatus(kServerDisconnect);
    setLight(Light::Red);
    emit serverClosed();
}

void DraftClient::onFailed(const QString& reason)
{
    // Nothing more arrives once the error is reported; the program is about to end.
    tmrClose_->stop();
    connection_->close();
    framer_.clear();
    emit connectionError(reason);
}

void DraftClient::setStatus(const QString& text)
{
    status_ = text;
    emit statusChanged(text);
}

void DraftClient::setLight(Light light)
{
    light_ = light;
    emit lightChanged(light);
}

// --- HandleServerMessage ------------------------------------------------------------------

void DraftClient::HandleServerMessage(const QString& message)
{
    if (message.size() < 4)
        return;
    const Message m = Message::split(message);
    // Every message of four or more characters blinks the light, known or not.
    setLight(light_ == Light::Green ? Light::DarkGreen : Light::Green);

    const QString& p = m.payload;
    switch (m.command) {
    case Command::Clos: onClos(); break;
    case Command::Mesg: emit chatLine(p); break;
    case Command::Ping: Send(Wire::pong()); break;
    case Command::Helo: onHelo(p); break;
    case Command::Stat: setStatus(p); break;
    case Command::Drop: onDrop(p); break;
    case Command::Name: onName(p); break;
    case Command::Addr: onAddr(p); break;
    case Command::Test: Send(Wire::test()); break;
    case Command::Seat: onSeat(p); break;
    case Command::Info: onInfo(p); break;
    case Command::Paks: onPaks(p); break;
    case Command::Roun: onRoun(p); break;
    case Command::Boos: onPack(p); break;
    case Command::Turn: onTurn(p); break;
    case Command::Rpck: onRochesterPick(p); break;
    case Command::Revw: onReview(); break;
    case Command::Rpau: onPause(); break;
    case Command::Bsta: onBsta(p); break;
    case Command::Rsta: onRsta(p); break;
    case Command::Over: onOver(); break;
    case Command::Snow: emit snowAnnounced(); break;
    case Command::Code: onCode(p); break;
    // What only a client sends, or no peer of ours: ignored.
    case Command::Unknown:
    case Command::Bpck:
    case Command::Card:
    case Command::Pong:
    case Command::Rand:
    case Command::Rpok:
    case Command::Rrok:
    case Command::Vers:
        break;
    }
}

void DraftClient::onClos()
{
    connection_->close();
    framer_.clear();
    setStatus(kConnectionClosed);
    setLight(Light::Red);
    tmrMisc_->stop();
    emit chatInputDisabled();
}

void DraftClient::onHelo(const QString& payload)
{
    const auto slot = Wire::digit(payload, 1, kSlots);
    if (!slot)
        return;
    setLight(Light::Green);
    setStatus(kConnectedAs + payload);
    mySlot_ = *slot;
    Send(Wire::vers());
    Send(Wire::name(clientName_));
}

void DraftClient::recountPlayers()
{
    playerCount_ = 0;
    for (const QString& name : playerNames_) {
        if (!name.isEmpty())
            ++playerCount_;
    }
}

void DraftClient::onDrop(const QString& payload)
{
    const auto i = Wire::digit(payload, 0, kSlots - 1);
    if (!i)
        return;
    playerNames_[*i].clear();
    emit chatNameRow(*i, kBlankRow);
    emit infoNameRow(*i, kBlankRow);
    emit infoAddressRow(*i, kBlankRow);
    // Counted afresh rather than decreased: a slot that never had a name is dropped too.
    recountPlayers();
}

void DraftClient::onName(const QString& payload)
{
    const auto named = Wire::indexed(payload);
    if (!named)
        return;
    playerNames_[named->index] = named->rest;
    emit chatNameRow(named->index, named->rest);
    emit infoNameRow(named->index, named->rest);
    recountPlayers();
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
        address = connection_->peerAddress();
    emit infoAddressRow(addressed->index, address);
}

void DraftClient::onSeat(const QString& payload)
{
    const auto seated = Wire::parseSeat(payload);
    if (!seated)
        return;
    const int seat = seated->seat;
    setLamp(seat, Lamp::Waiting);
    seatNames_[seat] = playerNames_[seated->slotIndex];
    emit seatNameChanged(seat, seatNames_[seat]);
    if (seated->slotIndex == mySlot_ - 1) {
        const int previous = ownBorderSeat_;
        ownBorderSeat_ = seat;
        mySeat_ = seat;
        if (previous != seat && validSeat(previous))
            emit lampChanged(previous);
        emit lampChanged(seat);
    }
}

void DraftClient::onInfo(const QString& payload)
{
    const QChar type = payload.isEmpty() ? QChar() : payload.at(0);
    const auto info = Wire::parseInfo(payload);
    const bool draftKind = type == QLatin1Char('B') || type == QLatin1Char('R');
    // A Booster or Rochester description of the wrong form changes nothing at all; any
    // other type only widens the window.
    if (draftKind && !info)
        return;
    wide_ = true;
    if (!draftKind) {
        emit layoutChanged(layout_);
        return;
    }
    if (!info->rochester) {
        layout_ = Layout::Booster;
        draftType_ = QStringLiteral("B");
    } else {
        layout_ = Layout::Rochester;
        draftType_ = QStringLiteral("R");
        pickSeconds_ = info->timed ? info->seconds : 0;
        if (!info->timed && countdownShown_) {
            countdownShown_ = false;
            emit countdownShownChanged(false);
        }
        for (int seat = 0; seat < kSeats; ++seat)
            setRochesterNameEnabled(seat, false);
    }
    emit layoutChanged(layout_);
}

void DraftClient::onPaks(const QString& payload)
{
    const auto sets = Wire::parsePaks(payload);
    if (!sets)
        return;
    for (int i = 0; i < kPacks; ++i) {
        packSets_[i] = sets->at(i);
        emit packSetAnnounced(i, packSets_[i]);
    }
}

void DraftClient::onRoun(const QString& payload)
{
    roundText_ = payload;
    emit roundChanged(roundText_);
    clockwiseShown_ = !clockwiseShown_;
    counterClockwiseShown_ = !counterClockwiseShown_;
    emit arrowsChanged(clockwiseShown_, counterClockwiseShown_);
}

void DraftClient::onBsta(const QString& payload)
{
    if (const auto seat = Wire::digit(payload, 0, kSeats - 1))
        setLamp(*seat, Lamp::Picked);
}

void DraftClient::onRsta(const QString& payload)
{
    if (const auto seat = Wire::digit(payload, 0, kSeats - 1))
        setRochesterNameEnabled(*seat, true);
}

void DraftClient::onOver()
{
    QStringList groups = pickedGroups ? pickedGroups() : QStringList();
    for (int group = 0; group < kGroups; ++group)
        emit groupHandedOver(group, group < groups.size() ? groups.at(group) : QString());
    // The connection stays open: the deck's security code still goes out through Send.
    emit draftOver();
}

void DraftClient::onCode(const QString& payload)
{
    const auto code = Wire::parseCode(payload);
    if (!code)
        return;
    emit infoCodeRow(code->slotIndex, payload.mid(1));
}

void DraftClient::onPack(const QString& payload)
{
    if (!hasFocus_)
        emit flashRequested();
    // The new rows are in place before anyone hears that a pick is open.
    pack_.fill(payload);
    selectedRow_ = -1;
    emit packChanged();
    // In a Rochester draft the turn, not the pack, invites the pick.
    if (draftType_ == QLatin1String("B")) {
        setInk(Ink::Black);
        setPickEnabled(true);
    }
    // Nobody has picked from the new packs yet.
    for (int seat = 0; seat < kSeats; ++seat) {
        if (lamps_[seat] != Lamp::Empty)
            setLamp(seat, Lamp::Waiting);
    }
    emit packReceived(payload);
}
void DraftClient::onTurn(const QString& payload) { emit turnAnnounced(payload); }
void DraftClient::onRochesterPick(const QString& payload) { emit rochesterPickAnnounced(payload); }
void DraftClient::onReview() { emit reviewStarted(); }
void DraftClient::onPause() { emit packFinished(); }

// --- picking ------------------------------------------------------------------------------

void DraftClient::setSelectedRow(int row)
{
    selectedRow_ = pack_.isRow(row) ? row : -1;
}

void DraftClient::setInk(Ink ink)
{
    if (ink_ == ink)
        return;
    ink_ = ink;
    emit packInkChanged(ink);
}

void DraftClient::setPickEnabled(bool enabled)
{
    if (pickEnabled_ == enabled)
        return;
    pickEnabled_ = enabled;
    emit pickEnabledChanged(enabled);
}

void DraftClient::MakePick(bool automatic)
{
    // One pick per pack: the rows left after a pick stay on show but are not for taking.
    if (!pickEnabled_)
        return;
    // A Rochester pick leaves the open pack only when the server announces it.
    if (draftType_ == QLatin1String("R")) {
        rochester_->MakePick(automatic, selectedRow_);
        return;
    }
    if (automatic && pack_.rowCount() > 0) {
        selectedRow_ = random_.below(pack_.rowCount());
        emit selectedRowChanged(selectedRow_);
    }
    if (!pack_.isRow(selectedRow_))
        return;
    // The Booster pick: the card leaves the pack here, and the rest goes back to the server.
    if (draftType_ != QLatin1String("B"))
        return;

    const int row = selectedRow_;
    const QString entry = pack_.entry(row);
    emit cardDrafted(entry);
    Send(Wire::card(entry));

    pack_.removeRow(row);
    selectedRow_ = -1;
    emit packRowRemoved(row);

    picked_.AddPickedCard(entry);
    setInk(Ink::Grey);
    setPickEnabled(false);
    // The neighbour gets what is left; after the last card that is the empty pack.
    Send(Wire::bpck(pack_.packText()));
}

// --- the table ----------------------------------------------------------------------------

DraftClient::Lamp DraftClient::lamp(int seat) const { return validSeat(seat) ? lamps_[seat] : Lamp::Empty; }

void DraftClient::setLamp(int seat, Lamp lamp)
{
    if (!validSeat(seat))
        return;
    lamps_[seat] = lamp;
    emit lampChanged(seat);
}

bool DraftClient::hasOwnBorder(int seat) const { return validSeat(seat) && seat == ownBorderSeat_; }

QString DraftClient::seatName(int seat) const { return validSeat(seat) ? seatNames_[seat] : QString(); }

bool DraftClient::rochesterNameEnabled(int seat) const { return validSeat(seat) && rochesterEnabled_[seat]; }

void DraftClient::setRochesterNameEnabled(int seat, bool enabled)
{
    if (!validSeat(seat))
        return;
    rochesterEnabled_[seat] = enabled;
    emit rochesterNameEnabledChanged(seat, enabled);
}
