#include "core/shell/Port.h"

#include <QLocale>

#include <cmath>

namespace Port {

namespace {
Reading refused(Refusal why) { return {std::nullopt, why}; }
} // namespace

Reading toListen(const QString& text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return refused(Refusal::NotANumber);
    // The port actually listened on must be above 1000: 1000.4 would become 1000.
    const double rounded = std::nearbyint(number);
    if (!(rounded > 1000))
        return refused(Refusal::TooLow);
    if (rounded > 65535)
        return refused(Refusal::OutOfRange);
    return {static_cast<quint16>(rounded), Refusal::NotANumber};
}

Reading toConnect(const QString& text)
{
    // Plain digits, with a minus sign at most: no "+", no exponent, no thousands separator.
    const QString t = text.trimmed();
    const qsizetype start = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (t.size() == start || t.size() > 11)
        return refused(Refusal::NotANumber);
    long long number = 0;
    for (qsizetype i = start; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return refused(Refusal::NotANumber);
        number = number * 10 + (c - u'0');
    }
    if (start || number < 1 || number > 65535)
        return refused(Refusal::OutOfRange);
    return {static_cast<quint16>(number), Refusal::NotANumber};
}

} // namespace Port
