/*
 * Splits deck building into a decision and its execution. plan works on the entries alone: it
 * ranks the colour groups by how many picks each holds, collects spells in pick order and fills
 * the gap to forty with basic lands. apply then finds each chosen entry in the deck builder's
 * sideboard listing and moves them all in one call. Land counts are indexed by colour group, and
 * apply hands that index to addLand unchanged.
 */
#include "BotDeck.h"

#include "core/protocol/ColourGroups.h"
#include "core/deck/DeckBuilder.h"
#include "core/deck/DeckFile.h"

#include <QSet>

#include <algorithm>

namespace {
constexpr int kColours = ColourGroups::kBasicLands;  // the groups with a basic land
constexpr int kArtifactGroup = ColourGroups::kArtifact;
constexpr int kLandGroup = ColourGroups::kLand;

// Filed as the picked list files it; an empty entry has no group.
int groupOf(const QString& entry) { return entry.isEmpty() ? -1 : ColourGroups::filedUnder(entry); }
} // namespace

namespace BotDeck {

Plan plan(const QStringList& picks)
{
    Plan result;
    std::array<int, kColours> count{};
    for (const QString& entry : picks) {
        const int g = groupOf(entry);
        if (g >= 0 && g < kColours)
            ++count[g];
    }
    std::array<int, kColours> order{0, 1, 2, 3, 4};
    // Stable, so a tie goes to the lower group number: counts of 4, 6, 0, 6, 2 give groups 1 and
    // 3, in that order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });
    result.colours = {order[0], order[1]};

    QSet<qsizetype> taken;
    // The limit bounds the whole list, not what one pass adds: after a first pass that found 19,
    // the second adds at most 3, and after 22 it adds none. Positions are remembered instead of
    // entries, so two copies of a card can both be chosen.
    auto takeWhile = [&](int limit, auto fits) {
        for (qsizetype i = 0; i < picks.size() && result.spells.size() < limit; ++i) {
            if (!taken.contains(i) && fits(groupOf(picks.at(i)))) {
                taken.insert(i);
                result.spells.append(picks.at(i));
            }
        }
    };
    takeWhile(kMostSpells, [&](int g) { return g == result.colours[0] || g == result.colours[1] || g == kArtifactGroup; });
    // Short of playables in two colours: the next best of the rest, lands excepted.
    takeWhile(kFewestSpells, [](int g) { return g >= 0 && g != kLandGroup; });

    int shares[2] = {0, 0};
    for (const QString& entry : result.spells) {
        const int g = groupOf(entry);
        if (g == result.colours[0])
            ++shares[0];
        else if (g == result.colours[1])
            ++shares[1];
    }
    const int lands = kDeckSize - int(result.spells.size());
    const int total = shares[0] + shares[1];
    // Rounds the first colour's share to the nearest whole land. With 23 spells, 12 and 8 of them
    // coloured, 17 lands give (17 * 12 * 2 + 20) / 40 = 10, and the other colour gets the
    // remaining 7, so the deck always reaches forty.
    const int first = total == 0 ? (lands + 1) / 2 : (lands * shares[0] * 2 + total) / (total * 2);
    result.lands[result.colours[0]] = first;
    result.lands[result.colours[1]] = lands - first;
    return result;
}

bool apply(const Plan& plan, DeckBuilder& builder)
{
    // Row numbers below refer to this one listing, so nothing is moved until every card is found;
    // a false return leaves the builder as it was.
    const QStringList lines = builder.sideboardLines();
    QSet<int> rows;
    for (const QString& entry : plan.spells) {
        // The card's own colour section, first copy not chosen yet.
        const int start = int(lines.indexOf(ColourGroups::header(groupOf(entry))));
        if (start < 0)
            return false;
        const QString name = entry.mid(1);
        int row = -1;
        for (int r = start + 1; r < lines.size() && DeckBuilder::isCardLine(lines.at(r)); ++r) {
            if (lines.at(r) == name && !rows.contains(r)) {
                row = r;
                break;
            }
        }
        if (row < 0)
            return false;
        rows.insert(row);
    }
    // A set has no order of its own, and the call below needs the lowest row first.
    QList<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.isEmpty())
        builder.moveToDeck(sorted.first(), sorted);
    for (int land = 0; land < kColours; ++land) {
        for (int i = 0; i < plan.lands[land]; ++i)
            builder.addLand(land, false);
    }
    return true;
}

QString fileName(const QString& playerName)
{
    QString name = playerName;
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return name + DeckFile::kExtension;
}

} // namespace BotDeck
