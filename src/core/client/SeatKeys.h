#pragma once

#include <QString>

class Settings;

// The seat key this player was given, kept with the server's address, port and the player's
// name: in memory, and in the settings store ("Client" "SeatHost", "SeatPort", "SeatName",
// "SeatKey") when there is one, so a program started again after a crash still has it. One
// draft at a time: a new key replaces the last.
class SeatKeys {
public:
    void setStore(Settings* settings) { settings_ = settings; }

    void keep(const QString& host, quint16 port, const QString& name, const QString& key);
    // The key kept for exactly this server and name; empty when there is none.
    QString keyFor(const QString& host, quint16 port, const QString& name) const;
    void forget();

private:
    struct Kept {
        QString host;
        quint16 port = 0;
        QString name;
        QString key;
    };
    Kept read() const;

    Settings* settings_ = nullptr;
    Kept kept_;
};
