#pragma once

#include "core/protocol/Limits.h"
#include "core/protocol/Message.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class DraftEngine;
class PlayerTable;
class SlotTable;
struct DraftSetup;
struct Seating;

// Players coming back while the draft runs. A connection that is nobody's seat yet may only
// say who it is: "BACK" with the name of an away player (or of one whose old connection
// nobody has noticed is dead, from the same address) takes that seat again and hears the
// table as it stands; anything else that names a player is refused.
class Rejoin : public QObject {
    Q_OBJECT
public:
    // The seating and the options are the lobby's own records, read as they stand.
    Rejoin(SlotTable& table, PlayerTable& players, const Seating& seating, const DraftSetup& setup,
           QObject* parent = nullptr);

    void setEngine(const DraftEngine* engine) { engine_ = engine; }
    // What the table has heard that a returning player must hear again.
    void noteRound(const QString& roun) { lastRound_ = roun; }
    void noteSnow() { snowAnnounced_ = true; }
    // Each seat's last code only: a returning player hears each seat's code once.
    void noteCode(int index, const QString& code)
    {
        if (index >= 0 && index < Limits::kSlots)
            codes_[index] = code;
    }
    void noteAddress(int index, const QString& address);

    // A message on socket 1..9 from a connection that is nobody's seat while the draft runs.
    void onNewcomer(int slot, const Message& m);
    // The draft is over: nobody comes back any more.
    void close();
    // A new draft: nothing of the last one is told again.
    void reset();

signals:
    // The away player of slot index `index` has its seat again, just before it hears the table.
    void returned(int index);

private:
    void onBack(int slot, const QString& name);
    // The slot index whose seat a BACK with this name on `slot` takes, or -1; takeOver: the
    // seat's old connection is still open and must be closed first.
    int seatFor(int slot, const QString& name, bool& takeOver) const;
    void refuse(int slot);
    void resume(int slot);
    QStringList resumeMessages(int index) const;

    SlotTable& slots_;
    PlayerTable& players_;
    const Seating& seating_;
    const DraftSetup& setup_;
    const DraftEngine* engine_ = nullptr;
    // The last code relayed for each slot index.
    std::array<std::optional<QString>, Limits::kSlots> codes_{};
    std::array<QString, Limits::kSlots> addresses_;  // as each player joined, by slot index
    QString lastRound_;
    bool snowAnnounced_ = false;
};
