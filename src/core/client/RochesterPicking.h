#pragma once

#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class PackDisplay;
class QTimer;
class Random;

// The player's side of a Rochester draft: the open pack's turns, the review of each new pack
// and the pause after it, the pick countdown and the automatic pick when it runs out, the
// two-line history and each seat's last pick. Every pick, the player's own included, leaves
// the pack only when the server announces it, so all players' copies stay equal. It knows no
// window and no connection: what goes on the wire and what the table shows leave as signals.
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

    // What the picking reads of the table at the moment it needs it: the player's own seat,
    // the seconds per pick (0 for an untimed draft) and the name shown at a seat.
    struct Table {
        std::function<int()> mySeat;
        std::function<int()> pickSeconds;
        std::function<QString(int seat)> seatName;
    };

    RochesterPicking(PackDisplay& pack, Random& random, Table table, QObject* parent = nullptr);
    ~RochesterPicking() override;

    // Takes the selected row, or a random one when automatic, and reports it: "CARD" with the
    // entry, "RAND~" before an automatic pick, then "RPCK" with the row. Nothing happens
    // unless it is the player's turn and a row of the pack is chosen.
    void MakePick(bool automatic, int selectedRow = -1);

    QStringList history() const { return history_; }
    QString lastPick(int seat) const;
    QString tickText() const;
    bool tickEnabled() const { return tickEnabled_; }
    bool tickVisible() const { return tickVisible_; }
    bool pickEnabled() const { return pickEnabled_; }
    bool inkBlack() const { return inkBlack_; }
    bool okVisible() const { return okVisible_; }
    bool pickedViewsVisible() const { return pickedViewsVisible_; }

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
    void tickVisibleChanged(bool visible);
    // A seat's name label: enabled (dark) for the player to pick, greyed otherwise.
    void nameEnabledChanged(int seat, bool enabled);
    // The pack's text colour: black while the player may pick, grey otherwise.
    void inkChanged(bool black);
    // cmdDraft: whether a pick is expected now.
    void pickEnabledChanged(bool enabled);
    void okVisibleChanged(bool visible);
    void pickedViewsVisibleChanged(bool visible);
    void cardWindowHideRequested();
    // An automatic pick chose this row; the pack list shows it selected.
    void rowSelected(int row);
    // The server announced a pick: the row left the pack and the rows below moved up one.
    void rowRemoved(int row);
    // The player took this entry: it starts in the deck's sideboard and joins the picked cards.
    void cardDrafted(const QString& entry);

private:
    void setAllNamesDisabled(int exceptSeat = -1);
    void addHistory(const QString& line);
    void setTick(int seconds);
    void setTickEnabled(bool enabled);
    void setTickVisible(bool visible);
    void setPickEnabled(bool enabled);
    void setInk(bool black);
    void setOkVisible(bool visible);
    void setPickedViewsVisible(bool visible);
    int mySeat() const;
    int pickSeconds() const;

    PackDisplay& pack_;
    Random& random_;
    Table table_;
    QTimer* tmrRoch_;
    QTimer* tmrReview_;

    QStringList history_;
    std::array<QString, Limits::kSeats> lastPicks_;
    int tick_ = 0;  // the seconds lblTick shows
    bool tickEnabled_ = false;
    bool tickVisible_ = true;
    bool pickEnabled_ = false;
    bool inkBlack_ = true;
    bool okVisible_ = false;
    bool pickedViewsVisible_ = false;
};
