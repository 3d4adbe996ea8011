#pragma once

// The sizes of the draft's data model, shared by every side of the wire: they bound what a
// message may address, so they live with the protocol.
namespace Limits {
constexpr int kSlots = 8;        // player connections at the server, 1..8 (indexes 0..7)
constexpr int kSeats = 8;        // places at the table, 0..7
constexpr int kPacks = 6;        // packs in a draft, and the fields of "PAKS"
constexpr int kGroups = 8;       // colour groups B U G R W A M L
constexpr int kPackEntries = 16; // rows of a pack on display

// What a connection may cost the side that holds it, whatever its peer does.
constexpr long long kMaxUnsentBytes = 1024 * 1024; // output a peer has not taken yet; over it, dropped
constexpr long long kReadChunkBytes = 64 * 1024;   // read from one connection per turn of the event loop
} // namespace Limits
