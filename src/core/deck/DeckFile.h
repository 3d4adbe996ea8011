#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The deck file: a "//NAME: " header with the moment of saving, then one "    1 " line per
// deck card and one "SB: 1 " line per sideboard card, each line ended by CR LF, Latin-1. Its
// security code is a weighted sum over the header and the card names; every program of a
// draft must weigh alike, so the weights never change.
namespace DeckFile {

inline const QString kHeaderPrefix = QStringLiteral("//NAME: ");
inline const QString kTitle = QStringLiteral("Quillmoor deck ");
inline const QString kDeckPrefix = QStringLiteral("    1 ");
inline const QString kSideboardPrefix = QStringLiteral("SB: 1 ");
inline const QString kExtension = QStringLiteral(".dec");

constexpr std::int16_t kStartWeight = 1;
constexpr std::int16_t kDeckWeight = 3;
constexpr std::int16_t kSideboardWeight = 2;

// The sum of the text's Latin-1 byte values (0..255 each), as a signed 16-bit value.
std::int16_t StringVal(const QString& text);

// The date in the region's short form with a four-digit year, the time in its long form
// without the time zone: "3/15/2001" and "2:35:10 PM" in the United States.
QString dateText(const QDate& date, const QLocale& locale);
QString timeText(const QTime& time, const QLocale& locale);
// "Quillmoor deck " + date + " " + time: the header line without its "//NAME: ".
QString headerText(const QDateTime& when, const QLocale& locale);

// "draft-mmddyyyy-HHmm.dec", the name the save dialog proposes.
QString defaultFileName(const QDateTime& when);

// What a deck file holds: the header text and the card names, deck then sideboard.
struct Deck {
    QString header;
    QStringList deck;
    QStringList sideboard;
};

// The weighted sum: header value × start weight, then each deck name's value × deck weight
// and each sideboard name's value × sideboard weight, every weighted value a signed 16-bit
// quantity and the sum a signed 32-bit one (both wrap rather than overflow).
std::int32_t securityCode(const Deck& deck);

// The file's bytes.
QByteArray contents(const Deck& deck);

// Writes the file whole or not at all, synced to disk: an existing file is replaced only by a
// complete one and stays as it was on failure. Returns the reason on failure, nothing on success.
std::optional<QString> write(const QString& path, const Deck& deck);

// The largest file read as a deck: a draft's deck is a few kilobytes, so anything near this is
// not one, and reading it whole would only take the memory.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

// A deck file read back; a file over kMaxFileBytes is refused unread. On failure `line` is the 1-based line at fault (0: the file itself).
struct ReadResult {
    std::optional<Deck> deck;
    int line = 0;
    QString error;
};
ReadResult parse(const QByteArray& bytes);
ReadResult read(const QString& path);

} // namespace DeckFile
