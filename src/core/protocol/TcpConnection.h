#pragma once

#include "core/protocol/Connection.h"

#include <chrono>

class QTcpSocket;
class SendClock;

// A Connection over a QTcpSocket, with the low-delay option set: every message is small and
// latency is the whole game. The peer's orderly close reads as peerClosed(); a reset, a
// refused or failed connect read as failed(). A peer with more unsent output than
// Limits::kMaxUnsentBytes waiting for it is cut off and reads as peerClosed() too.
// What is written during one turn of the event loop leaves in one write at the end of that
// turn, after every connection that was ready has been read: a broadcast prompted by several
// peers goes out once, not once for each of them. What is written for show waits a little
// longer, for the next message to the same peer. The timing is kept by one clock for all the
// connections of the thread (SendClock), so a busy turn costs one timer, not one per peer.
class TcpConnection : public Connection {
    Q_OBJECT
public:
    explicit TcpConnection(QObject* parent = nullptr);
    // Takes over a socket the listener accepted.
    explicit TcpConnection(QTcpSocket* socket, QObject* parent = nullptr);
    ~TcpConnection() override;

    State state() const override;
    void write(const QString& text) override;
    void write(const QByteArray& bytes) override;
    void writeSoon(const QByteArray& bytes) override;
    void flush() override;
    void close() override;
    QString peerAddress() const override;
    // A loopback host other than 127.0.0.1 is also used as the local address, so that several
    // copies on one machine arrive from distinct addresses.
    void connectTo(const QString& host, quint16 port) override;

    static QString dotted(const class QHostAddress& address);

private:
    void attach(QTcpSocket* socket);
    // The socket reports a reset as an orderly close; a second handle on it outlives the
    // socket's own, so that the system can still be asked how the link ended.
    void holdHandle();
    void releaseHandle();
    bool wasReset() const;
    bool hold(const QByteArray& bytes);
    void sendPending();
    void dropPending();

    friend class SendClock;
    QTcpSocket* socket_ = nullptr;
    QByteArray pending_;
    // When what is held must leave at the latest, for held messages only.
    std::chrono::steady_clock::time_point due_{};
    bool dueSet_ = false;
    bool listedNow_ = false;   // on the clock's list for the end of this turn
    bool listedSoon_ = false;  // on its list of held messages
    bool closing_ = false;
    int handle_ = -1;
};
