#include "core/cards/PackMaker.h"

#include "core/cards/SetData.h"
#include "core/cards/SheetFile.h"
#include "core/shell/Random.h"

#include <QSet>
#include <QStringList>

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

} // namespace

PackMaker::PackMaker(Random& random, QString folder) : random_(random), folder_(std::move(folder)) {}

std::optional<QString> PackMaker::MakePack(const QString& setName)
{
    const std::optional<SetPools> pools = SetData::loadPools(setName, folder_);
    if (!pools || !packSizeUsable(pools->rareCount + pools->uncommonCount + pools->commonCount))
        return std::nullopt;
    const std::array<std::pair<const QStringList*, int>, 3> draws = {{
        {&pools->rares, pools->rareCount},
        {&pools->uncommons, pools->uncommonCount},
        {&pools->commons, pools->commonCount},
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

std::optional<QString> PackMaker::MakeRealPack(const QString& setName, bool& fellBack)
{
    fellBack = false;
    const std::optional<SheetFile> sheet = SheetFile::load(setName, folder_);
    if (sheet && packSizeUsable(sheet->counts[0] + sheet->counts[1] + sheet->counts[2])) {
        QString pack;
        bool stuck = false;
        for (int k = SheetFile::kSheets - 1; k >= 0 && !stuck; --k) {
            const QStringList& lines = sheet->sheets[k];
            const int size = int(lines.size());
            int position = random_.below(size) + 1;
            for (int i = 0; i < sheet->counts[k]; ++i) {
                if (!anyFits(lines, pack)) {
                    stuck = true;
                    break;
                }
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
        if (!stuck)
            return pack;
    }
    fellBack = true;
    return MakePack(setName);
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
