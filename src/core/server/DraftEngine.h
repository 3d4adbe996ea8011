#pragma once

#include <QString>

// A running draft's rules on the server side (Booster or Rochester). The server hands it the
// draft commands a player's slot sends (BPCK, RAND, RPCK, RPOK, RROK); the engine answers
// through the sending operations it was given when it was made.
class DraftEngine {
public:
    virtual ~DraftEngine() = default;
    // slot: 1..8; command: the four letters; payload: the rest, without "~".
    virtual void handle(int slot, const QString& command, const QString& payload) = 0;
};
