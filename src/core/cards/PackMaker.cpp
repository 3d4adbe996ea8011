#include "core/cards/PackMaker.h"

#include "core/cards/SetData.h"
#include "core/cards/SheetFile.h"
#include "core/shell/Random.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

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

} // namespace

PackMaker::PackMaker(Random& random, QString folder) : random_(random), folder_(std::move(folder)) {}

namespace {

// Every entry of every group, as one automaton that finds in one pass over a text every entry
// the text contains (Aho and Corasick's): the check below needs, for each entry, which other
// entries it contains, and a pairwise substring test over a set's hundreds of cards is slow.
class EntryFinder {
public:
    explicit EntryFinder(const QList<QString>& entries)
    {
        nodes_.emplace_back();
        for (int id = 0; id < entries.size(); ++id) {
            int node = 0;
            for (const QChar c : entries.at(id)) {
                int next = child(node, c.unicode());
                if (next < 0) {
                    next = int(nodes_.size());
                    nodes_[size_t(node)].children.push_back({c.unicode(), next});
                    nodes_.emplace_back();
                }
                node = next;
            }
            nodes_[size_t(node)].entry = id;
        }
        link();
    }

    // Calls found(id) once for every entry that occurs in the text; seen is the caller's
    // marker, one slot per entry, set to mark when an entry has been reported for this text.
    template <class Found>
    void scan(const QString& text, std::vector<int>& seen, int mark, Found found) const
    {
        int node = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            while (node != 0 && child(node, u) < 0)
                node = nodes_[size_t(node)].fail;
            node = std::max(child(node, u), 0);
            // The entries ending here are the node's own and those down its chain of shorter
            // matches; a marked one had its whole chain reported already.
            for (int n = nodes_[size_t(node)].entry >= 0 ? node : nodes_[size_t(node)].shorter; n > 0;
                 n = nodes_[size_t(n)].shorter) {
                const int id = nodes_[size_t(n)].entry;
                if (seen[size_t(id)] == mark)
                    break;
                seen[size_t(id)] = mark;
                found(id);
            }
        }
    }

private:
    struct Node {
        std::vector<std::pair<char16_t, int>> children;
        int fail = 0;     // the longest proper suffix of this node's text that is a node
        int shorter = -1; // the nearest node down the fail chain where an entry ends
        int entry = -1;   // the entry that ends here
    };

    int child(int node, char16_t c) const
    {
        for (const auto& [letter, next] : nodes_[size_t(node)].children) {
            if (letter == c)
                return next;
        }
        return -1;
    }

    void link()
    {
        std::vector<int> queue;
        for (const auto& edge : nodes_[0].children)
            queue.push_back(edge.second);
        for (size_t head = 0; head < queue.size(); ++head) {
            const int node = queue[head];
            const Node& here = nodes_[size_t(node)];
            const Node& fallback = nodes_[size_t(here.fail)];
            nodes_[size_t(node)].shorter = fallback.entry >= 0 ? here.fail : fallback.shorter;
            for (const auto& [letter, next] : nodes_[size_t(node)].children) {
                int f = nodes_[size_t(node)].fail;
                while (f != 0 && child(f, letter) < 0)
                    f = nodes_[size_t(f)].fail;
                nodes_[size_t(next)].fail = std::max(child(f, letter), 0);
                queue.push_back(next);
            }
        }
    }

    std::vector<Node> nodes_;
};

} // namespace

