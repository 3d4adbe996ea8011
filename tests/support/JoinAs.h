#pragma once

#include <QString>

// What a player of this version sends right after its HELO to join as `name`.
inline QString joinAs(const QString& name) { return QStringLiteral("VERS1.4~NAME") + name + QLatin1Char('~'); }
