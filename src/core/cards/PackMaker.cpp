#include "core/cards/PackMaker.h"

#include "core/cards/SetData.h"
#include "core/cards/SheetFile.h"
#include "core/shell/Random.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Cumulative step weights out of 4000: step k+1 covers draws up to kCumulative[k].
constexpr std::array<int, 21> kCumulative = {2050, 2370, 2435, 2535, 2600, 2610, 2665, 2765, 2820, 2850, 3210,
                                             3370, 3470, 3510, 3540, 3565, 3585, 3610, 3650, 3750, 4000};

constexpr QChar kBar = QLatin1Char('|');

// The test that keeps a card out of a pack twice: a plain substring test over the whole pack
// text, so an entry that begins another already in the pack is kept out too. A blank entry
// is no card and never goes in.
bool occursIn(const QString& pack, const QString& entry)
{
    return entry.isEmpty() || pack.contains(entry);
}

// Without this check a pool or sheet whose every entry is already in the pack would be
// drawn from forever.
bool anyFits(const QStringList& entries, const QString& pack)
{
    for (const QString& e : entries) {
        if (!occursIn(pack, e))
            return true;
    }
    return false;
}

// The entries of a pack text: every entry ends with a bar, and none holds one.
QStringList entriesOf(const QString& pack)
{
    QStringList entries = pack.split(kBar);
    entries.removeLast();
    return entries;
}

bool poolUsable(const QStringList& pool, int count)
{
    QSet<QString> distinct;
    for (const QString& e : pool) {
        if (e.contains(kBar) || e.contains(QLatin1Char('~')))
            return false;
        if (!e.isEmpty())
            distinct.insert(e);
    }
    return count <= 0 || distinct.size() >= count;
}

// An empty pack can never be passed on, and the client shows at most sixteen entries: either
// would leave a seat unable to pass and stall the whole table.
bool packSizeUsable(int cards) { return cards >= 1 && cards <= SetData::kMaxPackSize; }

// The cards a pack gets from counts as a file gives them: a negative count gives none.
int packSize(int a, int b, int c) { return std::max(a, 0) + std::max(b, 0) + std::max(c, 0); }

// The groups a pack is drawn from, in draw order, with how many cards each gives.
struct Draw {
    const QStringList* entries;
    int count;
};

// Whether every pack drawn this way can be completed, whatever the draws: returns the first
// group that might run out of entries that fit, or -1 when none can. An entry is kept out of
// a pack only by an entry already in it that contains it (itself included). A group is safe
// when either
// - it has at least as many "free" entries as it gives cards, free being in no other group
//   and inside no other entry, so that only itself keeps it out; or
// - even if every card already in the pack kept out as many of its entries as any one entry
//   can, one would be left for its last card.
int firstShortGroup(const QList<Draw>& draws)
{
    QList<QSet<QString>> groups(draws.size());
    QSet<QString> all;
    for (int g = 0; g < draws.size(); ++g) {
        for (const QString& e : *draws[g].entries) {
            if (!e.isEmpty()) {
                groups[g].insert(e);
                all.insert(e);
            }
        }
    }
    int before = 0;  // the cards the groups drawn earlier put into a pack
    for (int g = 0; g < draws.size(); ++g) {
        const int count = std::max(draws[g].count, 0);
        int free = 0;
        for (const QString& e : std::as_const(groups[g])) {
            bool elsewhere = false;
            for (int other = 0; other < draws.size() && !elsewhere; ++other)
                elsewhere = other != g && groups[other].contains(e);
            const bool inside = std::any_of(all.cbegin(), all.cend(),
                                            [&](const QString& f) { return f != e && f.contains(e); });
            if (!elsewhere && !inside)
                ++free;
        }
        int mostKeptOut = 1;
        for (const QString& f : std::as_const(all)) {
            const auto keptOut = std::count_if(groups[g].cbegin(), groups[g].cend(),
                                               [&](const QString& e) { return f.contains(e); });
            mostKeptOut = std::max(mostKeptOut, int(keptOut));
        }
        const bool safe = count == 0 || free >= count
                          || qsizetype(groups[g].size()) > qsizetype(before + count - 1) * mostKeptOut;
        if (!safe)
            return g;
        before += count;
    }
    return -1;
}

} // namespace

PackMaker::PackMaker(Random& random, QString folder) : random_(random), folder_(std::move(folder)) {}

