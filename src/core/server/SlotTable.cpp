#include "core/server/SlotTable.h"

#include "core/protocol/Wire.h"
#include "core/server/Listener.h"

namespace {
const QString kServerFull = QStringLiteral("Server is full");
const QString kDuplicateConnection = QStringLiteral("Duplicate connection");
} // namespace

SlotTable::SlotTable(std::unique_ptr<Listener> listener, QObject* parent)
    : QObject(parent), listener_(std::move(listener))
{
    connect(listener_.get(), &Listener::connectionRequested, this, &SlotTable::admitRequests);
}

SlotTable::~SlotTable()
{
    for (Socket& s : sockets_) {
        if (s.connection)
            s.connection->disconnect(this);
    }
}

// --- listener ---------------------------------------------------------------------------

bool SlotTable::listen(quint16 port)
{
    if (!listener_->listen(port))
        return false;
    emit listeningChanged(true);
    return true;
}

bool SlotTable::isListening() const { return listener_->isListening(); }

quint16 SlotTable::port() const { return listener_->port(); }

void SlotTable::closeListener()
{
    const bool was = listener_->isListening();
    listener_->close();
    if (was)
        emit listeningChanged(false);
}

// --- admission ----------------------------------------------------------------------------

void SlotTable::admitRequests()
{
    while (std::unique_ptr<Connection> connection = listener_->accept())
        admit(std::move(connection));
}

void SlotTable::admit(std::unique_ptr<Connection> connection)
{
    int slot = 0;
    for (int k = 1; k <= Limits::kSlots; ++k) {
        if (!sockets_[k].open && !reserved_[k]) {
            slot = k;
            break;
        }
    }

    if (slot == 0 && draftRunning_) {
        // A player coming back may find every slot taken or reserved: the overflow socket
        // holds one connection at a time for its answer.
        if (sockets_[kOverflow].open) {
            connection->write(Wire::stat(kServerFull));
            connection->close();
            connection.release()->deleteLater();
            return;
        }
        attach(kOverflow, std::move(connection));
        Send(kOverflow, Wire::helo(kOverflow));
        return;
    }

    if (slot == 0) {
        attach(kOverflow, std::move(connection));
        Send(kOverflow, Wire::stat(kServerFull));
        DropPlayer(kOverflow);
        return;
    }

    attach(slot, std::move(connection));
    const unsigned generation = sockets_[slot].generation;
    Send(slot, Wire::helo(slot));
    if (!still(slot, generation) || draftRunning_)
        return;

    // Only lower slots are compared: the older connection keeps its place.
    const QString address = sockets_[slot].connection->peerAddress();
    if (address.isEmpty())
        return;
    for (int k = 1; k < slot; ++k) {
        if (sockets_[k].open && sockets_[k].connection->peerAddress() == address) {
            // Told as before, but not trusted to go: whatever it sends next, it holds no slot.
            // Its departure is then handled like any other.
            Send(slot, Wire::mesg(kDuplicateConnection));
            Send(slot, Wire::clos());
            DropPlayer(slot);
            break;
        }
    }
}

void SlotTable::attach(int slot, std::unique_ptr<Connection> connection)
{
    Socket& s = sockets_[slot];
    if (s.connection) {
        // The previous occupant is closed already; it may still be on the call stack.
        s.connection->disconnect(this);
        s.connection.release()->deleteLater();
    }
    s.connection = std::move(connection);
    s.open = true;
    ++s.generation;
    s.framer.clear();
    s.silentTicks = 0;
    s.occupiedTicks = 0;
    watch(slot);
}

void SlotTable::watch(int slot)
{
    Socket& s = sockets_[slot];
    const unsigned generation = s.generation;
    Connection* c = s.connection.get();
    connect(c, &Connection::received, this,
            [this, slot, generation](const QByteArray& bytes) { intake(slot, generation, bytes); });
    connect(c, &Connection::peerClosed, this, [this, slot, generation] {
        if (still(slot, generation))
            DropPlayer(slot);
    });
}

int SlotTable::slotOf(const Connection* connection) const
{
    for (int k = 1; k <= kOverflow; ++k) {
        if (sockets_[k].open && sockets_[k].connection.get() == connection)
            return k;
    }
    return 0;
}

void SlotTable::setDraftRunning(bool running) { draftRunning_ = running; }

void SlotTable::setReserved(int slot, bool reserved)
{
    if (slot >= 1 && slot <= Limits::kSlots)
        reserved_[slot] = reserved;
}

bool SlotTable::isReserved(int slot) const { return slot >= 1 && slot <= Limits::kSlots && reserved_[slot]; }

bool SlotTable::moveConnection(int from, int to)
{
    if (!validSocket(from) || !sockets_[from].open || to < 1 || to > Limits::kSlots || to == from || sockets_[to].open)
        return false;
    Socket& source = sockets_[from];
    Socket& target = sockets_[to];
    source.connection->disconnect(this);
    if (target.connection) {
        target.connection->disconnect(this);
        target.connection.release()->deleteLater();
    }
    target.connection = std::move(source.connection);
    target.open = true;
    ++target.generation;
    // What followed the answer in the same read is the new slot's first pending text.
    target.framer = source.framer;
    target.silentTicks = 0;  // it has just spoken
    target.occupiedTicks = source.occupiedTicks;
    source.open = false;
    ++source.generation;
    source.framer.clear();
    watch(to);
    return true;
}

