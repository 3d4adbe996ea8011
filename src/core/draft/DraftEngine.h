#pragma once

#include "core/draft/DraftPhase.h"
#include "core/draft/DraftRecord.h"
#include "core/draft/DraftTable.h"
#include "core/draft/PackSource.h"
#include "core/draft/PickChoice.h"
#include "core/protocol/Limits.h"
#include "core/protocol/Message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// A running draft's rules on the server side (Booster or Rochester). The server hands it the
// draft commands a player's slot sends (BPCK, RAND, RPCK, RPOK, RROK); the engine tells its
// DraftTable what follows and draws its packs from its PackSource.
//
// A seat whose player is away is drafted by the engine itself, at once, with the bot's choice
// (PickChoice), so the table never waits for it. Those picks run only once the engine's
// outermost call is done: a table call may lose a player in the middle of a deal, and the
// picks made for it must not start a deal inside that deal.
class DraftEngine {
public:
    // What a connected seat is given on top of a deadline for the network's delay, so that an
    // honest client's own countdown always runs out first.
    static constexpr int kGraceSeconds = 2;

    // A seat the table waits for: for how many ticks already, and how many it has left
    // before the table acts for it (-1: no deadline).
    struct Wait {
        int seat = 0;
        int waited = 0;
        int left = -1;
        bool operator==(const Wait&) const = default;
    };

    DraftEngine(DraftTable& table, PackSource& packs) : table_(table), packs_(packs) {}
    virtual ~DraftEngine() = default;
    // Deals the first pack; called once, right after the engine is in place.
    void start() { enter([this] { begin(); }); }
    // slot: 1..8; payload: the text after the four letters, without "~".
    void handle(int slot, Command command, const QString& payload)
    {
        enter([&] { onCommand(slot, command, payload); });
    }
    // The seat's player is gone (true) or back (false); seats outside 0..7 are ignored.
    void setAway(int seat, bool away)
    {
        enter([&] {
            if (seat >= 0 && seat < Limits::kSeats)
                away_[seat] = away;
        });
    }
    bool isAway(int seat) const { return seat >= 0 && seat < Limits::kSeats && away_[seat]; }
    // While held, the away seats wait instead of drafting on their own: a resumed table gives
    // its players time to come back.
    void setHeld(bool held)
    {
        enter([&] { held_ = held; });
    }
    bool isHeld() const { return held_; }
    // Makes a pick a journal holds, as the seat made it: the row of the pack it holds (Booster)
    // or of the open pack on its turn (Rochester), the answers owed before it counting as given.
    // False when the draft has no such pick to make.
    bool replayPick(int seat, int row)
    {
        bool made = false;
        enter([&] { made = onReplayPick(seat, row); });
        return made;
    }
    // One second of the server's clock: the deadlines of a timed table are counted in these.
    void tick() { enter([this] { onTick(); }); }
    // The seats the table waits for now, in seat order (an away seat is never waited for).
    virtual QList<Wait> waiting() const { return {}; }
    // Booster, timed: the seconds the seat has left for the pack it holds, when it holds one.
    virtual std::optional<int> secondsLeft(int /*seat*/) const { return std::nullopt; }
    // What a returning seat needs now to draft on: its pack in a Booster draft, the open pack
    // in a Rochester draft; nothing between packs or after the end.
    virtual std::optional<QStringList> packInHand(int seat) const = 0;
    // The seat whose turn it is in a Rochester draft, while a pick is awaited.
    virtual std::optional<int> turnNow() const { return std::nullopt; }
    // What a Rochester table still waits for from the seat before it goes on.
    enum class Answer { None, Review, Pause };
    virtual Answer answerOwed(int /*seat*/) const { return Answer::None; }
    // Every seat's packs and picks so far.
    const DraftRecord& record() const { return record_; }
    // The ratings the choice for an away seat weighs; none: rarity and colours alone.
    void setPickRatings(PickChoice::Ratings ratings) { ratings_ = std::move(ratings); }

protected:
    virtual void begin() = 0;
    virtual void onCommand(int slot, Command command, const QString& payload) = 0;
    // Makes one pick or answer that an away seat owes now; false when none is owed.
    virtual bool actForAway() = 0;
    virtual bool onReplayPick(int seat, int row) = 0;
    // One tick of the clock: whatever has run out is done now.
    virtual void onTick() {}

    // One pack of the set, real or random as the host's option stands now; a real pack that
    // falls back switches the option off.
    RealPack drawPack(const QString& set)
    {
        if (!table_.realPacks())
            return {packs_.randomPack(set), false};
        RealPack made = packs_.realPack(set);
        if (made.fellBack)
            table_.realPacksFellBack();
        return made;
    }

    // The row an away seat takes from the pack: the bot's choice, with the table's ratings.
    int choiceFor(int seat, const QStringList& pack) const
    {
        return PickChoice::choose(pack, record_.taken(seat), ratings_);
    }

    DraftTable& table_;
    PackSource& packs_;
    DraftRecord record_;
    PickChoice::Ratings ratings_;

private:
    template <class F>
    void enter(F&& f)
    {
        ++depth_;
        f();
        --depth_;
        settle();
    }
    void settle()
    {
        if (depth_ > 0 || settling_ || held_)
            return;
        settling_ = true;
        while (actForAway()) {
        }
        settling_ = false;
    }

    std::array<bool, Limits::kSeats> away_{};
    int depth_ = 0;
    bool settling_ = false;
    bool held_ = false;
};