// An entry is kept out of a pack only by an entry already in it that contains it (itself
// included). A group is safe when either
// - it has at least as many "free" entries as it gives cards, free being in no other group
//   and inside no other entry, so that only itself keeps it out; or
// - even if every card already in the pack kept out as many of its entries as any one entry
//   can, one would be left for its last card.
int PackMaker::firstShortGroup(const QList<Draw>& draws)
{
    const qsizetype groupCount = draws.size();
    QHash<QString, int> idOf;
    QList<QString> entries;
    std::vector<std::vector<bool>> inGroup;  // per entry, per group
    std::vector<qsizetype> groupSize(size_t(groupCount), 0);
    for (qsizetype g = 0; g < groupCount; ++g) {
        for (const QString& e : *draws[g].entries) {
            if (e.isEmpty())
                continue;
            auto found = idOf.constFind(e);
            if (found == idOf.cend()) {
                found = idOf.insert(e, int(entries.size()));
                entries.append(e);
                inGroup.emplace_back(size_t(groupCount), false);
            }
            if (!inGroup[size_t(*found)][size_t(g)]) {
                inGroup[size_t(*found)][size_t(g)] = true;
                ++groupSize[size_t(g)];
            }
        }
    }

    // For every entry f: which other entries it contains, and how many of each group's.
    const EntryFinder finder(entries);
    std::vector<bool> inside(size_t(entries.size()), false);
    std::vector<qsizetype> mostKeptOut(size_t(groupCount), 1);
    std::vector<int> seen(size_t(entries.size()), -1);
    std::vector<qsizetype> keptOut(static_cast<size_t>(groupCount));
    for (int f = 0; f < entries.size(); ++f) {
        std::fill(keptOut.begin(), keptOut.end(), 0);
        finder.scan(entries.at(f), seen, f, [&](int e) {
            if (e != f)
                inside[size_t(e)] = true;
            for (qsizetype g = 0; g < groupCount; ++g)
                keptOut[size_t(g)] += inGroup[size_t(e)][size_t(g)] ? 1 : 0;
        });
        for (qsizetype g = 0; g < groupCount; ++g)
            mostKeptOut[size_t(g)] = std::max(mostKeptOut[size_t(g)], keptOut[size_t(g)]);
    }

    int before = 0;  // the cards the groups drawn earlier put into a pack
    for (qsizetype g = 0; g < groupCount; ++g) {
        const int count = std::max(draws[g].count, 0);
        qsizetype free = 0;
        for (size_t e = 0; e < inGroup.size(); ++e) {
            if (!inGroup[e][size_t(g)] || inside[e])
                continue;
            if (std::count(inGroup[e].cbegin(), inGroup[e].cend(), true) == 1)
                ++free;
        }
        const bool safe = count == 0 || free >= count
                          || groupSize[size_t(g)] > qsizetype(before + count - 1) * mostKeptOut[size_t(g)];
        if (!safe)
            return int(g);
        before += count;
    }
    return -1;
}

PackMaker::FileStamp PackMaker::stampOf(const QString& setName) const
{
    FileStamp stamp;
    for (int k = 0; k < 2; ++k) {
        const QFileInfo info(SetData::filePath(setName, k == 0 ? SetData::kDataExtension : SetData::kSheetExtension, folder_));
        if (info.exists()) {
            stamp.sizes[k] = info.size();
            stamp.times[k] = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
        }
    }
    return stamp;
}

bool PackMaker::isCurrent(const QString& setName) const
{
    const auto kept = loaded_.constFind(setName);
    return kept != loaded_.cend() && kept->stamp == stampOf(setName);
}

std::optional<QString> PackMaker::load(const QString& setName)
{
    // A set checked before whose files have not changed since is good as it stands: the check
    // runs once per set, not at every start.
    const FileStamp stamp = stampOf(setName);
    if (const auto kept = loaded_.constFind(setName); kept != loaded_.cend() && kept->stamp == stamp)
        return std::nullopt;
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

    LoadedSet set{*pools, SheetFile::load(setName, folder_), stamp};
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
        return drawRandom(found->pools, true);
    const std::optional<SetPools> pools = SetData::loadPools(setName, folder_);
    if (!pools)
        return std::nullopt;
    return drawRandom(*pools, false);
}

std::optional<QString> PackMaker::drawRandom(const SetPools& pools, bool proven)
{
    if (!packSizeUsable(packSize(pools.rareCount, pools.uncommonCount, pools.commonCount)))
        return std::nullopt;
    const std::array<std::pair<const QStringList*, int>, 3> draws = {{
        {&pools.rares, pools.rareCount},
        {&pools.uncommons, pools.uncommonCount},
        {&pools.commons, pools.commonCount},
    }};
    // A loaded set has passed the check that every pack can be completed, which needs as many
    // different cards as a pack draws: its pools are not counted again for every pack.
    for (const auto& [pool, count] : draws) {
        if (!proven && !poolUsable(*pool, count))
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
