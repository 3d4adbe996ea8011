#include "core/draft/PickChoice.h"

#include "core/protocol/ColourGroups.h"

#include <array>

namespace PickChoice {

namespace {

constexpr double kHeldWeight = 2;
constexpr double kRareBonus = 3;

// What the card is worth before its colour is weighed.
double worth(const QString& entry, int row, const Ratings& ratings)
{
    if (ratings) {
        if (const std::optional<Rating> r = ratings(entry.mid(1)); r && r->seen >= kMinSightings)
            return r->takenShare * kRatingWeight;
    }
    return row == 0 ? kRareBonus : 0;
}

} // namespace

int colourGroup(QChar letter) { return ColourGroups::of(letter); }

int choose(const QStringList& pack, const QStringList& picked, const Ratings& ratings)
{
    GroupCounts held{};
    for (const QString& entry : picked) {
        // A letter outside the table is filed with the black cards, as the picked list does.
        ++held[ColourGroups::filedUnder(entry)];
    }
    return chooseByCounts(pack, held, ratings);
}

int chooseByGroups(const QStringList& pack, const QStringList& pickedGroups, const Ratings& ratings)
{
    GroupCounts held{};
    for (int g = 0; g < ColourGroups::kCount && g < pickedGroups.size(); ++g)
        held[g] = int(pickedGroups.at(g).count(QLatin1Char('|')));
    return chooseByCounts(pack, held, ratings);
}

int chooseByCounts(const QStringList& pack, const GroupCounts& held, const Ratings& ratings)
{
    int best = 0;
    double bestScore = -1;
    for (int row = 0; row < pack.size(); ++row) {
        // An entry without its colour letter has no colour to prefer.
        const QString& entry = pack.at(row);
        const int group = ColourGroups::ofEntry(entry);
        const int already = group >= 0 ? held[group] : 0;
        const double score = already * kHeldWeight + worth(entry, row, ratings);
        if (score > bestScore) {
            best = row;
            bestScore = score;
        }
    }
    return best;
}

} // namespace PickChoice
