#include "core/protocol/TcpConnection.h"

#include "core/protocol/Limits.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// The clock of every connection of the thread: those with bytes for the end of this turn leave
// from one zero timer, which runs after the socket notifiers of the turn that started it, and
// held messages from one timer set for the earliest of their deadlines.
class SendClock : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    // The clock of the application's thread; made with the first connection that sends.
    static SendClock& instance()
    {
        static QPointer<SendClock> clock;
        if (!clock)
            clock = new SendClock(QCoreApplication::instance());
        return *clock;
    }

    void atTurnEnd(TcpConnection* c)
    {
        if (!c->listedNow_) {
            c->listedNow_ = true;
            now_.append(c);
        }
        if (!nowTimer_.isActive())
            nowTimer_.start(0);
    }

    void by(TcpConnection* c, Clock::time_point due)
    {
        if (!c->listedSoon_) {
            c->listedSoon_ = true;
            soon_.append(c);
        }
        arm(due);
    }

private:
    explicit SendClock(QObject* parent) : QObject(parent)
    {
        for (QTimer* t : {&nowTimer_, &soonTimer_}) {
            t->setSingleShot(true);
            t->setTimerType(Qt::PreciseTimer);
        }
        connect(&nowTimer_, &QTimer::timeout, this, &SendClock::turnEnded);
        connect(&soonTimer_, &QTimer::timeout, this, &SendClock::deadlinesCame);
    }

    void arm(Clock::time_point due)
    {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
        const int wait = int(std::max<qint64>(ms, 0));
        if (!soonTimer_.isActive() || soonTimer_.remainingTime() > wait)
            soonTimer_.start(wait);
    }

    void turnEnded()
    {
        // A connection may go, or another be written to, while one is sent.
        const QList<QPointer<TcpConnection>> due = std::exchange(now_, {});
        for (const QPointer<TcpConnection>& c : due) {
            if (!c)
                continue;
            c->listedNow_ = false;
            c->sendPending();
        }
    }

    void deadlinesCame()
    {
        const Clock::time_point now = Clock::now();
        const QList<QPointer<TcpConnection>> held = std::exchange(soon_, {});
        for (const QPointer<TcpConnection>& c : held) {
            if (!c)
                continue;
            c->listedSoon_ = false;
            if (!c->dueSet_)
                continue;  // sent meanwhile
            if (c->due_ <= now)
                c->sendPending();
            else
                by(c, c->due_);
        }
    }

    QList<QPointer<TcpConnection>> now_;
    QList<QPointer<TcpConnection>> soon_;
    QTimer nowTimer_;
    QTimer soonTimer_;
};

TcpConnection::TcpConnection(QObject* parent) : Connection(parent)
{
    attach(new QTcpSocket(this));
}

TcpConnection::TcpConnection(QTcpSocket* socket, QObject* parent) : Connection(parent)
{
    socket->setParent(this);
    attach(socket);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    holdHandle();
}

TcpConnection::~TcpConnection()
{
    closing_ = true;
    if (socket_)
        socket_->abort();
    releaseHandle();
}

void TcpConnection::holdHandle()
{
#ifdef Q_OS_LINUX
    releaseHandle();
    const qintptr descriptor = socket_->socketDescriptor();
    // Not inherited: a program started from here (the browser) must not keep the link open.
    if (descriptor >= 0)
        handle_ = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
#endif
}

void TcpConnection::releaseHandle()
{
#ifdef Q_OS_LINUX
    if (handle_ >= 0)
        ::close(handle_);
#endif
    handle_ = -1;
}

