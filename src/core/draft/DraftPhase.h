#pragma once

#include <QChar>
#include <optional>

// The server's phase of the draft: before the start, drafting, after the last pack. Its letter
// ("N", "D", "O") is what the older windows showed; only draftState's display uses it.
enum class DraftPhase { NotStarted, Drafting, Over };

// The two kinds of draft. Their letters "B" and "R" cross the wire in "INFO" and are stored
// as "Server" "DraftType".
enum class DraftType { Booster, Rochester };

constexpr QChar phaseLetter(DraftPhase phase)
{
    return phase == DraftPhase::NotStarted ? QLatin1Char('N')
         : phase == DraftPhase::Drafting   ? QLatin1Char('D')
                                           : QLatin1Char('O');
}

constexpr QChar typeLetter(DraftType type) { return type == DraftType::Booster ? QLatin1Char('B') : QLatin1Char('R'); }

inline std::optional<DraftType> typeOfLetter(QChar letter)
{
    if (letter == QLatin1Char('B'))
        return DraftType::Booster;
    if (letter == QLatin1Char('R'))
        return DraftType::Rochester;
    return std::nullopt;
}
