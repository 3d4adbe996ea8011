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
constexpr int kShowHoldMs = 10;                    // a message only for show waits at most this for company

// What one peer may make the server keep, relay or answer. Each is far above an honest
// client's use and far below what would hurt the others.
constexpr int kNameChars = 12;      // a player name: both name boxes hold this many
constexpr int kChatChars = 400;     // a relayed chat line after its "<name> " or "*name " head
constexpr int kChatLines = 10;      // chat lines relayed per sender within kChatTicks
constexpr int kChatTicks = 10;      // the chat window, in the server's one-second ticks
constexpr int kPingsPerTick = 4;    // PINGs answered per connection per second
constexpr int kCodeChars = 11;      // a security code: "-2147483648" is the longest
} // namespace Limits
