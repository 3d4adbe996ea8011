/*
 * Takes connections from the listener, gives each a numbered socket or, during a draft, a place in
 * a list of waiters, and turns their bytes into signals. Handlers run inside these calls and may
 * send, drop or seat, so state is changed before a signal goes out and checked again after it.
 * Sockets are recognised by slot plus generation, waiters by an id that is not used twice.
 * Connection objects are disconnected before they are closed and deleted late, because the call
 * may have come from one of their own signals.
 */
#include "core/server/SlotTable.h"

#include "core/protocol/Wire.h"
#include "core/server/Listener.h"

#include <QPointer>

#include <algorithm>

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
    // Connections can outlast this body, as members or through deleteLater, so their signals are
    // cut here before the table's own parts are destroyed.
    for (Socket& s : sockets_) {
        if (s.connection)
            s.connection->disconnect(this);
    }
    for (Waiter& w : waiters_)
        w.connection->disconnect(this);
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
    // Read before closing, so that closing a listener that is already closed emits nothing.
    const bool was = listener_->isListening();
    listener_->close();
    if (was)
        emit listeningChanged(false);
}

// --- admission ----------------------------------------------------------------------------

void SlotTable::admitRequests()
{
    // One signal may stand for several pending connections, so the queue is emptied until accept()
    // returns null.
    while (std::unique_ptr<Connection> connection = listener_->accept())
        admit(std::move(connection));
}

void SlotTable::admit(std::unique_ptr<Connection> connection)
{
    // A connection let go with deleteLater may outlive the table.
    connection->setBeforeSending([table = QPointer<SlotTable>(this)] {
        if (table && table->beforeSending_)
            table->beforeSending_();
    });
    int slot = 0;
    for (int k = 1; k <= Limits::kSlots; ++k) {
        if (!sockets_[k].open && !reserved_[k]) {
            slot = k;
            break;
        }
    }

    if (draftRunning_) {
        // Who it is shows only in its answer: until then it holds no slot.
        wait(std::move(connection));
        return;
    }

    // No slot is free or unreserved. The overflow socket is taken, told and freed within this one
    // call, and its drop emits no slotFreed, so the lobby hears of no departure.
    if (slot == 0) {
        attach(kOverflow, std::move(connection));
        Send(kOverflow, Wire::stat(kServerFull));
        DropPlayer(kOverflow);
        return;
    }

    attach(slot, std::move(connection));
    // Remembered because Send drops a socket that is no longer connected, and slotFreed handlers
    // then run at once. After the greeting the slot may be empty or hold another connection.
    const unsigned generation = sockets_[slot].generation;
    Send(slot, Wire::helo(slot));
    if (!still(slot, generation) || draftRunning_)
        return;

    // Only lower slots are compared: the older connection keeps its place.
    const QString address = sockets_[slot].connection->peerAddress();
    // Two unknown addresses would compare equal, so an empty one is not taken for a duplicate.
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
    // Raised on taking and again on freeing, so no two occupants share a value: a slot freed at 4
    // is taken at 5 and freed at 6, and whatever remembered 5 no longer matches.
    ++s.generation;
    s.framer.clear();
    s.silentTicks = 0;
    s.occupiedTicks = 0;
    watch(slot);
}

void SlotTable::watch(int slot)
{
    Socket& s = sockets_[slot];
    // Both handlers keep the slot and this generation by value, so a late signal from an earlier
    // occupant fails still() and cannot touch the present one.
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
    // The pointer is only compared, not followed. A closed connection stays stored in its socket
    // until the next attach(), so the open flag has to be tested as well.
    for (int k = 1; k <= kOverflow; ++k) {
        if (sockets_[k].open && sockets_[k].connection.get() == connection)
            return k;
    }
    return 0;
}

void SlotTable::setDraftRunning(bool running)
{
    draftRunning_ = running;
    // Waiters exist only for a running draft. They are closed without a signal, so their ids
    // simply stop being found.
    if (!running)
        closeWaiters();
}

void SlotTable::setReserved(int slot, bool reserved)
{
    if (slot >= 1 && slot <= Limits::kSlots)
        reserved_[slot] = reserved;
}

