#pragma once

#include "core/deck/DeckFile.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// A saved deck in the forms other deck programs import. Identical cards are counted together,
// in the order they first appear; names are written as UTF-8.
namespace DeckFormats {

enum class Format { Arena, Mtgo, Cockatrice };

// "arena", "mtgo" or "cockatrice".
std::optional<Format> fromName(const QString& name);
QStringList names();

// (count, name) pairs, first appearance first.
QList<QPair<int, QString>> counted(const QStringList& cards);

// Arena: "Deck", the counted lines, then a blank line, "Sideboard" and its lines.
// MTGO: the counted lines, a blank line, the sideboard's lines.
// Cockatrice: a .cod file with a main and a side zone.
QByteArray exportDeck(const DeckFile::Deck& deck, Format format);

} // namespace DeckFormats
