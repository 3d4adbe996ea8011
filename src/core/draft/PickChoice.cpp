#include "core/draft/PickChoice.h"

#include "core/protocol/Limits.h"

#include <array>

namespace PickChoice {

namespace {

constexpr int kHeldWeight = 2;
constexpr int kRareBonus = 3;

int chooseWithCounts(const QStringList& pack, const std::array<int, Limits::kGroups>& held)
{
    int best = 0;
    int bestScore = -1;
    for (int row = 0; row < pack.size(); ++row) {
        // An entry without its colour letter has no colour to prefer.
        const QString& entry = pack.at(row);
        const int group = entry.isEmpty() ? -1 : colourGroup(entry.at(0));
        const int already = group >= 0 ? held[group] : 0;
        const int score = already * kHeldWeight + (row == 0 ? kRareBonus : 0);
        if (score > bestScore) {
            best = row;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

int colourGroup(QChar letter)
{
    static const QString kLetters = QStringLiteral("BUGRWAML");
    return int(kLetters.indexOf(letter));
}

int choose(const QStringList& pack, const QStringList& picked)
{
    std::array<int, Limits::kGroups> held{};
    for (const QString& entry : picked) {
        // A letter outside the table is filed with the black cards, as the picked list does.
        const int group = entry.isEmpty() ? -1 : colourGroup(entry.at(0));
        ++held[group < 0 ? 0 : group];
    }
    return chooseWithCounts(pack, held);
}

int chooseByGroups(const QStringList& pack, const QStringList& pickedGroups)
{
    std::array<int, Limits::kGroups> held{};
    for (int g = 0; g < Limits::kGroups && g < pickedGroups.size(); ++g)
        held[g] = int(pickedGroups.at(g).count(QLatin1Char('|')));
    return chooseWithCounts(pack, held);
}

} // namespace PickChoice
