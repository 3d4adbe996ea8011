#include "server/TcpListener.h"

#include "protocol/TcpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

TcpListener::TcpListener(QObject* parent) : Listener(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &Listener::connectionRequested);
}

TcpListener::~TcpListener() = default;

bool TcpListener::listen(quint16 port)
{
    return server_->listen(QHostAddress::AnyIPv4, port);
}

void TcpListener::close() { server_->close(); }

bool TcpListener::isListening() const { return server_->isListening(); }

quint16 TcpListener::port() const { return server_->serverPort(); }

std::unique_ptr<Connection> TcpListener::accept()
{
    QTcpSocket* socket = server_->nextPendingConnection();
    if (!socket)
        return nullptr;
    return std::make_unique<TcpConnection>(socket);
}
