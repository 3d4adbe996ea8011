#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

// Every command of the wire, both directions. Unknown stands for four letters no peer of
// ours sends; both sides ignore it. BACK, PICK and SKEY go beyond the old wire: only a
// returning client sends BACK, only it is ever sent PICK, and SKEY goes to one connection alone.
// CAPS, BSEL, BTIM and BTAK belong to the Booster pick timer: only a client that sent CAPS is
// sent BTIM or BTAK.
enum class Command {
    Unknown,
    Addr, Back, Boos, Bpck, Bsel, Bsta, Btak, Btim, Caps, Card, Clos, Code, Drop, Helo, Info, Mesg, Name, Over, Paks, Pick,
    Ping, Pong, Rand, Revw, Roun, Rpau, Rpck, Rpok, Rrok, Rsta, Seat, Skey, Snow, Stat, Test, Turn, Vers,
};

// The four letters of a command ("" for Unknown), and the command of four letters.
QLatin1String lettersOf(Command command);
Command commandOf(QStringView letters);

// A received message without its "~": the first four characters are the command, the rest
// is the payload.
struct Message {
    Command command = Command::Unknown;
    QString letters;
    QString payload;

    static Message split(const QString& text)
    {
        const QString letters = text.left(4);
        return {commandOf(letters), letters, text.mid(4)};
    }
};
