/*
 * Paints two small widgets by hand: a circle with optional fill and border, and a curved arrow
 * turning either way. Both let mouse events through to what lies beneath. The circle's setters
 * store a value and ask for a repaint, while the arrow's direction is fixed at construction.
 */
#include "gui/client/Shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

CircleShape::CircleShape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CircleShape::setFillColor(const QColor& color)
{
    fill_ = color;
    update();
}

void CircleShape::setBorderColor(const QColor& color)
{
    border_ = color;
    update();
}

void CircleShape::setFilled(bool filled)
{
    filled_ = filled;
    update();
}

void CircleShape::setBordered(bool bordered)
{
    bordered_ = bordered;
    update();
}

void CircleShape::paintEvent(QPaintEvent*)
{
    if (!filled_ && !bordered_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(bordered_ ? QPen(border_, 1) : QPen(Qt::NoPen));
    painter.setBrush(filled_ ? QBrush(fill_) : QBrush(Qt::NoBrush));
    // The outline is centred on the ellipse's edge, so half a pixel of inset keeps a one-pixel
    // border inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

ArrowImage::ArrowImage(bool clockwise, QWidget* parent) : QWidget(parent), clockwise_(clockwise)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArrowImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPen pen(Qt::black, 2);
    painter.setPen(pen);

    // Three quarters of a circle, with the head at the end the passing goes to.
    const int startDeg = 90;
    // Qt counts angles anticlockwise from three o'clock, in sixteenths of a degree. From twelve
    // o'clock the clockwise arc ends at -180, nine o'clock, and the other at 360, three o'clock.
    const int spanDeg = clockwise_ ? -270 : 270;
    painter.drawArc(box, startDeg * 16, spanDeg * 16);

    const double endRad = qDegreesToRadians(double(startDeg + spanDeg));
    const QPointF centre = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    // The sine is subtracted because y grows downwards on screen.
    const QPointF tip(centre.x() + rx * qCos(endRad), centre.y() - ry * qSin(endRad));
    // The direction of travel at the end of the arc.
    const double sign = clockwise_ ? -1.0 : 1.0;
    // Clockwise, at -180 degrees, this gives (0, -1), straight up; the other arc also ends going
    // up.
    const QPointF along(-qSin(endRad) * sign, -qCos(endRad) * sign);
    const QPointF across(along.y(), -along.x());
    // A box 40 wide gives a head 8 long; small boxes keep at least 3.
    const double size = qMax(3.0, box.width() / 5);
    QPainterPath head;
    head.moveTo(tip + along * size);
    head.lineTo(tip + across * (size / 1.5));
    head.lineTo(tip - across * (size / 1.5));
    head.closeSubpath();
    painter.setBrush(Qt::black);
    painter.drawPath(head);
}
