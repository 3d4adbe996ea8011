#include "core/deck/DeckBuilder.h"

DeckBuilder::DeckBuilder(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < kPacks; ++i)
        packSets_.append(QString());
    for (int i = 0; i < kGroups; ++i)
        groups_.append(QString());
}

void DeckBuilder::setPack(int index, const QString& setName)
{
    if (index < 0 || index >= kPacks)
        return;
    packSets_[index] = setName;
    emit packChanged(index, setName);
}

QString DeckBuilder::pack(int index) const
{
    return index >= 0 && index < kPacks ? packSets_.at(index) : QString();
}

void DeckBuilder::setCards(int group, const QString& names)
{
    if (group < 0 || group >= kGroups)
        return;
    groups_[group] = names;
    emit cardsChanged(group, names);
}

QString DeckBuilder::cards(int group) const
{
    return group >= 0 && group < kGroups ? groups_.at(group) : QString();
}

void DeckBuilder::enableSnow()
{
    if (snowEnabled_)
        return;
    snowEnabled_ = true;
    emit snowEnabledChanged(true);
}

void DeckBuilder::incrementSideboardCount()
{
    ++sideboardCount_;
    emit sideboardCountChanged(sideboardCount_);
}
