#pragma once

#include "FakeConnection.h"
#include "core/server/Listener.h"

#include <QPointer>
#include <deque>

// A Listener whose connection requests the test makes; it keeps a pointer to every
// connection handed out so the test can drive each one.
class FakeListener : public Listener {
    Q_OBJECT
public:
    using Listener::Listener;

    bool listen(quint16 wanted) override
    {
        if (refusePort && wanted == *refusePort)
            return false;
        listening_ = true;
        port_ = wanted;
        return true;
    }
    void close() override { listening_ = false; }
    bool isListening() const override { return listening_; }
    quint16 port() const override { return listening_ ? port_ : 0; }
    std::unique_ptr<Connection> accept() override
    {
        if (pending_.empty())
            return nullptr;
        std::unique_ptr<FakeConnection> c = std::move(pending_.front());
        pending_.pop_front();
        accepted.append(c.get());
        return c;
    }

    // A client knocks from the given address; returns the connection the server will get.
    FakeConnection* knock(const QString& peer = QStringLiteral("10.0.0.1"))
    {
        std::unique_ptr<FakeConnection> c = makeConnection(peer);
        FakeConnection* raw = c.get();
        pending_.push_back(std::move(c));
        emit connectionRequested();
        return raw;
    }

    QList<QPointer<FakeConnection>> accepted;
    std::optional<quint16> refusePort;

protected:
    // The connection a knock makes: a subclass may hand out one that watches more.
    virtual std::unique_ptr<FakeConnection> makeConnection(const QString& peer) { return std::make_unique<FakeConnection>(peer); }

private:
    bool listening_ = false;
    quint16 port_ = 0;
    std::deque<std::unique_ptr<FakeConnection>> pending_;
};
