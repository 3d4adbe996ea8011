#pragma once

#include "core/deck/DeckFile.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// A saved deck in the forms other deck programs import. Identical cards are counted together,
// in the order they first appear; names are written as UTF-8, since every importer reads that.
namespace DeckFormats {

enum class Format { Arena, Mtgo, Cockatrice, Dek };

// "arena", "mtgo", "cockatrice" or "dek".
std::optional<Format> fromName(const QString& name);
QStringList names();

// The file name ending an exported deck takes: ".txt", ".cod" or ".dek".
QString fileSuffix(Format format);

// (count, name) pairs, first appearance first.
QList<QPair<int, QString>> counted(const QStringList& cards);

// A split or double-faced card's name ("Fire // Ice") as the importer spells it: "Fire/Ice"
// for MTGO and its .dek, "Fire /// Ice" for Arena; Cockatrice keeps it.
QString nameFor(const QString& card, Format format);

// Arena: "Deck", the counted lines, then a blank line, "Sideboard" and its lines.
// MTGO: the counted lines, a blank line, the sideboard's lines.
// Cockatrice: a .cod file with a main and a side zone.
// Dek: MTGO's .dek XML, one Cards element per name and zone (no catalogue ids: a deck file
// has none, and MTGO looks the names up).
QByteArray exportDeck(const DeckFile::Deck& deck, Format format);

} // namespace DeckFormats
