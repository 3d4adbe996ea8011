#pragma once

#include "core/server/Listener.h"

#include <QHostAddress>
#include <QList>

class QTcpServer;

// A Listener on QTcpServer: one port on each of the given IPv4 addresses, every interface
// unless told otherwise. Tests keep to loopback addresses.
class TcpListener : public Listener {
    Q_OBJECT
public:
    explicit TcpListener(QList<QHostAddress> addresses = {QHostAddress(QHostAddress::AnyIPv4)},
                         QObject* parent = nullptr);
    ~TcpListener() override;

    // 127.0.0.1 to 127.0.0.count: what several copies on one machine connect to.
    static QList<QHostAddress> loopbackAddresses(int count);

    // Port 0 picks a free port on the first address and uses it on the others.
    bool listen(quint16 port) override;
    void close() override;
    bool isListening() const override;
    std::unique_ptr<Connection> accept() override;
    quint16 port() const override;

private:
    bool listenOn(quint16 port);
    QList<QHostAddress> addresses_;
    QList<QTcpServer*> servers_;
};
