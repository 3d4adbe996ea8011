#pragma once

#include "core/shell/Random.h"

#include <QList>

// Plays back the given draws, then falls back to a fixed-seed generator.
class ScriptedRandom : public Random {
public:
    explicit ScriptedRandom(QList<double> draws = {}) : draws_(std::move(draws)) { seed(12345); }
    double next() override
    {
        ++drawn;
        return draws_.isEmpty() ? Random::next() : draws_.takeFirst();
    }
    void script(QList<double> draws) { draws_ = std::move(draws); }
    int drawn = 0;

private:
    QList<double> draws_;
};
