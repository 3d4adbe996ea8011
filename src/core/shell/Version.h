#pragma once

#include <QString>

// The program's version, from the build's project version: the titles, the about box and the
// wire's VERS all say this one number.
namespace Version {
inline const QString kNumber = QStringLiteral(QUILLMOOR_VERSION);
} // namespace Version
