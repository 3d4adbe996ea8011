/*
 * Routes each request by set name, to the cube's dealer if one was added and otherwise to the pack
 * maker.
 */
#include "core/cards/DraftPacks.h"

#include "core/cards/PackMaker.h"

void DraftPacks::addCube(const QString& set, const CubeCards& cube)
{
    // try_emplace() keeps an existing entry, so without the erase a half-dealt cube would stay in
    // use.
    cubes_.erase(set);
    cubes_.try_emplace(set, cube, random_);
}

void DraftPacks::dealtBefore(const QString& set, const QStringList& pack)
{
    if (const auto found = cubes_.find(set); found != cubes_.end())
        found->second.takeOut(pack);
}

std::optional<QStringList> DraftPacks::randomPack(const QString& set)
{
    // An exhausted cube returns nothing; it doesn't fall through to the pack maker.
    if (const auto found = cubes_.find(set); found != cubes_.end())
        return found->second.deal(cubePackSize_);
    return maker_.randomPack(set);
}

RealPack DraftPacks::realPack(const QString& set)
{
    if (isCube(set))
        return {randomPack(set), false};
    return maker_.realPack(set);
}

bool DraftPacks::bringsSnow(const QString& set) const { return !isCube(set) && maker_.bringsSnow(set); }
