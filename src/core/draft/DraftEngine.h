#pragma once

#include "core/protocol/Message.h"

#include <QString>

// A running draft's rules on the server side (Booster or Rochester). The server hands it the
// draft commands a player's slot sends (BPCK, RAND, RPCK, RPOK, RROK); the engine answers
// through the sending operations it was given when it was made.
class DraftEngine {
public:
    virtual ~DraftEngine() = default;
    // slot: 1..8; payload: the text after the four letters, without "~".
    virtual void handle(int slot, Command command, const QString& payload) = 0;
};
