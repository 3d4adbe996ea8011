#pragma once

#include <QObject>
#include <QString>

class PackOnDisplay;
class PickedCards;
class QTimer;

// The player's side of a Booster draft: each pack invites one pick, the card leaves the pack
// here, and what is left goes on to the neighbour. It knows no connection: what goes on the
// wire leaves through sendRequested.
//
// At a timed table the server keeps the clock: it says how long each pick may take (BTIM,
// before the pack), is told the selected card as it changes (BSEL), and when the time is up
// takes a card itself and says which (BTAK). The countdown here only shows that clock.
class BoosterPicking : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickIntervalMs = 1000;

    BoosterPicking(PackOnDisplay& pack, PickedCards& picked, QObject* parent = nullptr);
    ~BoosterPicking() override;

    // "BOOS": the new pack replaces the rows and the pick opens at once.
    void receivePack(const QString& payload);
    // Takes the selected card, or a random row when automatic, and reports it to the server:
    // "CARD", then "BPCK" with what is left for the neighbour.
    void MakePick(bool automatic);

    // The table is timed ("INFOB1<seconds>"): the selection is worth telling the server.
    void setTimed(bool timed) { timed_ = timed; }
    bool timed() const { return timed_; }
    // "BTIM": the seconds of the pick the next pack opens.
    void onClock(const QString& payload);
    // "BTAK": the time ran out and the server took this card for the player.
    void onTaken(const QString& entry);

    // ":" and two digits (three above 99 seconds), as the Rochester countdown reads.
    QString tickText() const;
    bool tickEnabled() const { return tickEnabled_; }
    QTimer& tmrBooster() { return *tmrBooster_; }

public slots:
    // One second of the pick countdown; it stops at ":00" and waits for the server.
    void pickTick();

signals:
    // A complete message for the server, to be written as it stands.
    void sendRequested(const QString& text);
    void tickTextChanged(const QString& text);
    void tickEnabledChanged(bool enabled);

private:
    void selectionChosen(int row);
    void stopCountdown();
    void setTick(int seconds);
    void setTickEnabled(bool enabled);

    PackOnDisplay& pack_;
    PickedCards& picked_;
    QTimer* tmrBooster_;
    bool timed_ = false;
    int nextSeconds_ = 0;  // from BTIM, for the pack that follows
    int tick_ = 0;
    bool tickEnabled_ = false;
    QString selectionSent_;  // the entry last told the server for this pack
};
