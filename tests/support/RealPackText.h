#pragma once

#include "core/cards/PackMaker.h"

// A real pack's text with whether it fell back, for tests that look at both in one expression.
inline std::optional<QString> realPackText(PackMaker& maker, const QString& set, bool& fellBack)
{
    PackMaker::RealPackText made = maker.MakeRealPack(set);
    fellBack = made.fellBack;
    return made.pack;
}
