#include "core/shell/Placement.h"

#include <QLocale>

#include <cmath>

namespace {
// Far beyond any screen, yet small enough that the conversion to pixels cannot overflow.
constexpr double kLimit = 1e9;

// "inf", "nan" and "1e300" read as numbers, but no window can stand there: a hand-edited
// store must not move a window to an undefined place.
std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > kLimit)
        return std::nullopt;
    return v;
}
} // namespace

Placement Placement::parse(const QString& text)
{
    Placement p;
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return p;
    p.first = number(text.left(space));
    if (!p.first)
        return p;
    p.second = number(text.mid(space + 1));
    return p;
}

QString Placement::format(double first, double second)
{
    const QLocale c = QLocale::c();
    return c.toString(first, 'g', 15) + QLatin1Char(' ') + c.toString(second, 'g', 15);
}
