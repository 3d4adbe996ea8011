#pragma once

#include <QString>
#include <QStringList>

#include <array>

class DeckBuilder;

// The deck a headless player builds when the draft is over: its best 22 or 23 picks in its
// two main colours (earlier picks count as better, artifacts fit any deck), topped up from its
// other picks when those two colours fall short, and basic lands to 40 split by the two
// colours' shares of the chosen cards.
namespace BotDeck {

constexpr int kDeckSize = 40;
constexpr int kMostSpells = 23;
constexpr int kFewestSpells = 22;

struct Plan {
    QStringList spells;            // pack entries (colour letter + name), best first
    std::array<int, 5> lands{};    // Swamp, Island, Forest, Mountain, Plains
    std::array<int, 2> colours{};  // the two main colour groups, most picked first
};

// picks: the player's pack entries in the order taken.
Plan plan(const QStringList& picks);

// Moves the plan's cards from the sideboard into the deck and adds its lands. False when a
// card of the plan is not in the sideboard (the deck builder was not handed these picks).
bool apply(const Plan& plan, DeckBuilder& builder);

// A file name for a player's deck: the name with anything but letters, digits, "-" and "_"
// turned into "_", and ".dec".
QString fileName(const QString& playerName);

} // namespace BotDeck
