#pragma once

#include "core/protocol/ColourGroups.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The pick a headless player makes, and the one the server makes for a seat whose player is
// away: the same choice in both, so a seat drafts on as its bot would. A card the table's own
// drafts have rated is worth what they say: the earlier it was taken, the more. A card with no
// rating falls back on rarity: the rare (a pack's first card) is worth most. On top of that,
// the colour already held most wins; ties go to the card listed first.
namespace PickChoice {

// How early a card was taken when it was seen, as the draft logs tell.
struct Rating {
    int seen = 0;             // the picks at which it was in the pack
    double takenShare = 0;    // the average share of the pack still there when it was taken
};
// A card's rating by its name (the entry without its colour letter); nothing for none.
using Ratings = std::function<std::optional<Rating>(const QString& name)>;

// Fewer sightings than this say too little: the card is chosen as if it had no rating.
inline constexpr int kMinSightings = 5;
// A first-pick card's worth, in picked cards of its colour: a rating of 1 weighs as much as
// five cards already held in the card's colour.
inline constexpr double kRatingWeight = 10;

// The colour group 0..7 of a colour letter (B U G R W A M L); -1 for any other letter.
int colourGroup(QChar letter);

// The row to take from `pack` (card entries in row order), given the entries picked so far.
// 0 for an empty pack.
int choose(const QStringList& pack, const QStringList& picked, const Ratings& ratings = {});

// The same, given the names picked per colour group as the picked list holds them (each name
// followed by "|").
int chooseByGroups(const QStringList& pack, const QStringList& pickedGroups, const Ratings& ratings = {});

// The cards held in each colour group 0..7.
using GroupCounts = std::array<int, ColourGroups::kCount>;
// The same, given how many cards are held per colour group: no text is built for it.
int chooseByCounts(const QStringList& pack, const GroupCounts& held, const Ratings& ratings = {});

} // namespace PickChoice
