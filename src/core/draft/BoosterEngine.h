#pragma once

#include "core/draft/Seating.h"
#include "core/draft/DraftEngine.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

// The Booster draft on the server: every seat opens a pack at once, takes a card and passes
// the rest to its neighbour; the next pick round is dealt when every seat has passed, the next
// pack when the packs are used up, and the draft ends after the last pack.
//
// A pass counts only once per seat and pick round, and only when it is the pack that seat was
// dealt with exactly one entry taken out and the rest in order; anything else is ignored, so a
// misbehaving client can neither slip cards into its neighbour's pack nor stall the table.
//
// A timed table gives each seat a clock when its pack reaches it; when it runs out (plus the
// grace), the table takes the card the player last selected (BSEL), else the shared choice,
// and passes the rest on as the player's own pass would. A pass arriving after that is ignored.
class BoosterEngine : public DraftEngine {
public:
    static constexpr int kMaxPacks = Limits::kPacks;

    static constexpr int kMinClockSeconds = 5;

    // packSets: the set of packs 1 to 6 (the texts of the pack choosers), packCount: 1..6;
    // pickSeconds: the time for a full pack's pick, 0 for an untimed table.
    BoosterEngine(DraftTable& table, PackSource& packs, const Seating& seating, int packCount,
                  const QStringList& packSets, int pickSeconds = 0);

    // A pick's time as the pack shrinks: the full pack's seconds times the cards left over
    // the pack's size, rounded down, never under kMinClockSeconds.
    static int clockSeconds(int pickSeconds, int cardsLeft, int packSize);

    // Starts pack packNumber (1 at first), or ends the draft after the last pack.
    void StartBoosterPack();
    std::optional<QStringList> packInHand(int seat) const override;
    QList<Wait> waiting() const override;
    std::optional<int> secondsLeft(int seat) const override;
    int pickSeconds() const { return pickSeconds_; }

    int packNumber() const { return packNumber_; }
    int passDirection() const { return passDirection_; }
    int picksThisRound() const { return picksThisRound_; }
    bool isOver() const { return over_; }
    // What the seat receives at the start of the next pick round.
    QStringList seatPack(int seat) const;

protected:
    void begin() override { StartBoosterPack(); }
    // BPCK drives the engine; every other command (CARD among them) changes nothing.
    void onCommand(int slot, Command command, const QString& payload) override;
    bool actForAway() override;
    bool onReplayPick(int seat, int row) override;
    void onTick() override;

private:
    void handlePass(int slot, const QString& payload);
    void handleSelection(int slot, const QString& entry);
    // The seat's time ran out: its selected card, else the shared choice, is taken for it.
    void takeForSeat(int seat);
    // The seat of a seated slot, or -1.
    int seatOf(int slot) const;
    // The row taken when the rest is the seat's pack with exactly one entry taken out.
    std::optional<int> takenRow(int seat, const QStringList& rest) const;
    // The same for a pass as it came ("A|B|"), read without building a list.
    std::optional<int> takenRow(int seat, QStringView passed) const;
    void pass(int seat, int taken, const QStringList& rest);
    // The packs of the round, one per seat; false when one could not be made.
    bool makeRoundPacks(const QString& set);
    void dealRound();
    int neighbour(int seat) const;

    Seating seating_;
    int packCount_;
    QStringList packSets_;
    int packNumber_ = 1;
    int passDirection_ = 1;
    int picksThisRound_ = 0;
    bool over_ = false;
    bool failed_ = false;
    bool dealt_ = false;
    // The pack each seat is dealt at the start of the next pick round.
    std::array<QStringList, Seating::kMaxPlayers> seatPack_;
    // The pack each seat holds in this pick round, and whether it has passed it on.
    std::array<QStringList, Seating::kMaxPlayers> holding_;
    std::array<bool, Seating::kMaxPlayers> passed_{};
    // The clock: ticks since the seat's pack reached it, the seconds it was given (the grace
    // comes on top), and the entry its player selected last.
    int pickSeconds_ = 0;
    int packSize_ = 0;
    unsigned dealSerial_ = 0;
    std::array<int, Seating::kMaxPlayers> waited_{};
    std::array<int, Seating::kMaxPlayers> clock_{};
    std::array<QString, Seating::kMaxPlayers> selected_;
};
