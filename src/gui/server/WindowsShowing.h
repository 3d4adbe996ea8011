#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

// Whether a window of the program, known by its name (frmDeckBuild ...), is on screen. The
// close rules need to know about windows whose classes live in other parts of the program.
inline bool isWindowShowing(const QString& objectName)
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w->objectName() == objectName && w->isVisible())
            return true;
    }
    return false;
}

inline bool isDeckBuilderShowing() { return isWindowShowing(QStringLiteral("frmDeckBuild")); }
