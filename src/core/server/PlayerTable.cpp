/*
 * Holds the record of each slot and signals what the window must redraw. Admitting or releasing
 * stores the name before emitting the row, then goes through setLamp; version and away marks
 * change without a signal.
 */
#include "core/server/PlayerTable.h"

#include <algorithm>

const QString PlayerTable::kFreeRow = QStringLiteral(" ");

const Player& PlayerTable::at(int index) const
{
    // Static, so the reference returned for a bad index outlives the call.
    static const Player kNobody;
    return valid(index) ? players_[index] : kNobody;
}

QStringList PlayerTable::shownNames() const
{
    QStringList rows;
    for (int i = 0; i < kSlots; ++i)
        rows.append(shownName(i));
    return rows;
}

int PlayerTable::awayNamed(const QString& name) const
{
    for (int i = 0; i < kSlots; ++i) {
        // An unset name equals no string, not even an empty one; of two matches the lower index
        // wins.
        if (players_[i].away && players_[i].name == name)
            return i;
    }
    return -1;
}

void PlayerTable::admit(int index, const QString& name)
{
    if (!valid(index))
        return;
    players_[index].name = name;
    emit nameRowChanged(index, name);
    setLamp(index, true);
}

void PlayerTable::release(int index)
{
    if (!valid(index))
        return;
    players_[index].name.reset();
    emit nameRowChanged(index, kFreeRow);
    setLamp(index, false);
}

void PlayerTable::setVersionSeen(int index)
{
    if (valid(index))
        players_[index].versionSeen = true;
}

void PlayerTable::setAway(int index, bool away)
{
    if (valid(index))
        players_[index].away = away;
}

void PlayerTable::setLamp(int index, bool shown)
{
    if (!valid(index))
        return;
    players_[index].lampShown = shown;
    emit lightChanged(index, shown, players_[index].lampBright);
}

void PlayerTable::toggleLamp(int index)
{
    if (!valid(index))
        return;
    Player& p = players_[index];
    // Flips even while hidden, so the next setLamp shows whichever brightness was reached.
    p.lampBright = !p.lampBright;
    emit lightChanged(index, p.lampShown, p.lampBright);
}
