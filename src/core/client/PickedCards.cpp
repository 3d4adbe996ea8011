/*
 * Files each picked entry under its colour group and keeps two line lists in step with the groups.
 * groups_ is the record; the sorted list is derived from it and the shown_ flags, while the
 * pick-order list takes each new card at its top. AddPickedCard changes the sorted list by a
 * single line where it can; chooseGroup, clear and a group's first card rebuild it. A changed flag
 * shows in the list only after RebuildPickedList.
 */
#include "core/client/PickedCards.h"

#include "core/protocol/Wire.h"

PickedCards::PickedCards(QObject* parent) : QObject(parent)
{
    // Before the first pick the sorted list holds one blank line.
    sorted_.append(CardLinesModel::Line::blank());
}

int PickedCards::groupOf(QChar colourLetter)
{
    // A letter outside the colour table is filed with the black cards.
    const int group = ColourGroups::of(colourLetter);
    return group < 0 ? ColourGroups::kBlack : group;
}

bool PickedCards::isCardLine(const QString& line)
{
    return !ColourGroups::isHeader(line) && line != CardLinesModel::kBlank;
}

QString PickedCards::pickedGroup(int group) const
{
    if (!ColourGroups::isGroup(group))
        return QString();
    QString members;
    for (const QString& name : groups_[group])
        members += name + Wire::kBar;
    return members;
}

QStringList PickedCards::pickedGroups() const
{
    QStringList all;
    for (int g = 0; g < ColourGroups::kCount; ++g)
        all.append(pickedGroup(g));
    return all;
}

std::array<int, ColourGroups::kCount> PickedCards::groupCounts() const
{
    std::array<int, ColourGroups::kCount> counts{};
    for (int g = 0; g < ColourGroups::kCount; ++g)
        counts[g] = int(groups_[g].size());
    return counts;
}

bool PickedCards::hasPicks(int group) const { return ColourGroups::isGroup(group) && !groups_[group].isEmpty(); }

bool PickedCards::isShown(int group) const { return ColourGroups::isGroup(group) && shown_[group]; }

void PickedCards::setShown(int group, bool shown)
{
    if (shown_[group] == shown)
        return;
    shown_[group] = shown;
    emit shownChanged(group, shown);
}

// The row of the blank line that closes a shown group's block.
int PickedCards::blockEnd(int group) const
{
    // Each shown block takes its cards plus a header and a blank line. Two cards in the first
    // group make 4 rows, 0 to 3, so the result is 3, and a card inserted there pushes the blank
    // line down. The count must be taken before the new card joins groups_.
    int row = 0;
    for (int g = 0; g <= group; ++g) {
        if (shown_[g] && hasPicks(g))
            row += int(groups_[g].size()) + 2;
    }
    return row - 1;
}

void PickedCards::AddPickedCard(const QString& entry)
{
    const int group = groupOf(entry.isEmpty() ? QChar() : entry.at(0));
    const QString name = entry.mid(1);

    pickOrder_.insert(0, CardLinesModel::Line::card(name));

    if (hasPicks(group)) {
        // The end of the group's block: just before the blank line that closes it.
        if (shown_[group])
            sorted_.insert(blockEnd(group), CardLinesModel::Line::card(name));
        groups_[group].append(name);
    } else {
        // A group's first card needs a header and a blank line too, so the whole list is rebuilt.
        // The card must be filed and the group shown before that, or the block is left out.
        groups_[group].append(name);
        setShown(group, true);
        RebuildPickedList();
    }
    emit cardDrafted(entry);
}

void PickedCards::clear()
{
    for (int g = 0; g < ColourGroups::kCount; ++g) {
        groups_[g].clear();
        setShown(g, false);
    }
    pickOrder_.reset({});
    RebuildPickedList();
    emit cleared();
}

void PickedCards::RebuildPickedList()
{
    QList<CardLinesModel::Line> lines;
    for (int g = 0; g < ColourGroups::kCount; ++g) {
        if (!hasPicks(g) || !shown_[g])
            continue;
        lines.append(CardLinesModel::Line::header(g));
        for (const QString& name : groups_[g])
            lines.append(CardLinesModel::Line::card(name));
        lines.append(CardLinesModel::Line::blank());
    }
    sorted_.reset(lines);
}

bool PickedCards::chooseGroup(int group, bool alone)
{
    if (!hasPicks(group))
        return false;
    if (alone) {
        // Hiding the chosen group as well makes the toggle below show it, whatever its flag was.
        for (int g = 0; g < ColourGroups::kCount; ++g)
            setShown(g, false);
    }
    setShown(group, !shown_[group]);
    RebuildPickedList();
    return true;
}