std::optional<QString> PackMaker::load(const QString& setName)
{
    loaded_.remove(setName);
    const QString fileName = SetData::fileStem(setName) + SetData::kDataExtension;
    QString problem;
    const std::optional<SetPools> pools = SetData::loadPools(setName, folder_, &problem);
    if (!pools)
        return fileName + QLatin1Char(' ') + problem;
    const int size = packSize(pools->rareCount, pools->uncommonCount, pools->commonCount);
    if (!packSizeUsable(size))
        return fileName + QLatin1Char(' ') + kPackSize.arg(size).arg(SetData::kMaxPackSize);
    const QList<Draw> draws = {{&pools->rares, pools->rareCount},
                               {&pools->uncommons, pools->uncommonCount},
                               {&pools->commons, pools->commonCount}};
    static const char* const kRarities[] = {"rare", "uncommon", "common"};
    if (const int g = firstShortGroup(draws); g >= 0)
        return fileName + QLatin1Char(' ') + kPoolTooSmall.arg(QLatin1String(kRarities[g]));

    LoadedSet set{*pools, SheetFile::load(setName, folder_)};
    if (set.sheet) {
        const SheetFile& sheet = *set.sheet;
        const QList<Draw> walks = {{&sheet.sheets[2], sheet.counts[2]},
                                   {&sheet.sheets[1], sheet.counts[1]},
                                   {&sheet.sheets[0], sheet.counts[0]}};
        // A sheet walk that could get stuck is no sheet to cut packs from: such packs fall back.
        if (!packSizeUsable(packSize(sheet.counts[0], sheet.counts[1], sheet.counts[2])) || firstShortGroup(walks) >= 0)
            set.sheet.reset();
    }
    loaded_.insert(setName, std::move(set));
    return std::nullopt;
}

std::optional<QString> PackMaker::MakePack(const QString& setName)
{
    if (const auto found = loaded_.constFind(setName); found != loaded_.cend())
        return drawRandom(found->pools);
    const std::optional<SetPools> pools = SetData::loadPools(setName, folder_);
    if (!pools)
        return std::nullopt;
    return drawRandom(*pools);
}

std::optional<QString> PackMaker::drawRandom(const SetPools& pools)
{
    if (!packSizeUsable(packSize(pools.rareCount, pools.uncommonCount, pools.commonCount)))
        return std::nullopt;
    const std::array<std::pair<const QStringList*, int>, 3> draws = {{
        {&pools.rares, pools.rareCount},
        {&pools.uncommons, pools.uncommonCount},
        {&pools.commons, pools.commonCount},
    }};
    for (const auto& [pool, count] : draws) {
        if (!poolUsable(*pool, count))
            return std::nullopt;
    }

    QString pack;
    for (const auto& [pool, count] : draws) {
        for (int i = 0; i < count; ++i) {
            if (!anyFits(*pool, pack))
                return std::nullopt;
            QString entry;
            do {
                entry = pool->at(random_.below(int(pool->size())));
            } while (occursIn(pack, entry));
            pack += entry + kBar;
        }
    }
    return pack;
}

PackMaker::RealPackText PackMaker::MakeRealPack(const QString& setName)
{
    std::optional<QString> pack;
    if (const auto found = loaded_.constFind(setName); found != loaded_.cend()) {
        if (found->sheet)
            pack = cutFromSheet(*found->sheet);
    } else if (const std::optional<SheetFile> sheet = SheetFile::load(setName, folder_)) {
        pack = cutFromSheet(*sheet);
    }
    if (pack)
        return {pack, false};
    return {MakePack(setName), true};
}

std::optional<QStringList> PackMaker::randomPack(const QString& set)
{
    const std::optional<QString> text = MakePack(set);
    if (!text)
        return std::nullopt;
    return entriesOf(*text);
}

RealPack PackMaker::realPack(const QString& set)
{
    const RealPackText made = MakeRealPack(set);
    if (!made.pack)
        return {std::nullopt, made.fellBack};
    return {entriesOf(*made.pack), made.fellBack};
}

bool PackMaker::bringsSnow(const QString& set) const { return SetData::bringsSnow(set); }

std::optional<QString> PackMaker::cutFromSheet(const SheetFile& sheet)
{
    if (!packSizeUsable(packSize(sheet.counts[0], sheet.counts[1], sheet.counts[2])))
        return std::nullopt;
    QString pack;
    for (int k = SheetFile::kSheets - 1; k >= 0; --k) {
        const QStringList& lines = sheet.sheets[k];
        const int size = int(lines.size());
        int position = random_.below(size) + 1;
        for (int i = 0; i < sheet.counts[k]; ++i) {
            if (!anyFits(lines, pack))
                return std::nullopt;
            // The first card is a step past the starting position, not the card there.
            position = NextSheetPosition(position, size, random_);
            QString entry = lines.at(position - 1);
            while (occursIn(pack, entry)) {
                position = NextSheetPosition(position, size, random_);
                entry = lines.at(position - 1);
            }
            pack += entry + kBar;
        }
    }
    return pack;
}

int PackMaker::NextSheetPosition(int p, int s, Random& random)
{
    const int r = random.below(4000) + 1;
    if (r == 1)
        return 1;
    int step = 1;
    while (kCumulative[step - 1] < r)
        ++step;
    int q = p + step;
    // Once is enough on a sheet of 21 lines or more; the loop only guards a shorter one.
    while (s > 0 && q > s)
        q -= s;
    return q;
}
