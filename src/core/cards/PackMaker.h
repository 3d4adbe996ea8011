#pragma once

#include "core/cards/SetData.h"
#include "core/cards/SheetFile.h"
#include "core/draft/PackSource.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>

class Random;

// Makes the packs of a draft. A set that has been loaded is made from memory, so nothing is
// read from disk while the draft runs and a file that changes or disappears meanwhile does
// not matter; a set that was never loaded is read afresh for every pack. Every draw comes from
// the Random it is given.
class PackMaker : public PackSource {
public:
    // What is wrong with a set's packs, after the data file's name.
    static inline const QString kPackSize = QStringLiteral("makes packs of %1 cards; a pack holds 1 to %2");
    static inline const QString kPoolTooSmall =
        QStringLiteral("cannot make every pack: too few different %1 cards");

    // An empty folder means the working directory, looked up at each call.
    explicit PackMaker(Random& random, QString folder = QString());
    const QString& folder() const { return folder_; }

    // Reads the set's data file and sheet file from disk, replacing what was kept of the set
    // before, and keeps them when the set can make packs. A set kept already whose two files
    // have the same size and time as when it was read is not read or checked again. Returns what is wrong with the set
    // ("IceAge.nd cannot be read"), or nothing when every pack of it can be made. A sheet
    // file that is missing or unusable is no fault: real packs of the set fall back.
    std::optional<QString> load(const QString& setName);
    bool isLoaded(const QString& setName) const { return loaded_.contains(setName); }
    // Loaded, and its files have not changed since: load() would find it good without reading.
    bool isCurrent(const QString& setName) const;

    // A random pack ("Xname|Yname|..."): the rares, then the uncommons, then the commons.
    // Nothing when the set data file cannot be opened or read or is malformed, including a
    // pool too small for what a pack draws from it.
    std::optional<QString> MakePack(const QString& setName);

    // A pack cut from the set's print sheets, sheet 3 first. When the sheet file is missing,
    // empty or unusable this is MakePack's pack and fellBack is set: the caller then switches
    // the real-packs option off (which stores "Server" "Reality" "0").
    struct RealPackText {
        std::optional<QString> pack;
        bool fellBack = false;
    };
    RealPackText MakeRealPack(const QString& setName);

    // The same packs as entry lists, for the engines.
    std::optional<QStringList> randomPack(const QString& set) override;
    RealPack realPack(const QString& set) override;
    bool bringsSnow(const QString& set) const override;

    // The groups a pack is drawn from, in draw order, with how many cards each gives.
    struct Draw {
        const QStringList* entries;
        int count;
    };
    // Whether every pack drawn this way can be completed, whatever the draws: the first group
    // that might run out of entries that fit, or -1 when none can.
    static int firstShortGroup(const QList<Draw>& draws);

    // The position after p (1..s) on a sheet of s lines: a weighted step of 1 to 21, wrapping
    // past the end, or a jump back to 1 once in 4000 draws.
    static int NextSheetPosition(int p, int s, Random& random);

private:
    // The size and modification time of the data file and the sheet file (-1: missing).
    struct FileStamp {
        std::array<qint64, 2> sizes{-1, -1};
        std::array<qint64, 2> times{-1, -1};
        bool operator==(const FileStamp&) const = default;
    };
    struct LoadedSet {
        SetPools pools;
        std::optional<SheetFile> sheet;  // nothing: real packs of this set fall back
        FileStamp stamp;
    };

    FileStamp stampOf(const QString& setName) const;
    // Proven: the pools passed the check at load, so they are not counted again.
    std::optional<QString> drawRandom(const SetPools& pools, bool proven);
    std::optional<QString> cutFromSheet(const SheetFile& sheet);

    Random& random_;
    QString folder_;
    QHash<QString, LoadedSet> loaded_;
};
