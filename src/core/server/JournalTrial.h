#pragma once

#include "core/server/DraftJournal.h"

#include <QString>

// The trial of a journal before a resume: its draft is run again on a table that hears
// nothing, from the packs the journal holds, and every pick must fit it.
namespace JournalTrial {

// Empty when every pick fits, else "<path>: pick N does not fit the draft".
QString misfit(const DraftJournal::Contents& journal, const QString& path);

} // namespace JournalTrial
