#include "gui/base/WindowPlacement.h"

#include "core/shell/Placement.h"
#include "core/shell/Settings.h"
#include "gui/base/Twips.h"

#include <QGuiApplication>
#include <QScreen>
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

QPoint firstStartPlace(const QString& key)
{
    // 1280 x 800 is 19200 x 12000 twips. The client window (and the deck builder after it) on
    // the left, the card window beside it with the chat below that, the host's server window
    // and draft information on the right.
    struct Place {
        const char* key;
        int top;
        int left;
    };
    static const Place kPlaces[] = {
        {"Server", 0, 11700},
        {"Security", 3600, 12600},
        {"Message", 3600, 6600},
    };
    for (const Place& place : kPlaces) {
        if (key == QLatin1String(place.key))
            return QPoint(place.top, place.left);
    }
    return QPoint(0, 0);
}

void keepOnScreen(QWidget& window)
{
    const QRect frame = window.frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    if (room.contains(frame))
        return;
    // The frame's top left is kept on the screen first: the caption stays within reach.
    const int x = qMax(room.left(), qMin(frame.left(), room.right() + 1 - frame.width()));
    const int y = qMax(room.top(), qMin(frame.top(), room.bottom() + 1 - frame.height()));
    window.move(window.pos() + QPoint(x - frame.left(), y - frame.top()));
}

void restorePosition(QWidget& window, const Settings& settings, const QString& key)
{
    const Placement p = Placement::parse(settings.read(Keys::placement(key)));
    // Nothing stored at all (not a value that does not parse): the first start's arrangement.
    const SettingKey stored = Keys::placement(key);
    if (settings.read(stored.section, stored.key, QString()).isEmpty()) {
        const QPoint place = firstStartPlace(key);
        window.move(Twips::px(place.y()), Twips::px(place.x()));
        remember(window, key, p);
        keepOnScreen(window);
        return;
    }
    if (p.first)
        window.move(window.x(), Twips::px(*p.first));
    if (p.second)
        window.move(Twips::px(*p.second), window.y());
    remember(window, key, p);
    // A stored place is kept as it is, unless no screen shows any of the window.
    bool onSomeScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onSomeScreen = onSomeScreen || screen->availableGeometry().intersects(window.frameGeometry());
    if (!onSomeScreen)
        keepOnScreen(window);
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
    // A window never shown stands where a first start puts it when the store gives no place,
    // and at 0 for a part it cannot read.
    const SettingKey stored = Keys::placement(key);
    if (settings.read(stored.section, stored.key, QString()).isEmpty()) {
        const QPoint place = firstStartPlace(key);
        settings.write(stored, Placement::format(place.x(), place.y()));
        return;
    }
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
