#pragma once

#include <QLabel>
#include <QLatin1String>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <type_traits>
#include <utility>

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

// A new child control of the window tables: its objectName and its place, in twips. Any
// further arguments go to the control's constructor, before the parent.
template <class W, class... Args>
W* place(QWidget* parent, const QString& name, double left, double top, double width, double height, Args&&... args)
{
    auto* widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(name);
    widget->setGeometry(rect(left, top, width, height));
    // Names and set texts come from peers and files: a label shows them as typed, never as markup.
    if constexpr (std::is_base_of_v<QLabel, W>)
        widget->setTextFormat(Qt::PlainText);
    return widget;
}
template <class W, class... Args>
W* place(QWidget* parent, const char* name, double left, double top, double width, double height, Args&&... args)
{
    return place<W>(parent, QString(QLatin1String(name)), left, top, width, height, std::forward<Args>(args)...);
}

} // namespace Twips
