#include "core/client/BoosterPicking.h"

#include "core/client/ClientLink.h"
#include "core/client/PickedCards.h"
#include "core/protocol/Wire.h"
#include "core/shell/Random.h"

BoosterPicking::BoosterPicking(ClientLink& link, PickedCards& picked, Random& random, QObject* parent)
    : QObject(parent), link_(link), picked_(picked), random_(random)
{
}

void BoosterPicking::receivePack(const QString& payload, bool invitesPick)
{
    if (!hasFocus_)
        emit flashRequested();
    // The new rows are in place before anyone hears that a pick is open.
    pack_.fill(payload);
    selectedRow_ = -1;
    emit packChanged();
    if (invitesPick) {
        setInk(Ink::Black);
        setPickEnabled(true);
    }
}

void BoosterPicking::clearPack()
{
    pack_.fill(QString());
    selectedRow_ = -1;
    emit packChanged();
    setInk(Ink::Grey);
    setPickEnabled(false);
}

void BoosterPicking::setSelectedRow(int row) { selectedRow_ = pack_.isRow(row) ? row : -1; }

void BoosterPicking::setInk(Ink ink)
{
    if (ink_ == ink)
        return;
    ink_ = ink;
    emit packInkChanged(ink);
}

void BoosterPicking::setPickEnabled(bool enabled)
{
    if (pickEnabled_ == enabled)
        return;
    pickEnabled_ = enabled;
    emit pickEnabledChanged(enabled);
}

std::optional<int> BoosterPicking::rowToPick(bool automatic)
{
    // One pick per pack: the rows left after a pick stay on show but are not for taking.
    if (!pickEnabled_)
        return std::nullopt;
    if (automatic && pack_.rowCount() > 0) {
        selectedRow_ = random_.below(pack_.rowCount());
        emit selectedRowChanged(selectedRow_);
    }
    if (!pack_.isRow(selectedRow_))
        return std::nullopt;
    return selectedRow_;
}

void BoosterPicking::removeRow(int row)
{
    if (!pack_.isRow(row))
        return;
    pack_.removeRow(row);
    selectedRow_ = -1;
    emit packRowRemoved(row);
}

void BoosterPicking::MakePick(bool automatic)
{
    const std::optional<int> row = rowToPick(automatic);
    if (!row)
        return;
    // The Booster pick: the card leaves the pack here, and the rest goes back to the server.
    const QString entry = pack_.entry(*row);
    emit cardDrafted(entry);
    link_.Send(Wire::card(entry));
    removeRow(*row);
    picked_.AddPickedCard(entry);
    setInk(Ink::Grey);
    setPickEnabled(false);
    // The neighbour gets what is left; after the last card that is the empty pack.
    link_.Send(Wire::bpck(pack_.packText()));
}
