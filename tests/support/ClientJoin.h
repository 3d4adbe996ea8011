#pragma once

#include <QByteArray>
#include <QString>

// What a client of ours answers the server's greeting with: its version, its name, then what
// it understands beyond the old wire.
namespace ClientJoin {
inline QString text(const QString& name)
{
    return QStringLiteral("VERS1.4~NAME") + name + QStringLiteral("~CAPSBTIM|~");
}
inline QByteArray bytes(const QString& name) { return text(name).toLatin1(); }
} // namespace ClientJoin