bool TcpConnection::wasReset() const
{
#ifdef Q_OS_LINUX
    if (handle_ < 0)
        return false;
    // After the peer's close the link waits for ours; after a reset it is already gone.
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(handle_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    return info.tcpi_state == TCP_CLOSE;
#else
    return false;
#endif
}

void TcpConnection::attach(QTcpSocket* socket)
{
    socket_ = socket;
    socket_->setProxy(QNetworkProxy::NoProxy);  // peers are reached directly; no lookup thread
    // At most one chunk is read per turn of the event loop, so one peer's flood waits its turn
    // behind every other connection instead of being read to the end first.
    socket_->setReadBufferSize(Limits::kReadChunkBytes);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        holdHandle();
        emit connected();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = socket_->readAll();
        if (!bytes.isEmpty())
            emit received(bytes);
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        dropPending();
        releaseHandle();
        // An owner that keeps the link after failed() still learns that it is gone.
        if (!closing_)
            emit peerClosed();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (closing_)
            return;
        // The peer closing is reported by disconnected(), not as a failure; a reset is one.
        if (error == QAbstractSocket::RemoteHostClosedError) {
            if (!wasReset())
                return;
            emit failed(QStringLiteral("Connection reset by peer"));
            return;
        }
        emit failed(socket_->errorString());
    });
}

Connection::State TcpConnection::state() const
{
    switch (socket_->state()) {
    case QAbstractSocket::UnconnectedState:
        return socket_->error() == QAbstractSocket::UnknownSocketError || closing_ ? State::Closed : State::Other;
    case QAbstractSocket::ConnectedState:
        return State::Connected;
    default:
        return State::Other;
    }
}

void TcpConnection::write(const QString& text) { write(text.toLatin1()); }

void TcpConnection::write(const QByteArray& bytes)
{
    if (hold(bytes))
        SendClock::instance().atTurnEnd(this);
}

void TcpConnection::writeSoon(const QByteArray& bytes)
{
    if (!hold(bytes) || dueSet_)
        return;  // what is held already leaves no later than this would
    dueSet_ = true;
    due_ = SendClock::Clock::now() + std::chrono::milliseconds(Limits::kShowHoldMs);
    SendClock::instance().by(this, due_);
}

bool TcpConnection::hold(const QByteArray& bytes)
{
    // A peer that does not take what it is sent would make us hold it all: past the cap it
    // is treated as gone, exactly as if it had closed.
    if (socket_->bytesToWrite() + pending_.size() + bytes.size() > Limits::kMaxUnsentBytes) {
        dropPending();
        socket_->abort();
        return false;
    }
    pending_.append(bytes);
    return true;
}

void TcpConnection::dropPending()
{
    pending_.clear();
    dueSet_ = false;
}

void TcpConnection::sendPending()
{
    dueSet_ = false;
    if (pending_.isEmpty())
        return;
    beforeSending();
    qsizetype sent = 0;
#ifdef Q_OS_LINUX
    // Straight to the system while nothing waits in the socket's own buffer: the usual send costs
    // one system call, without the socket's buffering and notifier changes around it. Whatever
    // the system does not take (or an error) goes the socket's way, as before.
    if (handle_ >= 0 && socket_->bytesToWrite() == 0) {
        const ssize_t n = ::send(handle_, pending_.constData(), size_t(pending_.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent = qsizetype(n);
    }
#endif
    if (sent < pending_.size()) {
        socket_->write(pending_.constData() + sent, pending_.size() - sent);
        // Written now, not when the socket next reports that it can take more.
        socket_->flush();
    }
    pending_.resize(0);  // keeps its room for the next turn
}

void TcpConnection::flush()
{
    sendPending();
    socket_->flush();
}

void TcpConnection::close()
{
    closing_ = true;
    // What was written just before (a refusal, a CLOS) must still leave: abort() drops it.
    sendPending();
    socket_->flush();
    socket_->abort();
    releaseHandle();
}

QString TcpConnection::peerAddress() const { return dotted(socket_->peerAddress()); }

QString TcpConnection::dotted(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

void TcpConnection::connectTo(const QString& host, quint16 port)
{
    closing_ = false;
    dropPending();  // nothing meant for an earlier link goes down this one
    const QHostAddress address(host);
    if (!address.isNull() && address.isLoopback() && address != QHostAddress(QHostAddress::LocalHost)
        && address.protocol() == QAbstractSocket::IPv4Protocol) {
        socket_->bind(address, 0);
    }
    socket_->connectToHost(host, port);
}
