#pragma once

#include <QByteArray>
#include <QString>

// What a client of ours answers the server's greeting with: its version, then its name.
namespace ClientJoin {
inline QString text(const QString& name) { return QStringLiteral("VERS1.4~NAME") + name + QLatin1Char('~'); }
inline QByteArray bytes(const QString& name) { return text(name).toLatin1(); }
} // namespace ClientJoin
