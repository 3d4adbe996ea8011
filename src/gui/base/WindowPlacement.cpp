#include "gui/base/WindowPlacement.h"

#include "core/shell/Placement.h"
#include "core/shell/Settings.h"
#include "gui/base/Twips.h"

#include <QVariant>
#include <QWidget>

namespace WindowPlacement {

namespace {

// What a restore set for one value: per part the stored twips and the pixels they became.
// Pixels are coarser than twips, so a window still standing where it was put writes the
// stored twips back; otherwise a window never opened would drift by a rounding each run.
QByteArray memoryName(const QString& key) { return "quillmoorPlacement/" + key.toLatin1(); }

// `frame` is what the stored twips hold beyond the widget's own pixels (outer sizes).
void remember(QWidget& window, const QString& key, const Placement& p, QSize frame = {})
{
    QVariantList memory;
    const int frames[2] = {frame.width(), frame.height()};
    int i = 0;
    for (const std::optional<double>& part : {p.first, p.second}) {
        memory << (part ? QVariant(*part) : QVariant()) << (part ? Twips::px(*part - frames[i]) : 0);
        ++i;
    }
    window.setProperty(memoryName(key).constData(), memory);
}

// The twips to write for one part that now stands at the given pixel.
double twipsOf(const QWidget& window, const QString& key, int part, int pixels, int frame = 0)
{
    const QVariantList memory = window.property(memoryName(key).constData()).toList();
    if (memory.size() == 4) {
        const QVariant twips = memory.at(part * 2);
        if (twips.isValid() && memory.at(part * 2 + 1).toInt() == pixels)
            return twips.toDouble();
    }
    return Twips::fromPx(pixels) + frame;
}

const QSize kFrame(kFrameWidth, kFrameHeight);
} // namespace

QSize outerSizeTwips(const QWidget& window)
{
    return QSize(qRound(Twips::fromPx(window.width())) + kFrameWidth,
                 qRound(Twips::fromPx(window.height())) + kFrameHeight);
}

QSize clientSizeOf(int outerWidthTwips, int outerHeightTwips)
{
    return Twips::size(outerWidthTwips - kFrameWidth, outerHeightTwips - kFrameHeight);
}

void restorePosition(QWidget& window, const Settings& settings, const QString& key)
{
    const Placement p = Placement::parse(settings.read(Keys::placement(key)));
    if (p.first)
        window.move(window.x(), Twips::px(*p.first));
    if (p.second)
        window.move(Twips::px(*p.second), window.y());
    remember(window, key, p);
}

void restoreSize(QWidget& window, const Settings& settings, const QString& key)
{
    const Placement p = Placement::parse(settings.read(Keys::placement(key)));
    if (p.first)
        window.resize(Twips::px(*p.first - kFrameWidth), window.height());
    if (p.second)
        window.resize(window.width(), Twips::px(*p.second - kFrameHeight));
    remember(window, key, p, kFrame);
}

void savePosition(const QWidget& window, Settings& settings, const QString& key)
{
    settings.write(Keys::placement(key),
                   Placement::format(twipsOf(window, key, 0, window.y()), twipsOf(window, key, 1, window.x())));
}

void saveSize(const QWidget& window, Settings& settings, const QString& key)
{
    settings.write(Keys::placement(key),
                   Placement::format(twipsOf(window, key, 0, window.width(), kFrameWidth),
                                     twipsOf(window, key, 1, window.height(), kFrameHeight)));
}

void keepPosition(Settings& settings, const QString& key)
{
    // A window never shown stands at 0 0 where the store gives no place.
    const Placement p = Placement::parse(settings.read(Keys::placement(key)));
    settings.write(Keys::placement(key), Placement::format(p.first.value_or(0), p.second.value_or(0)));
}

void keepSize(Settings& settings, const QString& key, QSize designed)
{
    // As restoreSize would have set it: the stored twips unless its pixels fall outside what
    // the window may measure; then the nearest size it may have.
    const Placement p = Placement::parse(settings.read(Keys::placement(key)));
    auto part = [](const std::optional<double>& stored, int designedTwips, int frame) {
        const int least = Twips::px(designedTwips - frame);
        if (!stored)
            return Twips::fromPx(least) + frame;
        const int pixels = Twips::px(*stored - frame);
        const int kept = qBound(least, pixels, QWIDGETSIZE_MAX);
        return kept == pixels ? *stored : Twips::fromPx(kept) + frame;
    };
    settings.write(Keys::placement(key), Placement::format(part(p.first, designed.width(), kFrameWidth),
                                                           part(p.second, designed.height(), kFrameHeight)));
}

} // namespace WindowPlacement
