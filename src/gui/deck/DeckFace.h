#pragma once

#include <QFont>
#include <QStringList>

namespace DeckFace {

// The captions of these windows are measured for Tahoma; where it is missing, a face of
// Arial's widths keeps "Sideboard" and "Free Land!" inside their labels.
inline QFont face(QFont base)
{
    base.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    return base;
}

} // namespace DeckFace
