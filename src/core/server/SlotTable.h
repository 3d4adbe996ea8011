#pragma once

#include "core/protocol/Connection.h"
#include "core/protocol/Framer.h"
#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <list>
#include <memory>

class Listener;

// The server's ten sockets: 0 the listener (held apart), 1..8 the player slots, 9 the overflow
// socket that turns a ninth player away. While a draft runs, a new connection gets no slot: it
// waits for its answer beside the others (see the waiters below). It admits connections into the lowest free
// slot, cuts each slot's bytes into messages, and offers Send / Broadcast / DropPlayer. What a
// message or a departure means is the lobby's business: it hears of both through signals,
// synchronously, in the order they happen.
class SlotTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kOverflow = Limits::kSlots + 1;

    explicit SlotTable(std::unique_ptr<Listener> listener, QObject* parent = nullptr);
    ~SlotTable() override;

    // --- listener ---
    bool listen(quint16 port);  // false when the port cannot be taken
    bool isListening() const;
    void closeListener();
    // The port listened on (the one picked, after listening on port 0); 0 when not listening.
    quint16 port() const;

    // --- sockets 0..9; anything else reads as closed and is ignored ---
    // Writes to a connected socket; a socket in any other state than closed is dropped.
    void Send(int slot, const QString& text, Connection::Pace pace = Connection::Pace::Now);
    void Send(int slot, const QByteArray& bytes, Connection::Pace pace) { sendBytes(slot, bytes, pace); }
    // Send to slots 1..8 in order; each slot's state is read afresh.
    void Broadcast(const QString& text, Connection::Pace pace = Connection::Pace::Now);
    // What a slot was sent, held messages too, goes to the system now.
    void hurry(int slot);
    // Runs before the bytes of any connection leave (the draft's journal is written first).
    void setBeforeSending(std::function<void()> hook) { beforeSending_ = std::move(hook); }
    // Closes the socket and, for slots 1..8, emits slotFreed. A free slot is left alone, so
    // a departure is handled once.
    void DropPlayer(int slot);

    // --- while a draft runs: away seats and players coming back ---
    // On, a new connection gets no slot: it is greeted with "HELO9~" and waits for its answer
    // as a waiter, and no address is turned away as a duplicate: who it is shows only in its
    // answer.
    void setDraftRunning(bool running);
    bool draftRunning() const { return draftRunning_; }
    // A reserved slot belongs to an away seat; it is free but never given to a newcomer.
    void setReserved(int slot, bool reserved);
    bool isReserved(int slot) const;
    // Closes a socket without reporting a departure: the connection was never a player's, or
    // its player goes on through another one.
    void closeQuietly(int slot);

    // --- waiters: connections without a slot, waiting for their answer while a draft runs ---
    // Each costs a few hundred bytes at most and a few seconds: a stranger who holds one blocks
    // nobody else, and one address holds at most one.
    static constexpr int kWaitTicks = 5;      // seconds a waiter has to give its answer
    static constexpr int kMaxWaiters = 16;    // beyond these, "Server is full"
    static constexpr int kWaiterBytes = 256;  // read before the answer; more is not a player
    // The answer a waiter gave: its first BACK or NAME; everything before it (VERS, PING) is
    // passed over unread, everything after it is dropped.
    using WaiterId = quint64;
    int waiterCount() const { return int(waiters_.size()); }
    bool hasWaiter(WaiterId waiter) const;
    QString waiterAddress(WaiterId waiter) const;
    // Keeps a waiter that has answered for `ticks` more seconds (the host is deciding).
    void holdWaiter(WaiterId waiter, int ticks);
    // Moves the waiter into the free slot `to` (1..8); false when it is gone or the slot taken.
    bool seatWaiter(WaiterId waiter, int to);
    // Sends the texts, then closes the waiter.
    void turnAwayWaiter(WaiterId waiter, const QStringList& lastWords);
    void closeWaiters();

    Connection::State slotState(int slot) const;
    // Any of the sockets 1..9 not closed.
    bool anyConnectionOpen() const;
    // "CLOS~" on every connected socket, as the host quits with players still on.
    void sendClosToConnected();
    // Closes the listener and every socket without a word: the program is ending.
    void closeAll();

    // The dotted address of the slot's peer; empty for a free slot.
    QString peerAddress(int slot) const;
    // Characters received on slot index 0..7 since its last "~".
    QString pendingMessage(int index) const;
    // Changes whenever the slot is taken or freed: a handler that sends may find that its
    // slot now belongs to somebody else, or to nobody.
    unsigned generation(int slot) const;
    bool still(int slot, unsigned generation) const;

    // One more second on every occupied slot's two counts below.
    void tick();
    // Ticks since a whole message arrived on socket 1..9 (or since it was taken); 0 when free.
    int silentTicks(int slot) const;
    // Ticks since socket 1..9 was taken (its HELO); 0 when free.
    int occupiedTicks(int slot) const;

signals:
    void listeningChanged(bool listening);
    // A complete message of four or more characters from slot 1..8, or from the overflow
    // socket (9) while a draft runs.
    void messageReceived(int slot, const QString& message);
    // Slot 1..8 has just been emptied (peer close, a failed send, DropPlayer).
    void slotFreed(int slot);
    // A waiter's answer, a whole message without its "~" ("BACKAnn|...", "NAMEAnn").
    void waiterAnswered(SlotTable::WaiterId waiter, const QString& message);
    // A waiter ran out of time (held ones included); it is closed when the handlers return,
    // unless one of them turned it away first.
    void waiterExpired(SlotTable::WaiterId waiter);

private:
    struct Socket {
        std::unique_ptr<Connection> connection;
        bool open = false;       // accepted and not yet closed by us
        unsigned generation = 0; // changes whenever the socket is taken or freed
        int silentTicks = 0;
        int occupiedTicks = 0;
        Framer framer;
    };

    void admitRequests();
    void admit(std::unique_ptr<Connection> connection);
    void attach(int slot, std::unique_ptr<Connection> connection);
    void watch(int slot);
    // The open socket that holds this connection, 0 for none.
    int slotOf(const Connection* connection) const;
    void release(int slot);
    void intake(int slot, unsigned generation, const QByteArray& bytes);
    void sendBytes(int slot, const QByteArray& bytes, Connection::Pace pace = Connection::Pace::Now);
    static bool validSocket(int slot) { return slot >= 1 && slot <= kOverflow; }

    struct Waiter {
        WaiterId id = 0;
        std::unique_ptr<Connection> connection;
        QByteArray unread;  // since the last "~", CR and LF left out
        int bytesRead = 0;
        int ticksLeft = kWaitTicks;
        bool answered = false;
    };
    void wait(std::unique_ptr<Connection> connection);
    void waiterRead(WaiterId waiter, const QByteArray& bytes);
    std::list<Waiter>::iterator findWaiter(WaiterId waiter);
    void dismiss(std::list<Waiter>::iterator it);

    std::unique_ptr<Listener> listener_;
    std::function<void()> beforeSending_;
    std::array<Socket, kOverflow + 1> sockets_;  // [0] unused: the listener is listener_
    std::array<bool, kOverflow + 1> reserved_{};
    bool draftRunning_ = false;
    std::list<Waiter> waiters_;
    WaiterId nextWaiter_ = 1;
};
