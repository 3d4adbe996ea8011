/*
 * Paints a small round lamp in bright or dark green and asks for a repaint only when its state
 * really changes.
 */
#include "gui/server/ActivityLight.h"

#include <QPainter>

const QColor ActivityLight::kBright(0, 255, 0);
const QColor ActivityLight::kDark(0, 127, 0);

namespace {
const QColor kRim(0, 64, 0);
}

ActivityLight::ActivityLight(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityLight::setBright(bool bright)
{
    if (bright == bright_)
        return;
    bright_ = bright;
    update();
}

void ActivityLight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kRim);
    painter.setBrush(fillColor());
    // Half a pixel in on each side keeps the rim's line inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
