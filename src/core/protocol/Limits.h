#pragma once

// The sizes of the draft's data model, shared by every side of the wire: they bound what a
// message may address, so they live with the protocol.
namespace Limits {
constexpr int kSlots = 8;        // player connections at the server, 1..8 (indexes 0..7)
constexpr int kSeats = 8;        // places at the table, 0..7
constexpr int kPacks = 6;        // packs in a draft, and the fields of "PAKS"
constexpr int kGroups = 8;       // colour groups B U G R W A M L
constexpr int kPackEntries = 16; // rows of a pack on display
} // namespace Limits
