#pragma once

#include "core/draft/DraftEngine.h"
#include "core/draft/Seating.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The Rochester draft on the server: one pack at a time lies open for everybody; after a
// review the players take its cards in a snake order, every pick relayed to all, and a pause
// that everybody confirms leads to the next round. Each pack number has one round per player
// (openers 1 to n); the draft ends with the last pick of the last round.
//
// Only the messages that move the table on count: a seat's review and pause answers once each,
// a pick only from the player whose turn it is and only at a position inside the open pack.
// Anything else changes nothing and is not relayed, so a misbehaving client can neither stall
// the table nor make the other players' copies of the open pack differ.
//
// A timed table keeps deadlines of its own: a turn gets the table's seconds plus the grace,
// after which the seat's card is taken for it as for an away seat; the review gets the
// client's review time plus the grace and the pause kPauseSeconds, after which the seats that
// have not answered count as having answered. An untimed table waits for its players.
class RochesterEngine : public DraftEngine {
public:
    static constexpr int kMaxPacks = 6;
    // An open pack gets at most this many turns; cards beyond them stay unpicked.
    static constexpr int kMaxTurns = 15;

    // The client's timed review, and how long a timed table waits for the pause's answers.
    static constexpr int kReviewSeconds = 20;
    static constexpr int kPauseSeconds = 60;

    enum class Phase { Waiting, Review, Turns, Pause, Over };

    // packSets: the set of packs 1 to 6 (the texts of the pack choosers), packCount: 1..6;
    // pickSeconds: the seconds of a turn at a timed table, 0 for an untimed one.
    RochesterEngine(DraftTable& table, PackSource& packs, const Seating& seating, int packCount,
                    const QStringList& packSets, int pickSeconds = 0);

    // Opens the pack of packNumber and openerNumber (1 and 1 at first) for review.
    void StartRochesterRound();
    std::optional<QStringList> packInHand(int seat) const override;
    std::optional<int> turnNow() const override;
    Answer answerOwed(int seat) const override;
    QList<Wait> waiting() const override;
    int pickSeconds() const { return pickSeconds_; }

    // The one-based seat numbers of the turns of one open pack: from the round's first picker
    // round the table and back, the player at each turning point picking twice in a row.
    // Odd pack numbers start at seat number opener and run upwards, even ones start at
    // n - opener + 1 and run downwards. turnCount is capped at kMaxTurns.
    static QList<int> snakeOrder(int playerCount, int packNumber, int openerNumber, int turnCount);

    Phase phase() const { return phase_; }
    bool isOver() const { return phase_ == Phase::Over; }
    int packNumber() const { return packNumber_; }
    int openerNumber() const { return openerNumber_; }
    int turnCount() const { return turnCount_; }
    int turnIndex() const { return turnIndex_; }
    QList<int> turnOrder() const { return turnOrder_; }
    int reviewReadyCount() const { return reviewReadyCount_; }
    int pauseReadyCount() const { return pauseReadyCount_; }
    bool randomPickFlag() const { return randomPickFlag_; }
    // The cards still in the open pack, as every client lists them.
    int cardsLeft() const { return cardsLeft_; }
    // The open pack as every client lists it now.
    QStringList openPack() const { return openPack_; }

protected:
    void begin() override { StartRochesterRound(); }
    // RROK, RAND, RPCK and RPOK drive the engine; every other command (CARD among them) changes
    // nothing.
    void onCommand(int slot, Command command, const QString& payload) override;
    bool actForAway() override;
    bool onReplayPick(int seat, int row) override;
    void onTick() override;

private:
    // The ticks the phase now running may last at this table before the table acts; 0 for none.
    int phaseLimit() const;
    // The seats that have not answered the review or pause, in seat order.
    QList<int> unanswered() const;
    void take(int seat, int index);
    void onReviewed(int seat);
    void onRandom(int slot);
    void onPick(int slot, const QString& payload);
    void onPauseConfirmed(int seat);
    void startTurn();
    void endOfPack();
    // The seat of a seated slot, or -1.
    int seatOf(int slot) const;
    int currentPickerSlot() const;

    Seating seating_;
    int packCount_;
    QStringList packSets_;
    Phase phase_ = Phase::Waiting;
    bool failed_ = false;
    int packNumber_ = 1;
    int openerNumber_ = 1;
    QList<int> turnOrder_;
    int turnCount_ = 0;
    int turnIndex_ = 0;
    int cardsLeft_ = 0;
    QStringList openPack_;
    int reviewReadyCount_ = 0;
    int pauseReadyCount_ = 0;
    bool randomPickFlag_ = false;
    int pickSeconds_ = 0;
    // Ticks since the review, the turn or the pause now running began.
    int phaseTicks_ = 0;
    // Which seats have answered the open review, or confirmed the running pause.
    std::array<bool, Seating::kMaxPlayers> answered_{};
};
