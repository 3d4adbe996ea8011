#pragma once

#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>

// For tests that type a port into a window: a port that every address can take at the moment,
// searched upwards from a start that differs between test processes, so tests running side by
// side rarely meet. Tests that drive the server directly listen on port 0 instead.
inline quint16 freePort(const QList<QHostAddress>& addresses, quint16 to = 9999)
{
    const int from = 2000 + int(QCoreApplication::applicationPid() % 7000);
    for (int candidate = from; candidate <= to; ++candidate) {
        bool free = true;
        for (const QHostAddress& address : addresses) {
            QTcpServer probe;
            if (!probe.listen(address, quint16(candidate))) {
                free = false;
                break;
            }
        }
        if (free)
            return quint16(candidate);
    }
    return 0;
}
