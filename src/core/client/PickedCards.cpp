#include "core/client/PickedCards.h"

#include "core/client/PackDisplay.h"
#include "core/protocol/Wire.h"

#include <cmath>

namespace {
const char* const kHeaders[Limits::kGroups] = {"---BLACK---", "---BLUE---",     "---GREEN---", "---RED---",
                                                    "---WHITE---", "---ARTIFACT---", "---MULTI---", "---LAND---"};
} // namespace

PickedCards::PickedCards(QObject* parent) : QObject(parent) {}

int PickedCards::groupOf(QChar colourLetter)
{
    // A letter outside the colour table is filed with the black cards.
    const int group = PackDisplay::colourGroup(colourLetter);
    return group < 0 ? 0 : group;
}

QString PickedCards::header(int group)
{
    return group >= 0 && group < Limits::kGroups ? QLatin1String(kHeaders[group]) : QString();
}

bool PickedCards::isCardLine(const QString& line)
{
    return !line.startsWith(QLatin1String("---")) && line != blankLine();
}

QString PickedCards::pickedGroup(int group) const
{
    return group >= 0 && group < Limits::kGroups ? groups_[group] : QString();
}

QStringList PickedCards::pickedGroups() const
{
    return QStringList(groups_.begin(), groups_.end());
}

bool PickedCards::hasPicks(int group) const { return !pickedGroup(group).isEmpty(); }

bool PickedCards::isShown(int group) const { return group >= 0 && group < Limits::kGroups && shown_[group]; }

int PickedCards::pickCount(int group) const
{
    return static_cast<int>(groups_[group].count(Wire::kBar));
}

void PickedCards::setShown(int group, bool shown)
{
    if (shown_[group] == shown)
        return;
    shown_[group] = shown;
    emit shownChanged(group, shown);
}

void PickedCards::AddPickedCard(const QString& entry)
{
    const int group = groupOf(entry.isEmpty() ? QChar() : entry.at(0));
    const QString name = entry.mid(1);

    pickOrder_.prepend(name);
    emit pickOrderLineInserted(0, name);

    if (hasPicks(group)) {
        if (shown_[group]) {
            // The end of the group's block: just before the blank line that closes it. Counted
            // from the blocks themselves, so a card that happens to be called " " misleads nothing.
            int row = 0;
            for (int g = 0; g <= group; ++g) {
                if (shown_[g] && hasPicks(g))
                    row += pickCount(g) + 2;
            }
            row -= 1;
            sorted_.insert(row, name);
            emit sortedLineInserted(row, name);
        }
        groups_[group] += name + Wire::kBar;
        return;
    }
    groups_[group] = name + Wire::kBar;
    setShown(group, true);
    RebuildPickedList();
}

void PickedCards::clear()
{
    for (int g = 0; g < Limits::kGroups; ++g) {
        groups_[g].clear();
        setShown(g, false);
    }
    pickOrder_.clear();
    emit pickOrderCleared();
    RebuildPickedList();
}

void PickedCards::RebuildPickedList()
{
    sorted_.clear();
    for (int g = 0; g < Limits::kGroups; ++g) {
        if (!hasPicks(g) || !shown_[g])
            continue;
        sorted_.append(header(g));
        sorted_.append(Wire::packEntries(groups_[g]));
        sorted_.append(blankLine());
    }
    emit sortedListRebuilt();
}

bool PickedCards::stripPressed(double x, double y, bool rightButton)
{
    const double bar = std::floor(x / kBarWidth);
    if (y < 0 || y > kStripClickHeight || bar < 0 || bar >= Limits::kGroups)
        return false;
    const int group = static_cast<int>(bar);
    if (!hasPicks(group))
        return false;
    if (rightButton) {
        for (int g = 0; g < Limits::kGroups; ++g)
            setShown(g, false);
    }
    setShown(group, !shown_[group]);
    RebuildPickedList();
    return true;
}
