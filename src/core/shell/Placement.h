#pragma once

#include <QString>

#include <optional>

// A stored window placement: two decimal numbers (twips) joined by one space, "top left" or
// "width height". Parsing stops at the first part that fails; what was read stays read.
struct Placement {
    std::optional<double> first;
    std::optional<double> second;

    static Placement parse(const QString& text);
    static QString format(double first, double second);
};
