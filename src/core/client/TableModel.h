#pragma once

#include "core/draft/DraftPhase.h"
#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Who sits where, as the server tells this client: the player's slot and seat, the names by
// slot, the seat lamps and names of the Booster and Rochester tables, the round, and what the
// draft description and the pack sets said. The client window draws it; nothing here sends.
class TableModel : public QObject {
    Q_OBJECT
public:
    // A seat lamp of the Booster table: nobody here, has not yet picked, has picked.
    enum class Lamp { Empty, Waiting, Picked };
    // The window's layout: the small status window until the draft type is known.
    enum class Layout { Status, Booster, Rochester };

    explicit TableModel(QObject* parent = nullptr);

    // --- the messages that set the table ---
    void setMySlot(int slot) { mySlot_ = slot; }          // "HELO"
    void onDrop(const QString& payload);
    void onName(const QString& payload);
    void onSeat(const QString& payload);
    void onInfo(const QString& payload);
    void onPaks(const QString& payload);
    void onRoun(const QString& payload);
    void onBsta(const QString& payload);
    void onRsta(const QString& payload);
    // "ADDR", with the address as this client shows it.
    void setAddress(int slotIndex, const QString& address);
    void onCode(const QString& payload);
    void onSnow() { emit snowAnnounced(); }
    // New packs are out: every seated lamp turns red, nobody has picked from them yet.
    void packsDealt();

    int mySlot() const { return mySlot_; }
    int mySeat() const { return mySeat_; }
    QStringList playerNames() const { return {playerNames_.begin(), playerNames_.end()}; }
    int playerCount() const { return playerCount_; }
    // Nothing until the draft description arrives.
    std::optional<DraftType> draftType() const { return draftType_; }
    int pickSeconds() const { return pickSeconds_; }
    // A timed Booster table's seconds for a full pack ("INFOB1<seconds>"), 0 when untimed.
    int boosterSeconds() const { return boosterSeconds_; }
    QStringList packSets() const { return {packSets_.begin(), packSets_.end()}; }

    // --- the table displays, by seat ---
    Layout layout() const { return layout_; }
    // Any draft description widens the window, whatever its type.
    bool wide() const { return wide_; }
    Lamp lamp(int seat) const;
    void setLamp(int seat, Lamp lamp);
    // The white border of the user's own seat.
    bool hasOwnBorder(int seat) const;
    QString seatName(int seat) const;
    bool rochesterNameEnabled(int seat) const;
    void setRochesterNameEnabled(int seat, bool enabled);
    bool clockwiseShown() const { return clockwiseShown_; }
    bool counterClockwiseShown() const { return counterClockwiseShown_; }
    QString roundText() const { return roundText_; }
    // The Rochester countdown label: a timed draft always shows it; an untimed one only while
    // a new pack is reviewed.
    bool countdownShown() const { return countdownShown_; }
    void setCountdownShown(bool shown);

signals:
    // A slot's name arrived (possibly empty) or its player left.
    void playerNamed(int slotIndex, const QString& name);
    void playerDropped(int slotIndex);
    void packSetAnnounced(int index, const QString& setName);
    void addressAnnounced(int slotIndex, const QString& address);
    // A player's deck is saved: its security code as the server relayed it.
    void codeAnnounced(int slotIndex, const QString& code);
    // Snow-covered basic lands are in the draft.
    void snowAnnounced();

    void layoutChanged(TableModel::Layout layout);
    void lampChanged(int seat);
    void seatNameChanged(int seat, const QString& name);
    void rochesterNameEnabledChanged(int seat, bool enabled);
    void arrowsChanged(bool clockwiseShown, bool counterClockwiseShown);
    void roundChanged(const QString& text);
    void countdownShownChanged(bool shown);

private:
    void recountPlayers();

    int mySlot_ = 0;
    int mySeat_ = 0;
    std::array<QString, Limits::kSlots> playerNames_;
    int playerCount_ = 0;
    std::optional<DraftType> draftType_;
    int pickSeconds_ = 0;
    int boosterSeconds_ = 0;
    std::array<QString, Limits::kPacks> packSets_;

    Layout layout_ = Layout::Status;
    bool wide_ = false;
    std::array<Lamp, Limits::kSeats> lamps_{};
    int ownBorderSeat_ = -1;
    std::array<QString, Limits::kSeats> seatNames_;
    std::array<bool, Limits::kSeats> rochesterEnabled_{};
    bool clockwiseShown_ = false;
    bool counterClockwiseShown_ = true;
    QString roundText_;
    bool countdownShown_ = true;
};