void SlotTable::closeQuietly(int slot)
{
    if (validSocket(slot) && sockets_[slot].open)
        release(slot);
}

void SlotTable::release(int slot)
{
    Socket& s = sockets_[slot];
    if (!s.connection)
        return;
    s.connection->disconnect(this);
    s.connection->close();
    s.open = false;
    ++s.generation;
    s.framer.clear();
}

unsigned SlotTable::generation(int slot) const { return validSocket(slot) ? sockets_[slot].generation : 0; }

bool SlotTable::still(int slot, unsigned generation) const
{
    return validSocket(slot) && sockets_[slot].open && sockets_[slot].generation == generation;
}

void SlotTable::intake(int slot, unsigned generation, const QByteArray& bytes)
{
    // Outside a draft the overflow socket only turns a player away: what it hears is dropped.
    if (!still(slot, generation) || (slot == kOverflow && !draftRunning_))
        return;
    const Connection* connection = sockets_[slot].connection.get();
    sockets_[slot].silentTicks = 0;
    const Framer::Result result = sockets_[slot].framer.feed(bytes);
    for (const QString& message : result.messages) {
        if (!still(slot, generation)) {
            // A returning player's connection moves to its seat's slot on its first message;
            // what followed in the same read is that slot's. Otherwise the message dropped its
            // own slot, and what followed belonged to that connection.
            slot = slotOf(connection);
            if (slot == 0)
                return;
            generation = sockets_[slot].generation;
        }
        emit messageReceived(slot, message);
    }
    if (result.overflow && still(slot, generation))
        DropPlayer(slot);
}

void SlotTable::tick()
{
    // The overflow socket counts too: while a draft runs it may hold a returning player.
    for (int k = 1; k <= kOverflow; ++k) {
        Socket& s = sockets_[k];
        if (!s.open)
            continue;
        ++s.silentTicks;
        ++s.occupiedTicks;
    }
}

int SlotTable::silentTicks(int slot) const
{
    return validSocket(slot) && sockets_[slot].open ? sockets_[slot].silentTicks : 0;
}

int SlotTable::occupiedTicks(int slot) const
{
    return validSocket(slot) && sockets_[slot].open ? sockets_[slot].occupiedTicks : 0;
}

// --- the primitives -------------------------------------------------------------------------

Connection::State SlotTable::slotState(int slot) const
{
    if (!validSocket(slot) || !sockets_[slot].open)
        return Connection::State::Closed;
    // A socket we still hold that reads closed went down without our close: not usable.
    return sockets_[slot].connection->state() == Connection::State::Connected ? Connection::State::Connected
                                                                               : Connection::State::Other;
}

bool SlotTable::anyConnectionOpen() const
{
    for (int k = 1; k <= kOverflow; ++k) {
        if (slotState(k) != Connection::State::Closed)
            return true;
    }
    return false;
}

void SlotTable::Send(int slot, const QString& text) { sendBytes(slot, text.toLatin1()); }

void SlotTable::sendBytes(int slot, const QByteArray& bytes)
{
    switch (slotState(slot)) {
    case Connection::State::Connected:
        sockets_[slot].connection->write(bytes);
        break;
    case Connection::State::Closed:
        break;
    case Connection::State::Other:
        DropPlayer(slot);
        break;
    }
}

void SlotTable::Broadcast(const QString& text)
{
    // Encoded once for all. Each slot's state is read afresh: a drop can happen inside this
    // very loop.
    const QByteArray bytes = text.toLatin1();
    for (int slot = 1; slot <= Limits::kSlots; ++slot)
        sendBytes(slot, bytes);
}

void SlotTable::flush()
{
    for (int k = 1; k <= kOverflow; ++k) {
        if (slotState(k) == Connection::State::Connected)
            sockets_[k].connection->flush();
    }
}

void SlotTable::DropPlayer(int slot)
{
    if (!validSocket(slot) || !sockets_[slot].open)
        return;  // already free: a departure is handled once
    release(slot);
    if (slot != kOverflow)
        emit slotFreed(slot);
}

void SlotTable::sendClosToConnected()
{
    for (int k = 1; k <= kOverflow; ++k) {
        if (slotState(k) == Connection::State::Connected)
            sockets_[k].connection->write(Wire::clos());
    }
}

void SlotTable::closeAll()
{
    closeListener();
    for (int k = 1; k <= kOverflow; ++k)
        release(k);
}

QString SlotTable::peerAddress(int slot) const
{
    return validSocket(slot) && sockets_[slot].open ? sockets_[slot].connection->peerAddress() : QString();
}

QString SlotTable::pendingMessage(int index) const
{
    return index >= 0 && index < Limits::kSlots ? sockets_[index + 1].framer.pending() : QString();
}
