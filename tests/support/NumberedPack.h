#pragma once

#include "core/protocol/Wire.h"

#include <QString>
#include <QStringList>

// A pack whose entries say which pack and card they are ("#<pack>.<card>"), one colour letter
// after another: every card of a draft is told apart at a glance.
inline QString numberedPack(const QString& set, int packNumber, int packSize)
{
    const QString letters = QStringLiteral("BUGRWAML");
    QStringList entries;
    for (int c = 0; c < packSize; ++c)
        entries.append(letters.at(c % letters.size()) + set + QStringLiteral(" #%1.%2").arg(packNumber).arg(c));
    return Wire::packText(entries);
}
