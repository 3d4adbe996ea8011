#pragma once

#include <QString>
#include <QStringList>

class PackMaker;
struct DraftSetup;

// The check at Start Draft: every pack in use has a set chosen whose files load and make
// packs. Each set in use is read from disk here, once, into the pack maker.
namespace SetCheck {

inline const QString kNoSetChosen = QStringLiteral("Pack %1: no set chosen");
inline const QString kSetAtFault = QStringLiteral("Pack %1: %2 — %3");
inline const QString kSetNameUnusable =
    QStringLiteral("its name holds \"|\", \"~\" or a control character, which the players cannot receive");

// One line per pack at fault, such as "Pack 2: no set chosen" or "Pack 3: Ice Age — IceAge.nd
// cannot be read"; empty when the draft can start.
QStringList problems(const DraftSetup& setup, PackMaker& packMaker);

} // namespace SetCheck
