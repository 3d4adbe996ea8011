#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ChatRelay;
class DraftInfo;
class PlayerTable;
class Rejoin;
class SlotTable;

// A connection in the lobby says who it is: the version it runs, then its name, refused, taken
// or accepted. An accepted name is announced to the table, the newcomer hears the names of
// every row, and gets the seat key that lets it back if the link is lost.
class Arrivals : public QObject {
    Q_OBJECT
public:
    // How a notice reaches the whole table: the server's broadcast, which knows who listens.
    using Broadcast = std::function<void(const QString&)>;

    Arrivals(SlotTable& table, PlayerTable& players, ChatRelay& chat, Rejoin& rejoin, DraftInfo& draftInfo,
             Broadcast broadcast, QObject* parent = nullptr);

    // VERS and NAME from the slot 1..8.
    void onVers(int slot, const QString& payload);
    void onName(int slot, const QString& name);

signals:
    void playerJoined(int index, const QString& name, const QString& address);

private:
    // The broadcasts of a newcomer's accepted name; false when the slot was lost meanwhile.
    bool announceJoin(int slot, const QString& name);

    SlotTable& table_;
    PlayerTable& players_;
    ChatRelay& chat_;
    Rejoin& rejoin_;
    DraftInfo& draftInfo_;
    Broadcast broadcast_;
};
