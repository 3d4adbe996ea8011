#pragma once

#include <QString>

class QWidget;
class Settings;

// Restores and records a window's "Forms" position as "top left", in twips. A value that does
// not parse is skipped part by part. A part still at the pixel its restore gave it is saved as
// the twips it was restored from, unchanged.
namespace WindowPlacement {

void restorePosition(QWidget& window, const Settings& settings, const QString& key);
void savePosition(const QWidget& window, Settings& settings, const QString& key);

} // namespace WindowPlacement
