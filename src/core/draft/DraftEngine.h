#pragma once

#include "core/draft/DraftPhase.h"
#include "core/protocol/Message.h"

#include <QString>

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
class DraftEngine {
public:
    virtual ~DraftEngine() = default;
    // Deals the first pack; called once, right after the engine is in place.
    virtual void start() = 0;
    // slot: 1..8; payload: the text after the four letters, without "~".
    virtual void handle(int slot, Command command, const QString& payload) = 0;
};
