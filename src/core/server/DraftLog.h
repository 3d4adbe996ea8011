#pragma once

#include "core/draft/DraftRecord.h"
#include "core/shell/FileWriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The draft logs the host's program writes when a draft ends: one plain-text file per player
// in the layout draft-analysis tools read. A header with the time and the players by seat (the
// player's own line marked "--> "), then for each pack number its set, and for every pick
// "Pack 1 pick 1:" with one line per card of the pack as the player saw it, the card taken
// marked "--> ".
namespace DraftLog {

inline const QString kFolder = QStringLiteral("draftlogs");

// The log of the player at `seat`. namesBySeat: the players' names, seat 0 first;
// packSets: the set of packs 1..6.
QString text(const DraftRecord& record, int seat, const QStringList& namesBySeat, const QStringList& packSets,
             const QDateTime& when);

// The file a log goes into: the moment, the seat and the name, with every character that a
// file name could misread replaced by "_", so a player's name can never point elsewhere. A run
// above 1 follows the moment ("2026-12-18 190556-2 seat 1 Ann.txt") for a later draft that
// ended in the same second.
QString fileName(const QDateTime& when, int seat, const QString& name, int run = 1);

// The note that stands beside a draft's logs while they are published ("2026-12-18 190556 logs
// incomplete"), and stays when they could not all be: a folder never holds part of a draft's
// logs without saying so. No ".txt", so nothing that reads the logs takes it for one.
QString markerName(const QDateTime& when, int run = 1);
QString markerText(const QDateTime& when, int run = 1);

struct Written {
    QString folder;             // where the logs went (or were meant to go)
    QStringList files;          // the files written, in seat order; empty on failure
    FileWriter::Outcome outcome; // the file or folder at fault and why
    bool ok() const { return outcome.ok(); }
};

// Writes every player's log into `folder`, made when missing, as one set: every log is written
// in full before the first appears under its name, and a failure leaves either none of them or
// the note saying the set is incomplete. Bytes are Latin-1, lines end in CR LF as the deck
// files do.
Written write(const QString& folder, const DraftRecord& record, const QStringList& namesBySeat,
              const QStringList& packSets, const QDateTime& when);

} // namespace DraftLog