bool SlotTable::isReserved(int slot) const { return slot >= 1 && slot <= Limits::kSlots && reserved_[slot]; }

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
    // Disconnected first, so that closing cannot come back as peerClosed and count as a departure.
    // The object itself stays in the socket until attach() replaces it, since it may be the one
    // whose signal is being handled.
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
    // The overflow socket only turns a player away: what it hears is dropped.
    if (!still(slot, generation) || slot == kOverflow)
        return;
    const Connection* connection = sockets_[slot].connection.get();
    // The result is a local copy, so the messages already cut out survive a handler that frees the
    // slot and clears its framer.
    const Framer::Result result = sockets_[slot].framer.feed(bytes);
    // Only a whole message is a sign of life: a trickle of bytes without "~" is not.
    if (!result.messages.isEmpty())
        sockets_[slot].silentTicks = 0;
    for (const QString& message : result.messages) {
        if (!still(slot, generation)) {
            // The message dropped its own slot, or moved the connection to another one: what
            // followed belongs to that connection, wherever it is now.
            slot = slotOf(connection);
            // The connection holds no socket any more, so its remaining messages are dropped.
            if (slot == 0)
                return;
            generation = sockets_[slot].generation;
        }
        emit messageReceived(slot, message);
    }
    // Whole messages that came before the overflow have been delivered by now; only then is the
    // sender dropped.
    if (result.overflow && still(slot, generation))
        DropPlayer(slot);
}

void SlotTable::tick()
{
    for (int k = 1; k <= kOverflow; ++k) {
        Socket& s = sockets_[k];
        if (!s.open)
            continue;
        ++s.silentTicks;
        ++s.occupiedTicks;
    }
    // Ids are collected first, because handlers of waiterExpired may remove waiters, which would
    // break a loop over the list itself.
    QList<WaiterId> expired;
    for (Waiter& w : waiters_) {
        // A fresh waiter starts at 5 and expires on the fifth tick.
        if (--w.ticksLeft <= 0)
            expired.append(w.id);
    }
    for (const WaiterId id : expired) {
        if (!hasWaiter(id))
            continue;  // an earlier expiry's handler dealt with it
        emit waiterExpired(id);
        // Looked up again, as the handler may have seated or turned it away. One that is still
        // here goes, even if the handler has just called holdWaiter().
        if (const auto it = findWaiter(id); it != waiters_.end())
            dismiss(it);
    }
}

// --- waiters ----------------------------------------------------------------------------------

void SlotTable::wait(std::unique_ptr<Connection> connection)
{
    const QString address = connection->peerAddress();
    // With 16 waiting, the 17th is refused. A second connection from a waiting address is refused
    // too, but addresses in slots are not compared.
    bool refused = int(waiters_.size()) >= kMaxWaiters;
    for (const Waiter& w : waiters_)
        refused = refused || (!address.isEmpty() && w.connection->peerAddress() == address);
    if (refused) {
        connection->write(Wire::stat(kServerFull));
        connection->close();
        connection.release()->deleteLater();
        return;
    }
    Waiter& w = waiters_.emplace_back();
    w.id = nextWaiter_++;
    w.connection = std::move(connection);
    // The handlers keep the id rather than a reference, so a signal that comes after the waiter
    // has gone finds nothing.
    const WaiterId id = w.id;
    Connection* c = w.connection.get();
    connect(c, &Connection::received, this, [this, id](const QByteArray& bytes) { waiterRead(id, bytes); });
    connect(c, &Connection::peerClosed, this, [this, id] {
        if (const auto it = findWaiter(id); it != waiters_.end())
            dismiss(it);
    });
    c->write(Wire::helo(kOverflow));
}

void SlotTable::waiterRead(WaiterId waiter, const QByteArray& bytes)
{
    const auto it = findWaiter(waiter);
    if (it == waiters_.end() || it->answered)
        return;
    for (const char byte : bytes) {
        if (byte == '\r' || byte == '\n')
            continue;
        // Every byte but CR and LF counts, "~" and passed-over messages included, so the 257th
        // closes the waiter even if no single message was long.
        if (++it->bytesRead > kWaiterBytes) {
            dismiss(it);
            return;
        }
        if (byte != '~') {
            it->unread.append(byte);
            continue;
        }
        // With "PING~NAMEA01~" the first "~" finds "PING", which is cleared below, and the second
        // finds "NAME" and hands on "NAMEA01".
        const QByteArray letters = it->unread.left(4);
        if (letters == "BACK" || letters == "NAME") {
            // Set before the signal, so bytes that arrive while the handler runs, or later, are
            // ignored.
            it->answered = true;
            const QString answer = QString::fromLatin1(it->unread);
            it->unread.clear();
            // The handler may seat, hold or close it: nothing here touches it afterwards.
            emit waiterAnswered(waiter, answer);
            return;
        }
        it->unread.clear();
    }
}

