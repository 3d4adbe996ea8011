#pragma once

#include "core/shell/Version.h"

#include <QString>

// The two titles every message box of the program carries: questions and notices name the
// program, input errors say "Error". The reserved-character refusal is shared by every box that
// takes text for the wire (names and chat lines).
namespace Titles {
inline const QString kProgram = QStringLiteral("Quillmoor ") + Version::kNumber;
inline const QString kError = QStringLiteral("Error");
inline const QString kTildeReserved = QStringLiteral("Character ~ reserved");
} // namespace Titles
