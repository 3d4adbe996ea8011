#pragma once

#include <QPoint>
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

// The stored position; with none stored, the window's place in the first-start arrangement
// (on a 1280 x 800 screen no window covers another's controls). Either way a window that
// would stand off every screen is moved inside the screen nearest to it.
void restorePosition(QWidget& window, const Settings& settings, const QString& key);
// Moves the window, frame included, inside the available area of the screen it stands on
// most (or the nearest one) when it reaches beyond it.
void keepOnScreen(QWidget& window);
// Where a window stands on a first start, in twips (top, left): 0 0 for a window not arranged.
QPoint firstStartPlace(const QString& key);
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
