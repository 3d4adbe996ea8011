#pragma once

#include "core/shell/Version.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The one place that knows the shape of every message on the wire. Builders return the
// complete message with its "~" (or, where a sender writes a message in pieces, the pieces);
// parsers take the payload (the text after the four command letters) and return nothing
// when it does not have the catalogue's form.
namespace Wire {

// A client of another version is refused at the door.
inline const QString kVersion = Version::kNumber;
constexpr QChar kTerminator = QLatin1Char('~');
constexpr QChar kBar = QLatin1Char('|');
constexpr int kPackFields = 6;

// Why a server will not take this name from a peer, or empty when it may: a name is 1 to
// Limits::kNameChars characters, not all spaces, with no control character, "|" or "~". The
// programs check their own players' names by it before they send them.
QString nameRefusal(const QString& name);

// --- builders, server to client ---
QString helo(int slotNumber);                         // "HELO3~"
QString nameOf(int slotIndex, const QString& name);   // "NAME2Ann~" (empty name: free slot)
QString addr(int slotIndex, const QString& address);  // "ADDR2127.0.0.1~"
QString stat(const QString& text);
QString mesg(const QString& text);
QString drop(int slotIndex);                          // "DROP2~"
QString clos();
QString test();
QString seat(int slotIndex, int seat);                // "SEAT21~"
QStringList paksPieces(const QStringList& sets);      // "PAKS", six "name|" fields, "~"
QString infoBooster();                                // "INFOB~"
// A timed Booster table: "INFOB160~" (old clients read the type letter only).
QString infoBooster(bool timed, int seconds);
QString infoRochester(bool timed, const QString& seconds);  // "INFOR15~"
QString rounBooster(int pack);                        // "ROUN2~"
QString rounRochester(int pack, int round);           // "ROUN2:3~"
QString snow();
QString boos(const QString& pack);
QString bsta(int seat);
QString revw();
QString turn(int seat);                               // carries seat plus one
QStringList rpckPieces(int seat, int index, bool automatic);  // "RPCK04", ["!"], "~"
QString rsta(int seat);
QString rpau();
QString over();
QString codeOf(int slotIndex, std::int32_t code);     // "CODE3-12345~"
// A player's code relayed as it came, after the sender's slot index.
QString codeRelay(int slotIndex, const QString& code);  // "CODE3-12345~"
QString poke();                                       // the lone "~"
// To a returning player only: one card its seat already holds, in pick order.
QString pick(const QString& entry);                   // "PICKGGiant Growth~"
// Booster pick timer, to a client that sent CAPS only: the seconds of the pick the next BOOS
// opens, and the card taken for the seat when its time ran out.
QString btim(int seconds);                            // "BTIM45~"
QString btak(const QString& entry);                   // "BTAKGGiant Growth~"
// To one connection alone: the secret that lets its player take the seat back.
QString skey(const QString& key);                     // "SKEY<32 hex digits>~"

// --- builders, client to server ---
QString vers();                                       // "VERS1.4~"
QString name(const QString& name);
QString dropSelf();                                   // "DROP~"
QString card(const QString& entry);
QString bpck(const QString& rest);                    // "BPCK~" after the last card
QString rrok();
QString rand();
QString rpck(int index);
QString rpok();
QString code(std::int32_t code);
// A returning player's answer to HELO, instead of VERS and NAME; without a key only the
// host's consent gives the seat.
QString back(const QString& name, const QString& key = QString());  // "BACKAnn|<key>~"
// What this client understands beyond the old wire, after VERS (and after BACK).
QString caps();                                       // "CAPSBTIM|~"
// Booster pick timer: the card the player has selected now.
QString bsel(const QString& entry);                   // "BSELGGiant Growth~"
inline const QString kCapBoosterTimer = QStringLiteral("BTIM");
// CAPS: the words, each followed by a bar; nothing when the payload has another form.
std::optional<QStringList> parseCaps(const QString& payload);

// --- both directions ---
QString ping();
QString pong();

// --- parsers ---
// One digit in [low, high]; nothing for anything else (empty, letters, two digits).
std::optional<int> digit(const QString& text, int low, int high);
// A message whose payload starts with a slot index digit 0..7 followed by free text.
struct Indexed {
    int index;
    QString rest;
};
std::optional<Indexed> indexed(const QString& payload);
// SEAT: slot index then seat, both 0..7.
struct SeatOf {
    int slotIndex;
    int seat;
};
std::optional<SeatOf> parseSeat(const QString& payload);
// PAKS: exactly six fields, each ended by a bar.
std::optional<QStringList> parsePaks(const QString& payload);
// INFO: "B", or "R" + timed flag + seconds (a whole number); "B" may carry the same two.
struct Info {
    bool rochester = false;
    bool timed = false;
    int seconds = 0;
};
std::optional<Info> parseInfo(const QString& payload);
// RPCK from the server: seat digit, pick index, optional trailing "!".
struct RochesterPick {
    int seat;
    int index;
    bool automatic;
};
std::optional<RochesterPick> parseRpck(const QString& payload);
// A whole decimal number of at most 32 bits, with an optional minus sign.
std::optional<std::int32_t> parseInt32(const QString& text);
// CODE from the server: slot index then signed code.
struct CodeOf {
    int slotIndex;
    std::int32_t code;
};
std::optional<CodeOf> parseCode(const QString& payload);
// BACK: the name, then "|" and the seat key when the player has one. A name never holds a
// bar, so the last bar starts the key.
struct BackOf {
    QString name;
    QString key;  // empty: none given
};
BackOf parseBack(const QString& payload);
// A seat key as SKEY carries it: exactly 32 lowercase hex digits.
bool isSeatKey(const QString& text);
// A pack text: the entries without their bars ("" is the empty pack). Text after the last
// bar, which a well-formed pack never has, is ignored.
QStringList packEntries(const QString& pack);
QString packText(const QStringList& entries);

} // namespace Wire
