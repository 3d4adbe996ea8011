#pragma once

#include <QObject>

#include <memory>

class Connection;

// The listening socket: listens on a port and hands over each connection request.
class Listener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Listener() override = default;

    virtual bool listen(quint16 port) = 0;  // false when the port cannot be taken
    virtual void close() = 0;
    virtual bool isListening() const = 0;
    // The port listened on, the one picked when asked for port 0; 0 when not listening.
    virtual quint16 port() const = 0;
    // The next pending request as a connected Connection, or null when none is pending.
    virtual std::unique_ptr<Connection> accept() = 0;

signals:
    void connectionRequested();
};
