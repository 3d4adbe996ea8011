#include "core/client/BoosterPicking.h"

#include "core/client/PackOnDisplay.h"
#include "core/client/PickedCards.h"
#include "core/protocol/Wire.h"

BoosterPicking::BoosterPicking(PackOnDisplay& pack, PickedCards& picked, QObject* parent)
    : QObject(parent), pack_(pack), picked_(picked)
{
}

void BoosterPicking::receivePack(const QString& payload) { pack_.show(payload, true); }

void BoosterPicking::MakePick(bool automatic)
{
    const std::optional<int> row = pack_.rowToPick(automatic);
    if (!row)
        return;
    const QString entry = pack_.entry(*row);
    pack_.removeRow(*row);
    picked_.AddPickedCard(entry);
    pack_.closePick();
    // The card and the pass leave together. The neighbour gets what is left; after the last
    // card that is the empty pack.
    emit sendRequested(Wire::card(entry) + Wire::bpck(pack_.packText()));
}
