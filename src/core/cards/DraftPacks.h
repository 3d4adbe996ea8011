#pragma once

#include "core/cards/CubeDealer.h"
#include "core/draft/PackSource.h"

#include <QString>

#include <map>

class PackMaker;
class Random;

// The packs of one draft, set by set: a cube in use deals from its own dealer, which shrinks
// through every pack drawn from it, and every other set comes from the pack maker. A draft
// may mix the two pack by pack.
class DraftPacks : public PackSource {
public:
    static constexpr int kCubePackSize = 15;

    DraftPacks(PackMaker& maker, Random& random) : maker_(maker), random_(random) {}

    // Forgets the cubes of an earlier check or draft.
    void clearCubes() { cubes_.clear(); }
    // The cube's packs come from a fresh dealer holding the whole cube.
    void addCube(const QString& set, const CubeCards& cube);
    bool isCube(const QString& set) const { return cubes_.count(set) > 0; }
    void setCubePackSize(int cards) { cubePackSize_ = cards; }
    int cubePackSize() const { return cubePackSize_; }
    // A pack of the set dealt before the draft was resumed: a cube's dealer deals its cards no
    // more. Other sets' packs are drawn independently and learn nothing.
    void dealtBefore(const QString& set, const QStringList& pack);

    std::optional<QStringList> randomPack(const QString& set) override;
    // A cube has no print sheets: its packs are dealt as ever and no fallback is told, so the
    // option stays as the host set it for the sets of the other packs.
    RealPack realPack(const QString& set) override;
    bool bringsSnow(const QString& set) const override;

private:
    PackMaker& maker_;
    Random& random_;
    int cubePackSize_ = kCubePackSize;
    std::map<QString, CubeDealer> cubes_;
};
