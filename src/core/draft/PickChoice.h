#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The pick a headless player makes, and the one the server makes for a seat whose player is
// away: the same choice in both, so a seat drafts on as its bot would. The rare (a pack's
// first card) is worth most; among the rest, the colour already held most wins; ties go to
// the card listed first.
namespace PickChoice {

// The colour group 0..7 of a colour letter (B U G R W A M L); -1 for any other letter.
int colourGroup(QChar letter);

// The row to take from `pack` (card entries in row order), given the entries picked so far.
// 0 for an empty pack.
int choose(const QStringList& pack, const QStringList& picked);

// The same, given the names picked per colour group as the picked list holds them (each name
// followed by "|").
int chooseByGroups(const QStringList& pack, const QStringList& pickedGroups);

} // namespace PickChoice
