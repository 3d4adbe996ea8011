#include "core/server/SetCheck.h"

#include "core/cards/PackMaker.h"
#include "core/cards/SetData.h"
#include "core/draft/DraftStart.h"

#include <QHash>

#include <optional>

QStringList SetCheck::problems(const DraftSetup& setup, PackMaker& packMaker)
{
    QStringList problems;
    QHash<QString, std::optional<QString>> checked;  // each set is read once, however many packs use it
    for (int pack = 1; pack <= setup.packCount; ++pack) {
        const QString set = setup.packSet(pack);
        if (set.trimmed().isEmpty()) {
            problems.append(kNoSetChosen.arg(pack));
            continue;
        }
        if (!checked.contains(set)) {
            // The name travels in PAKS, where "|" parts the fields and "~" ends the message.
            checked.insert(set, SetData::isWireSafe(set) ? packMaker.load(set) : std::optional<QString>(kSetNameUnusable));
        }
        if (const std::optional<QString>& problem = checked.value(set))
            problems.append(kSetAtFault.arg(pack).arg(set, *problem));
    }
    return problems;
}
