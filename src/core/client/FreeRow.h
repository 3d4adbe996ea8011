#pragma once

#include <QString>

// What a row with nothing in it shows: a name row of a slot nobody holds, a history line not
// written yet. One space, so the row keeps its height.
namespace FreeRow {
inline const QString kText = QStringLiteral(" ");
} // namespace FreeRow
