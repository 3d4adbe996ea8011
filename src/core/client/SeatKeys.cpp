/*
 * Remembers one seat key with the address, port and name it was given for, and hands it out when
 * all three match. keep and forget change memory and the store together, while keyFor goes through
 * read, which looks in memory first.
 */
#include "core/client/SeatKeys.h"

#include "core/protocol/Wire.h"
#include "core/shell/Settings.h"

namespace {
const QString kHost = QStringLiteral("SeatHost");
const QString kPort = QStringLiteral("SeatPort");
const QString kName = QStringLiteral("SeatName");
const QString kKey = QStringLiteral("SeatKey");
} // namespace

void SeatKeys::keep(const QString& host, quint16 port, const QString& name, const QString& key)
{
    kept_ = {host, port, name, key};
    if (settings_) {
        settings_->write(Sections::kClient, {{kHost, host}, {kPort, QString::number(port)}, {kName, name}, {kKey, key}});
    }
}

SeatKeys::Kept SeatKeys::read() const
{
    if (!kept_.key.isEmpty() || !settings_)
        return kept_;
    // Another run of the program may have left one; a hand-edited file is no reason to trust it.
    Kept stored;
    bool ok = false;
    const uint port = settings_->read(Sections::kClient, kPort, QString()).toUInt(&ok);
    stored.key = settings_->read(Sections::kClient, kKey, QString());
    // The range is checked before the port is narrowed to 16 bits, where 65536 would turn into 0.
    // Missing or non-numeric text leaves ok false.
    if (!ok || port == 0 || port > 65535 || !Wire::isSeatKey(stored.key))
        return {};
    stored.port = quint16(port);
    stored.host = settings_->read(Sections::kClient, kHost, QString());
    stored.name = settings_->read(Sections::kClient, kName, QString());
    return stored;
}

QString SeatKeys::keyFor(const QString& host, quint16 port, const QString& name) const
{
    const Kept k = read();
    return k.host == host && k.port == port && k.name == name ? k.key : QString();
}

void SeatKeys::forget()
{
    // Memory is cleared too, since read would otherwise still return the key from there.
    kept_ = {};
    if (settings_)
        settings_->remove(Sections::kClient, QStringList{kHost, kPort, kName, kKey});
}
