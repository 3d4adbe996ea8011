/*
 * Seeds a generator from the clock and scales its draws to whole numbers.
 */
#include "core/shell/Random.h"

#include <QDateTime>

Random::Random() { seedFromTimeOfDay(); }

double Random::next()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void Random::seed(std::uint64_t value) { engine_.seed(value); }

void Random::seedFromTimeOfDay()
{
    seed(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
}

int Random::below(int n)
{
    if (n <= 0)
        return 0;
    // With n = 6, a draw of 1.0 gives 6, which is then clamped to 5.
    const int r = static_cast<int>(next() * n);
    return r < 0 ? 0 : (r >= n ? n - 1 : r);
}
