#include "core/server/SetCheck.h"

#include "core/cards/DraftPacks.h"
#include "core/cards/PackMaker.h"
#include "core/cards/SetData.h"
#include "core/draft/DraftStart.h"

#include <QHash>
#include <QList>

#include <optional>

namespace {

struct Checked {
    std::optional<QString> problem;
    std::optional<CubeCards> cube;  // the set is a cube
};

Checked check(const QString& set, PackMaker& packMaker)
{
    // The name travels in PAKS, where "|" parts the fields and "~" ends the message.
    if (!SetData::isWireSafe(set))
        return {SetCheck::kSetNameUnusable, std::nullopt};
    // A set read and checked before, whose files are unchanged, is not read again.
    if (packMaker.isCurrent(set))
        return {std::nullopt, std::nullopt};
    const std::optional<QByteArray> bytes = SetData::readFile(set, packMaker.folder());
    if (!bytes || !SetData::isCube(*bytes))
        return {packMaker.load(set), std::nullopt};
    QString problem;
    std::optional<CubeCards> cube = SetData::parseCube(*bytes, &problem);
    if (!cube)
        return {SetData::fileStem(set) + SetData::kDataExtension + QLatin1Char(' ') + problem, std::nullopt};
    return {std::nullopt, std::move(cube)};
}

QString counted(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

QStringList SetCheck::problems(const DraftSetup& setup, int players, PackMaker& packMaker, DraftPacks& packs)
{
    packs.clearCubes();
    packs.setCubePackSize(setup.cubePackSize);
    QHash<QString, Checked> checked;  // each set is read once, however many packs use it
    QHash<QString, int> cubePacks;    // the packs dealt from each cube
    for (int pack = 1; pack <= setup.packCount; ++pack) {
        const QString set = setup.packSet(pack);
        if (set.trimmed().isEmpty())
            continue;
        if (!checked.contains(set))
            checked.insert(set, check(set, packMaker));
        if (checked.value(set).cube)
            ++cubePacks[set];
    }

    QStringList problems;
    QHash<QString, bool> told;  // a cube's shortage is told once, at its first pack
    const int size = setup.cubePackSize;
    for (int pack = 1; pack <= setup.packCount; ++pack) {
        const QString set = setup.packSet(pack);
        if (set.trimmed().isEmpty()) {
            problems.append(kNoSetChosen.arg(pack));
            continue;
        }
        const Checked& c = checked[set];
        if (c.problem) {
            problems.append(kSetAtFault.arg(pack).arg(set, *c.problem));
            continue;
        }
        if (!c.cube || told.value(set))
            continue;
        told.insert(set, true);
        if (size < DraftSetup::kMinCubePackSize || size > DraftSetup::kMaxCubePackSize) {
            problems.append(kCubePackSize.arg(QString::number(pack), set, QString::number(DraftSetup::kMinCubePackSize),
                                              QString::number(DraftSetup::kMaxCubePackSize), QString::number(size)));
            continue;
        }
        const int packsOfCube = cubePacks.value(set);
        const qint64 need = qint64(players) * packsOfCube * size;
        if (c.cube->size() < need) {
            // One call fills every field, so a "%" in the cube's name stays as it is.
            problems.append(kCubeTooSmall.arg(QString::number(pack), set, QString::number(c.cube->size()),
                                              counted(players, "player", "players"),
                                              counted(packsOfCube, "pack", "packs"), QString::number(size),
                                              QString::number(need)));
            continue;
        }
        packs.addCube(set, *c.cube);
    }
    return problems;
}

bool SetCheck::isCube(const QString& set, const PackMaker& packMaker)
{
    const std::optional<QByteArray> bytes = SetData::readFile(set, packMaker.folder());
    return bytes && SetData::isCube(*bytes);
}
