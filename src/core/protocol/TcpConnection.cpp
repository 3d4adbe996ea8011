#include "core/protocol/TcpConnection.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>

TcpConnection::TcpConnection(QObject* parent) : Connection(parent)
{
    attach(new QTcpSocket(this));
}

TcpConnection::TcpConnection(QTcpSocket* socket, QObject* parent) : Connection(parent)
{
    socket->setParent(this);
    attach(socket);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

TcpConnection::~TcpConnection()
{
    closing_ = true;
    if (socket_)
        socket_->abort();
}

void TcpConnection::attach(QTcpSocket* socket)
{
    socket_ = socket;
    socket_->setProxy(QNetworkProxy::NoProxy);  // peers are reached directly; no lookup thread
    connect(socket_, &QTcpSocket::connected, this, [this] {
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        emit connected();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = socket_->readAll();
        if (!bytes.isEmpty())
            emit received(bytes);
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (!closing_)
            emit peerClosed();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (closing_)
            return;
        // The peer closing is reported by disconnected(), not as a failure.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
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

void TcpConnection::write(const QString& text)
{
    socket_->write(text.toLatin1());
}

void TcpConnection::close()
{
    closing_ = true;
    // What was written just before (a refusal, a CLOS) must still leave: abort() drops it.
    socket_->flush();
    socket_->abort();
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
    const QHostAddress address(host);
    if (!address.isNull() && address.isLoopback() && address != QHostAddress(QHostAddress::LocalHost)
        && address.protocol() == QAbstractSocket::IPv4Protocol) {
        socket_->bind(address, 0);
    }
    socket_->connectToHost(host, port);
}
