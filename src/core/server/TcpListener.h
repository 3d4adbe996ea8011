#pragma once

#include "server/Listener.h"

class QTcpServer;

// A Listener on QTcpServer, IPv4 on every interface.
class TcpListener : public Listener {
    Q_OBJECT
public:
    explicit TcpListener(QObject* parent = nullptr);
    ~TcpListener() override;

    bool listen(quint16 port) override;
    void close() override;
    bool isListening() const override;
    std::unique_ptr<Connection> accept() override;
    quint16 port() const;

private:
    QTcpServer* server_;
};
