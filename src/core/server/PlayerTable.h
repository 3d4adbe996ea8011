#pragma once

#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What the server knows of the player in one slot (index 0..7).
struct Player {
    std::optional<QString> name;  // accepted by NAME; kept while the player is away
    bool versionSeen = false;     // a VERS has arrived on the slot
    bool away = false;            // left while the draft runs; the seat drafts on
    bool lampShown = false;
    bool lampBright = false;      // flips with every message the slot sends

    // A player of the table: it has said its name and has not left before the draft.
    bool admitted() const { return name.has_value(); }
};

// The eight players of the server's list, by slot index 0..7, and the rows the window draws
// from them. Indexes outside 0..7 read as a free slot and change nothing.
class PlayerTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = Limits::kSlots;
    // The text of a free row of the player list.
    static const QString kFreeRow;

    const Player& at(int index) const;
    bool admitted(int index) const { return at(index).admitted(); }
    // The accepted name; empty for a free slot.
    QString playerName(int index) const { return at(index).name.value_or(QString()); }
    // The row of the server's player list: the name, or kFreeRow.
    QString shownName(int index) const { return at(index).name.value_or(kFreeRow); }
    QStringList shownNames() const;
    // The slot index of the away player of that name, or -1.
    int awayNamed(const QString& name) const;

    void admit(int index, const QString& name);
    // The slot is free again (its versionSeen stays, as does its lamp's brightness).
    void release(int index);
    void setVersionSeen(int index);
    void setAway(int index, bool away);
    void setLamp(int index, bool shown);
    void toggleLamp(int index);

signals:
    void nameRowChanged(int index, const QString& text);
    void lightChanged(int index, bool visible, bool bright);

private:
    static bool valid(int index) { return index >= 0 && index < kSlots; }

    std::array<Player, kSlots> players_;
};
