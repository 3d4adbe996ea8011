#pragma once

#include "core/cards/SetData.h"

#include <QStringList>

#include <optional>

class Random;

// One cube for the length of one draft: every pack is drawn from what is left of it, so no
// copy is dealt twice. A card the cube holds twice may be dealt twice, but two copies share a
// pack only when nothing else is left to draw.
class CubeDealer {
public:
    CubeDealer(const CubeCards& cube, Random& random);

    // The copies not dealt yet.
    int left() const { return int(left_.size()); }
    // A pack of `size` entries taken out of the cube; nothing, and the cube as it was, when
    // fewer are left or size is not a pack's.
    std::optional<QStringList> deal(int size);
    // A pack this draft dealt before its host was restarted: its copies are not dealt again.
    // An entry the cube does not hold (its file changed meanwhile) takes nothing out.
    void takeOut(const QStringList& pack);

private:
    QStringList left_;  // one entry per copy
    Random& random_;
};
