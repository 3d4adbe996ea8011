#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

// The window layouts are designed in twips; 15 twips are one device-independent pixel.
namespace Twips {

constexpr double kPerPixel = 15.0;

inline int px(double twips) { return qRound(twips / kPerPixel); }
inline double fromPx(int pixels) { return pixels * kPerPixel; }
inline QRect rect(double left, double top, double width, double height)
{
    return QRect(px(left), px(top), px(width), px(height));
}
inline QSize size(double width, double height) { return QSize(px(width), px(height)); }

} // namespace Twips
