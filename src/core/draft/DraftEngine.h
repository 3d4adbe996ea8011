#pragma once

#include "core/draft/DraftPhase.h"
#include "core/draft/DraftRecord.h"
#include "core/protocol/Limits.h"
#include "core/protocol/Message.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// How a draft engine reaches the server and the card data. None of them may destroy the
// engine while it runs.
struct DraftHooks {
    std::function<void(int slot, const QString& text)> send;  // to one slot 1..8
    std::function<void(const QString& text)> broadcast;       // to every slot
    std::function<bool()> realPacks;                           // "Try real packs", now
    std::function<void()> realPacksFellBack;                   // switch that option off and store it
    std::function<std::optional<QString>(const QString& set)> makePack;
    std::function<std::optional<QString>(const QString& set, bool& fellBack)> makeRealPack;
    std::function<void()> packFailed;                          // the set file could not be read
    std::function<void(DraftPhase)> setDraftState;
    std::function<bool(const QString& set)> bringsSnow;        // the pack's set has snow lands
};

// A running draft's rules on the server side (Booster or Rochester). The server hands it the
// draft commands a player's slot sends (BPCK, RAND, RPCK, RPOK, RROK); the engine answers
// through the hooks it was made with.
//
// A seat whose player is away is drafted by the engine itself, at once, with the bot's choice
// (PickChoice), so the table never waits for it. Those picks run only once the engine's
// outermost call is done: a hook may lose a player in the middle of a deal, and the picks made
// for it must not start a deal inside that deal.
class DraftEngine {
public:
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
    // What a returning seat needs now to draft on: its pack in a Booster draft, the open pack
    // and the current turn in a Rochester draft; nothing between packs or after the end.
    virtual QStringList resumeMessages(int seat) const = 0;
    // Every seat's packs and picks so far.
    const DraftRecord& record() const { return record_; }

protected:
    virtual void begin() = 0;
    virtual void onCommand(int slot, Command command, const QString& payload) = 0;
    // Makes one pick or answer that an away seat owes now; false when none is owed.
    virtual bool actForAway() = 0;

    DraftRecord record_;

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
        if (depth_ > 0 || settling_)
            return;
        settling_ = true;
        while (actForAway()) {
        }
        settling_ = false;
    }

    std::array<bool, Limits::kSeats> away_{};
    int depth_ = 0;
    bool settling_ = false;
};
