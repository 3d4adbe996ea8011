#pragma once

#include "core/protocol/Connection.h"

#include <QStringList>

#include <functional>
#include <utility>

// A Connection that records every write; the test decides the state and what arrives.
class FakeConnection : public Connection {
    Q_OBJECT
public:
    explicit FakeConnection(QString peer = QStringLiteral("10.0.0.1"), QObject* parent = nullptr)
        : Connection(parent), peer_(std::move(peer)) {}

    using Connection::write;
    State state() const override { return state_; }
    // Sent at once, as a real link's bytes leave: its hook runs first. What was held goes first.
    void write(const QString& text) override
    {
        beforeSending();
        const QString sent = std::exchange(held, QString()) + text;
        if (onWrite)
            onWrite(sent);
        writes.append(sent);
    }
    // With holdsSoon, a message for show waits in `held` for the next write or a flush, as a
    // socket holds it; else it is sent at once.
    void writeSoon(const QByteArray& bytes) override
    {
        if (holdsSoon)
            held += QString::fromLatin1(bytes);
        else
            write(bytes);
    }
    void flush() override
    {
        if (!held.isEmpty())
            write(QString());
    }
    void close() override { state_ = State::Closed; ++closes; }
    QString peerAddress() const override { return peer_; }
    void connectTo(const QString& host, quint16 port) override
    {
        connectHost = host;
        connectPort = port;
        state_ = State::Other;
    }

    // Everything written so far, as one text.
    QString written() const { return writes.join(QString()); }
    // Everything written since the last take, then forgets it.
    QString take()
    {
        const QString all = written();
        writes.clear();
        return all;
    }

    void setState(State s) { state_ = s; }
    void setPeer(const QString& peer) { peer_ = peer; }
    // The far side: make the link connected, deliver bytes, close or fail it.
    void open() { state_ = State::Connected; emit connected(); }
    void deliver(const QByteArray& bytes) { emit received(bytes); }
    void deliver(const QString& text) { emit received(text.toLatin1()); }
    void closeFromPeer() { state_ = State::Other; emit peerClosed(); }
    void fail() { state_ = State::Other; emit failed(QStringLiteral("fake failure")); }

    QStringList writes;
    bool holdsSoon = false;
    QString held;
    std::function<void(const QString&)> onWrite;  // sees each write as it is made
    int closes = 0;
    QString connectHost;
    quint16 connectPort = 0;

private:
    State state_ = State::Connected;
    QString peer_;
};
