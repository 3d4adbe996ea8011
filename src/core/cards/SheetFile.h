#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// A set's print sheets (".ord"): how many cards a pack takes from each of the three sheets,
// and the sheets' card entries in print order.
struct SheetFile {
    static constexpr int kSheets = 3;
    // One step of a sheet walk is at most 21 positions, so a shorter sheet could be overrun.
    static constexpr int kMinSheetLines = 21;

    std::array<int, kSheets> counts{};  // c1, c2, c3
    std::array<QStringList, kSheets> sheets;

    // The sheet file of the set, read afresh; nothing when it is missing, empty or unusable
    // (bad numbers, fewer lines than announced, a sheet too short or with fewer different
    // entries than a pack takes from it, an entry holding "|", "~" or a control character).
    static std::optional<SheetFile> load(const QString& setName, const QString& folder = QString());
    static std::optional<SheetFile> parse(const QByteArray& bytes);
};
