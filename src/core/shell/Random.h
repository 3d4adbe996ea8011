#pragma once

#include <cstdint>
#include <random>

// The process's one source of chance: packs, sheet walks, seating and automatic picks all
// draw from it, so a test can script every draw by overriding next().
class Random {
public:
    Random();
    virtual ~Random() = default;

    virtual double next();  // uniform in [0, 1)
    void seed(std::uint64_t value);
    void seedFromTimeOfDay();
    // A whole number in [0, n): floor(next() * n), clamped so a draw of almost 1 stays in range.
    int below(int n);

private:
    std::mt19937_64 engine_;
};