std::list<SlotTable::Waiter>::iterator SlotTable::findWaiter(WaiterId waiter)
{
    return std::find_if(waiters_.begin(), waiters_.end(), [waiter](const Waiter& w) { return w.id == waiter; });
}

void SlotTable::dismiss(std::list<Waiter>::iterator it)
{
    // Taken out of the list entry first, or erasing the entry would delete the connection at once.
    // The iterator is dead after this call.
    Connection* c = it->connection.release();
    c->disconnect(this);
    c->close();
    // It may still be on the call stack, inside its own signal.
    c->deleteLater();
    waiters_.erase(it);
}

bool SlotTable::hasWaiter(WaiterId waiter) const
{
    return std::any_of(waiters_.begin(), waiters_.end(), [waiter](const Waiter& w) { return w.id == waiter; });
}

QString SlotTable::waiterAddress(WaiterId waiter) const
{
    for (const Waiter& w : waiters_) {
        if (w.id == waiter)
            return w.connection->peerAddress();
    }
    return QString();
}

void SlotTable::holdWaiter(WaiterId waiter, int ticks)
{
    // Replaces the ticks left rather than adding to them.
    if (const auto it = findWaiter(waiter); it != waiters_.end())
        it->ticksLeft = ticks;
}

bool SlotTable::seatWaiter(WaiterId waiter, int to)
{
    const auto it = findWaiter(waiter);
    // A reserved slot is not refused here, unlike in admit(): this is how a connection can get
    // into an away seat.
    if (it == waiters_.end() || to < 1 || to > Limits::kSlots || sockets_[to].open)
        return false;
    // Moved out before the entry is erased, which would destroy it. The waiter's handlers are cut
    // as well, so that later bytes reach only intake(), connected by attach().
    std::unique_ptr<Connection> connection = std::move(it->connection);
    connection->disconnect(this);
    waiters_.erase(it);
    attach(to, std::move(connection));
    return true;
}

void SlotTable::turnAwayWaiter(WaiterId waiter, const QStringList& lastWords)
{
    const auto it = findWaiter(waiter);
    if (it == waiters_.end())
        return;
    for (const QString& text : lastWords)
        it->connection->write(text);
    dismiss(it);
}

void SlotTable::closeWaiters()
{
    while (!waiters_.empty())
        dismiss(waiters_.begin());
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

void SlotTable::Send(int slot, const QString& text, Connection::Pace pace) { sendBytes(slot, text.toLatin1(), pace); }

void SlotTable::sendBytes(int slot, const QByteArray& bytes, Connection::Pace pace)
{
    switch (slotState(slot)) {
    case Connection::State::Connected:
        if (pace == Connection::Pace::Soon)
            sockets_[slot].connection->writeSoon(bytes);
        else
            sockets_[slot].connection->write(bytes);
        break;
    case Connection::State::Closed:
        break;
    // Dropping emits slotFreed before this returns, so a caller that goes on using the slot must
    // compare generations.
    case Connection::State::Other:
        DropPlayer(slot);
        break;
    }
}

void SlotTable::Broadcast(const QString& text, Connection::Pace pace)
{
    // Encoded once for all. Each slot's state is read afresh: a drop can happen inside this
    // very loop.
    const QByteArray bytes = text.toLatin1();
    for (int slot = 1; slot <= Limits::kSlots; ++slot)
        sendBytes(slot, bytes, pace);
}

void SlotTable::hurry(int slot)
{
    if (slotState(slot) == Connection::State::Connected)
        sockets_[slot].connection->flush();
}

void SlotTable::DropPlayer(int slot)
{
    if (!validSocket(slot) || !sockets_[slot].open)
        return;  // already free: a departure is handled once
    // Freed before the signal, so handlers find the slot empty and a nested drop does nothing.
    release(slot);
    if (slot != kOverflow)
        emit slotFreed(slot);
}

void SlotTable::sendClosToConnected()
{
    for (int k = 1; k <= kOverflow; ++k) {
        // Written directly, not through Send, so a broken socket is passed over instead of being
        // dropped and reported.
        if (slotState(k) == Connection::State::Connected)
            sockets_[k].connection->write(Wire::clos());
    }
}

void SlotTable::closeAll()
{
    // The listener goes first, so nobody new comes in meanwhile. release() is used for the sockets
    // because it emits no slotFreed.
    closeListener();
    closeWaiters();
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
