/*
 * Converts window positions and sizes between device-independent pixels and the twips stored as
 * text in the settings section "Forms". Restoring applies each half of a stored pair on its own,
 * so a half that is missing leaves its coordinate or dimension as it was.
 */
#include "shell/WindowPlacement.h"

#include "shell/Placement.h"
#include "shell/Settings.h"
#include "shell/Twips.h"

#include <QWidget>

namespace WindowPlacement {

namespace {
const QString kForms = QStringLiteral("Forms");
}

void restorePosition(QWidget& window, const Settings& settings, const QString& key)
{
    const Placement p = Placement::parse(settings.read(kForms, key));
    if (p.first)
        window.move(window.x(), Twips::px(*p.first));
    if (p.second)
        window.move(Twips::px(*p.second), window.y());
}

void restoreSize(QWidget& window, const Settings& settings, const QString& key)
{
    const Placement p = Placement::parse(settings.read(kForms, key));
    if (p.first)
        window.resize(Twips::px(*p.first), window.height());
    if (p.second)
        window.resize(window.width(), Twips::px(*p.second));
}

void savePosition(const QWidget& window, Settings& settings, const QString& key)
{
    // Top goes before left because restorePosition takes the first part as y; 100 pixels are
    // written as 1500 twips.
    settings.write(kForms, key, Placement::format(Twips::fromPx(window.y()), Twips::fromPx(window.x())));
}

void saveSize(const QWidget& window, Settings& settings, const QString& key)
{
    settings.write(kForms, key, Placement::format(Twips::fromPx(window.width()), Twips::fromPx(window.height())));
}

} // namespace WindowPlacement
