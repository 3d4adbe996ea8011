#pragma once

#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class PackOnDisplay;
class PickedCards;
class QTimer;
class TableModel;

// The player's side of a Rochester draft: the open pack's turns, the review of each new pack
// and the pause after it, the pick countdown and the automatic pick when it runs out, the
// two-line history and each seat's last pick. Every pick, the player's own included, leaves
// the pack only when the server announces it, so all players' copies stay equal.
//
// The open pack is the PackOnDisplay the Booster draft uses too: its rows, ink, open pick
// and selection are driven there, so the window has one pack to draw. The seat names' enabling and whether
// the countdown label shows belong to the table (TableModel) and are set there. It knows no
// window and no connection: what goes on the wire leaves through sendRequested.
class RochesterPicking : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickIntervalMs = 1000;
    static constexpr int kTimedReviewSeconds = 20;
    static constexpr int kUntimedReviewSeconds = 5;
    static constexpr int kHistoryLines = 2;

    static const QString kTimedReview;     // "20 seconds for pack review..."
    static const QString kUntimedReview;   // "5 seconds for pack review (untimed draft)"
    static const QString kPackFinished;    // "Pack finished. Review drafted cards..."
    static const QString kPicked;          // " picked "
    static const QString kGoofgrabbed;     // " goofgrabbed "

    RochesterPicking(PackOnDisplay& pack, TableModel& table, PickedCards& picked, QObject* parent = nullptr);
    ~RochesterPicking() override;

    // Takes the selected row, or a random one when automatic, and reports it: "CARD" with the
    // entry, "RAND~" before an automatic pick, then "RPCK" with the row. Nothing happens
    // unless it is the player's turn and a row of the pack is chosen.
    void MakePick(bool automatic);

    QStringList history() const { return history_; }
    QString lastPick(int seat) const;
    QString tickText() const;
    bool tickEnabled() const { return tickEnabled_; }
    // Between a finished pack and the player's confirmation: the picks are there to be looked
    // over, and nothing is drafted.
    bool paused() const { return paused_; }

    QTimer& tmrRoch() { return *tmrRoch_; }
    QTimer& tmrReview() { return *tmrReview_; }

public slots:
    // The server's Rochester commands, with their payloads as they came.
    void onTurn(const QString& payload);
    void onPick(const QString& payload);
    void onReview();
    void onPause();
    // cmdOK: the player has looked over the picks after a finished pack.
    void confirmPause();
    // One second of the pick countdown; after ":00" the time is up and a random card is taken.
    void pickTick();
    // One second of the review countdown; one tick after ":00" the review is reported done.
    void reviewTick();

signals:
    // A complete message for the server, to be written as it stands.
    void sendRequested(const QString& text);
    void historyChanged(const QStringList& lines);
    void lastPickChanged(int seat, const QString& name);
    void tickTextChanged(const QString& text);
    void tickEnabledChanged(bool enabled);
    void pausedChanged(bool paused);
    // The player picked or ended the pause: a card shown for the pick has had its time.
    void cardWindowHideRequested();

private:
    void setAllNamesDisabled(int exceptSeat = -1);
    void closePick();
    void addHistory(const QString& line);
    void setTick(int seconds);
    void setTickEnabled(bool enabled);
    void setPaused(bool paused);

    PackOnDisplay& pack_;
    TableModel& table_;
    PickedCards& picked_;
    QTimer* tmrRoch_;
    QTimer* tmrReview_;

    QStringList history_;
    std::array<QString, Limits::kSeats> lastPicks_;
    int tick_ = 0;  // the seconds lblTick shows
    bool tickEnabled_ = false;
    bool paused_ = false;
};
