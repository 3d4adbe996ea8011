/*
 * Translates between the Command enum and the four letters that open a message on the wire. One
 * table serves both directions, so a command is written and recognised by the same spelling.
 * Message::split passes the first four characters of a received text to commandOf(), and the
 * builders in Wire get their opening letters from lettersOf(). Both functions scan the table from
 * the top and keep no state between calls.
 */
#include "core/protocol/Message.h"

#include <array>
#include <utility>

namespace {
using Entry = std::pair<Command, QLatin1String>;
// Each command but Unknown has a row. The compiler does not check this: a new enumerator without
// one would build, yet be sent with no letters and be read back as Unknown.
constexpr std::array kCommands{
    Entry{Command::Addr, QLatin1String("ADDR")}, Entry{Command::Back, QLatin1String("BACK")},
    Entry{Command::Boos, QLatin1String("BOOS")},
    Entry{Command::Bpck, QLatin1String("BPCK")}, Entry{Command::Bsel, QLatin1String("BSEL")},
    Entry{Command::Bsta, QLatin1String("BSTA")}, Entry{Command::Btak, QLatin1String("BTAK")},
    Entry{Command::Btim, QLatin1String("BTIM")}, Entry{Command::Caps, QLatin1String("CAPS")},
    Entry{Command::Card, QLatin1String("CARD")}, Entry{Command::Clos, QLatin1String("CLOS")},
    Entry{Command::Code, QLatin1String("CODE")}, Entry{Command::Drop, QLatin1String("DROP")},
    Entry{Command::Helo, QLatin1String("HELO")}, Entry{Command::Info, QLatin1String("INFO")},
    Entry{Command::Mesg, QLatin1String("MESG")}, Entry{Command::Name, QLatin1String("NAME")},
    Entry{Command::Over, QLatin1String("OVER")}, Entry{Command::Paks, QLatin1String("PAKS")},
    Entry{Command::Pick, QLatin1String("PICK")},
    Entry{Command::Ping, QLatin1String("PING")}, Entry{Command::Pong, QLatin1String("PONG")},
    Entry{Command::Rand, QLatin1String("RAND")}, Entry{Command::Revw, QLatin1String("REVW")},
    Entry{Command::Roun, QLatin1String("ROUN")}, Entry{Command::Rpau, QLatin1String("RPAU")},
    Entry{Command::Rpck, QLatin1String("RPCK")}, Entry{Command::Rpok, QLatin1String("RPOK")},
    Entry{Command::Rrok, QLatin1String("RROK")}, Entry{Command::Rsta, QLatin1String("RSTA")},
    Entry{Command::Seat, QLatin1String("SEAT")}, Entry{Command::Skey, QLatin1String("SKEY")},
    Entry{Command::Snow, QLatin1String("SNOW")},
    Entry{Command::Stat, QLatin1String("STAT")}, Entry{Command::Test, QLatin1String("TEST")},
    Entry{Command::Turn, QLatin1String("TURN")}, Entry{Command::Vers, QLatin1String("VERS")},
};
} // namespace

QLatin1String lettersOf(Command command)
{
    for (const auto& [c, letters] : kCommands) {
        if (c == command)
            return letters;
    }
    // Reached for Unknown, which has no row.
    return QLatin1String("");
}

Command commandOf(QStringView letters)
{
    // Message::split hands over fewer than four letters when the text is short, so an empty
    // message ends here as Unknown.
    if (letters.size() != 4)
        return Command::Unknown;
    for (const auto& [c, l] : kCommands) {
        if (letters == l)
            return c;
    }
    // The comparison is case-sensitive: "PING" is found, "ping" is Unknown.
    return Command::Unknown;
}
