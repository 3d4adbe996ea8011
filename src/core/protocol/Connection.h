#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// One peer's link. The draft only tells three states apart: closed, connected, and anything
// else (connecting, closing, failed). Text crosses into bytes here, as Latin-1.
class Connection : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Connected, Other };
    // Now: at the end of this turn of the event loop. Soon: as writeSoon().
    enum class Pace { Now, Soon };

    using QObject::QObject;
    ~Connection() override = default;

    virtual State state() const = 0;
    virtual void write(const QString& text) = 0;
    // Bytes already encoded: a broadcast is turned into bytes once for every socket.
    virtual void write(const QByteArray& bytes) { write(QString::fromLatin1(bytes)); }
    // For show only (a lamp, another seat's pick): may wait up to Limits::kShowHoldMs for the
    // next message to the same peer, so that both leave in one write. The order is kept.
    virtual void writeSoon(const QByteArray& bytes) { write(bytes); }
    // Hands what was written to the system now rather than at the next turn of the event loop.
    virtual void flush() {}
    // Closing from this side raises no peerClosed().
    virtual void close() = 0;
    // Dotted IPv4 address of the other end; empty when unknown.
    virtual QString peerAddress() const = 0;
    // Asynchronous connect; the outcome arrives as connected(), peerClosed() or failed().
    virtual void connectTo(const QString& host, quint16 port) = 0;

    // Runs just before any of this link's bytes leave: what must be on record before a peer
    // can hear of it (the draft's journal) is written first.
    void setBeforeSending(std::function<void()> hook) { beforeSending_ = std::move(hook); }

signals:
    void connected();
    void received(const QByteArray& bytes);
    void peerClosed();
    void failed(const QString& reason);

protected:
    void beforeSending() const
    {
        if (beforeSending_)
            beforeSending_();
    }

private:
    std::function<void()> beforeSending_;
};
