#pragma once

#include <QSize>
#include <QString>

class QWidget;
class Settings;

// Restores and records a window's "Forms" values: position as "top left", size as
// "width height", in twips. A value that does not parse is skipped part by part. A part still
// at the pixel its restore gave it is saved as the twips it was restored from, unchanged.
namespace WindowPlacement {

// Window sizes in the store and the layouts are outer sizes in twips: the frame takes this
// much of them beyond the client area.
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 405;
// The window's outer size in twips, and the client-area pixels of an outer size.
QSize outerSizeTwips(const QWidget& window);
QSize clientSizeOf(int outerWidthTwips, int outerHeightTwips);

void restorePosition(QWidget& window, const Settings& settings, const QString& key);
// The stored outer size; the window's minimum size still holds.
void restoreSize(QWidget& window, const Settings& settings, const QString& key);
void savePosition(const QWidget& window, Settings& settings, const QString& key);
void saveSize(const QWidget& window, Settings& settings, const QString& key);

// For a window never made: writes what restoring it and saving it unmoved would have, so
// that no window is made just to keep its placement. The stored parts that parse stay, the
// others become 0 for a position and the designed outer size (the least the window may
// have, in twips) for a size.
void keepPosition(Settings& settings, const QString& key);
void keepSize(Settings& settings, const QString& key, QSize designed);

} // namespace WindowPlacement
