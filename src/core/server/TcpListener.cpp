/*
 * Listens on one shared port across several addresses, with one QTcpServer for each, and hands out
 * their connections through a single accept(). Listening is all or nothing: servers_ is either
 * empty or holds a listening server for every address, which is why isListening() and port() need
 * only look at that list.
 */
#include "core/server/TcpListener.h"

#include "core/protocol/TcpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

TcpListener::TcpListener(QList<QHostAddress> addresses, QObject* parent)
    : Listener(parent), addresses_(std::move(addresses))
{
}

TcpListener::~TcpListener() = default;

QList<QHostAddress> TcpListener::loopbackAddresses(int count)
{
    QList<QHostAddress> addresses;
    for (int i = 1; i <= count; ++i)
        addresses.append(QHostAddress(QStringLiteral("127.0.0.%1").arg(i)));
    return addresses;
}

bool TcpListener::listen(quint16 port)
{
    // Port 0 lets the first address pick the port; on the other addresses that port may
    // already be taken (by some connection's own end), so a few fresh picks are tried.
    const int tries = port == 0 && addresses_.size() > 1 ? 20 : 1;
    // listenOn() changes its own copy of the port, so each try starts from 0 again and gets a new
    // pick.
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (listenOn(port))
            return true;
    }
    return false;
}

bool TcpListener::listenOn(quint16 port)
{
    close();
    for (const QHostAddress& address : addresses_) {
        auto* server = new QTcpServer(this);
        connect(server, &QTcpServer::newConnection, this, &Listener::connectionRequested);
        servers_.append(server);
        if (!server->listen(address, port)) {
            // Also closes the servers that did start on earlier addresses.
            close();
            return false;
        }
        // After the first address, 0 has become a real port, say 50000, which the remaining
        // addresses must then take.
        port = server->serverPort();
    }
    return !servers_.isEmpty();
}

void TcpListener::close()
{
    for (QTcpServer* server : servers_) {
        server->close();
        server->deleteLater();
    }
    servers_.clear();
}

bool TcpListener::isListening() const { return !servers_.isEmpty(); }

quint16 TcpListener::port() const { return servers_.isEmpty() ? 0 : servers_.first()->serverPort(); }

std::unique_ptr<Connection> TcpListener::accept()
{
    for (QTcpServer* server : servers_) {
        if (QTcpSocket* socket = server->nextPendingConnection())
            return std::make_unique<TcpConnection>(socket);
    }
    return nullptr;
}
