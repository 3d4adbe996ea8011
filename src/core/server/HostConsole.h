#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class PlayerTable;
class SlotTable;

// The host's controls over the player list: the selected row, Ping with its count of seconds
// until the PONG, and Kick.
class HostConsole : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPingTicks = 99;
    static constexpr int kPoorPingTicks = 10;

    HostConsole(SlotTable& table, const PlayerTable& players, QObject* parent = nullptr);

    // The row selected in the player list (-1: none); a named row enables Ping.
    void selectRow(int row);
    int selectedRow() const { return selectedRow_; }
    void ping();
    // Drops the selected row's player (during the draft its seat drafts on as an away seat);
    // kicked tells the table who it was. A row without a connection is left alone.
    void kick();
    // A PONG from the slot 1..8.
    void pong(int slot);

    int pingTicks() const { return pingTicks_; }
    QString pingText() const { return pingText_; }
    bool pingEnabled() const { return pingEnabled_; }
    QTimer& tmrPing() { return tmrPing_; }

public slots:
    void pingTick();

signals:
    void pingTextChanged(const QString& text);
    void pingEnabledChanged(bool enabled);
    void kicked(const QString& name);

private:
    bool validRow(int row) const;
    void setPingEnabled(bool enabled);
    void setPingText(const QString& text);

    SlotTable& slots_;
    const PlayerTable& players_;
    int selectedRow_ = -1;
    int pingTicks_ = 0;
    QString pingText_;
    bool pingEnabled_ = false;
    QTimer tmrPing_;
};
