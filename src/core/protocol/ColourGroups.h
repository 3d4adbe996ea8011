#pragma once

#include "core/protocol/Limits.h"

#include <QChar>
#include <QLatin1StringView>
#include <QString>

#include <array>

// The eight colour groups a card is filed under, by the letter that starts its entry on the wire:
// black, blue, green, red, white, artifact, multi, land. The pack list's markers, the picked
// list, the deck builder's sections and the automatic pick all speak of the same groups.
namespace ColourGroups {

constexpr int kCount = Limits::kGroups;
constexpr int kBlack = 0;
constexpr int kArtifact = 5;
constexpr int kLand = 7;
// The groups with a basic land of their own: black, blue, green, red, white.
constexpr int kBasicLands = 5;

inline constexpr char kLetters[kCount + 1] = "BUGRWAML";

// The group of a colour letter, -1 for a letter outside the table (lower case included).
inline int of(QChar letter)
{
    for (int g = 0; g < kCount; ++g) {
        if (letter == QLatin1Char(kLetters[g]))
            return g;
    }
    return -1;
}

// The group of a pack entry by its first letter, -1 for an empty entry or an unknown letter.
inline int ofEntry(const QString& entry) { return entry.isEmpty() ? -1 : of(entry.at(0)); }

// Where a picked card is filed: a letter outside the table goes with the black cards.
inline int filedUnder(const QString& entry)
{
    const int group = ofEntry(entry);
    return group < 0 ? kBlack : group;
}

inline bool isGroup(int group) { return group >= 0 && group < kCount; }

// "---BLACK---" ... "---LAND---"; nothing outside the groups.
inline QString header(int group)
{
    static constexpr std::array<const char*, kCount> kHeaders{
        "---BLACK---", "---BLUE---", "---GREEN---", "---RED---",
        "---WHITE---", "---ARTIFACT---", "---MULTI---", "---LAND---",
    };
    return isGroup(group) ? QString::fromLatin1(kHeaders[group]) : QString();
}

// A line is a header when it starts like one.
inline bool isHeader(const QString& line) { return line.startsWith(QLatin1StringView("---")); }

// The basic land of each of the first five groups, in the land buttons' order:
// Swamp (black), Island (blue), Forest (green), Mountain (red), Plains (white).
inline QString basicLandName(int land)
{
    static constexpr std::array<const char*, kBasicLands> kNames{"Swamp", "Island", "Forest", "Mountain", "Plains"};
    return land >= 0 && land < kBasicLands ? QString::fromLatin1(kNames[land]) : QString();
}

inline bool isBasicLandName(const QString& name)
{
    for (int land = 0; land < kBasicLands; ++land) {
        if (name == basicLandName(land))
            return true;
    }
    return false;
}

// The five basic land names as a member list: each followed by "|".
inline QString basicLandMembers()
{
    QString members;
    for (int land = 0; land < kBasicLands; ++land)
        members += basicLandName(land) + QLatin1Char('|');
    return members;
}

} // namespace ColourGroups
