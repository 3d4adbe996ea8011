#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A pack made for a real-packs draft: nothing when not even a random pack could be made;
// fellBack when the set had no usable sheets and this is a random pack instead.
struct RealPack {
    std::optional<QStringList> pack;
    bool fellBack = false;
};

// Where the engines draw their packs from, one call per pack, each a list of entries.
class PackSource {
public:
    virtual ~PackSource() = default;
    // Nothing when the set's data cannot make a pack.
    virtual std::optional<QStringList> randomPack(const QString& set) = 0;
    virtual RealPack realPack(const QString& set) = 0;
    // The set's packs come with an offer of snow lands.
    virtual bool bringsSnow(const QString& set) const = 0;
};
