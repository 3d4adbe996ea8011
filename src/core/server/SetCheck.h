#pragma once

#include <QString>
#include <QStringList>

class DraftPacks;
class PackMaker;
struct DraftSetup;

// The check at Start Draft: every pack in use has a set chosen whose files load and make
// packs, and every cube in use holds enough cards for all the packs dealt from it. Each set in
// use is read from disk here, once, into the pack maker; each cube into a fresh dealer.
namespace SetCheck {

inline const QString kNoSetChosen = QStringLiteral("Pack %1: no set chosen");
inline const QString kSetAtFault = QStringLiteral("Pack %1: %2 — %3");
inline const QString kSetNameUnusable =
    QStringLiteral("its name holds \"|\", \"~\" or a control character, which the players cannot receive");
// At the first pack a cube is used for; the packs counted are all the packs dealt from it.
inline const QString kCubeTooSmall = QStringLiteral("Pack %1: %2 has %3 cards; %4 × %5 × %6 need %7");
inline const QString kCubePackSize = QStringLiteral("Pack %1: %2 — a cube's packs hold %3 to %4 cards, not %5");

// One line per pack at fault, in pack order, such as "Pack 2: no set chosen", "Pack 3: Ice
// Age — IceAge.nd cannot be read" or "Pack 1: My Cube has 300 cards; 8 players × 3 packs × 15
// need 360"; empty when the draft can start. `players` are the players to be seated.
QStringList problems(const DraftSetup& setup, int players, PackMaker& packMaker, DraftPacks& packs);

// Whether the set's data file, in the pack maker's folder, is a cube's.
bool isCube(const QString& set, const PackMaker& packMaker);

} // namespace SetCheck
