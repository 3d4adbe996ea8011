#pragma once

#include "core/shell/Titles.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// One card of a set data file, its seven strings as stored.
struct CardRecord {
    QString name;
    QString marker;  // "+" rare, "=" uncommon, "-" common, "." never in a random pack
    QString colour;  // the colour letter, first character of the card entry
    QString cost;
    QString type;
    QString text;
    QString powerToughness;

    // The card as it travels through the draft: colour letter, then name.
    QString entry() const { return colour + name; }
};

// What a pack is made from: the per-booster counts and the three pools, in file order.
struct SetPools {
    int rareCount = 0;
    int uncommonCount = 0;
    int commonCount = 0;
    QStringList rares;
    QStringList uncommons;
    QStringList commons;
};

// A cube's cards: each entry with how many copies the cube holds, in file order, and the
// pack size its packs have unless the host chooses another.
struct CubeCard {
    QString entry;
    int count = 1;
};

struct CubeCards {
    int packSize = 0;
    QList<CubeCard> cards;
    // Every copy counted: how many cards the cube can deal in all.
    int size() const;
};

// Reads the records of a set data file one by one. Reading past the end gives zero numbers
// and empty strings, as the file format expects; a string cut short gives what is there.
class SetRecordReader {
public:
    explicit SetRecordReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    qint16 readInt16();
    QString readString();
    CardRecord readRecord();
    void skip(int count) { pos_ = qMin<qsizetype>(pos_ + count, bytes_.size()); }
    // Whether a read has wanted bytes past the end of the file.
    bool ranShort() const { return ranShort_; }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
    bool ranShort_ = false;
};

// Set names, the file stems they map to, and the loader of set pools. Nothing is cached:
// every load reads the file from disk afresh.
class SetData {
public:
    // The server's fatal box when a set data file cannot be read; the program ends after it.
    static inline const QString kErrorReadingFile = QStringLiteral("Error reading file");
    static inline const QString kErrorReadingFileTitle = Titles::kError;

    // What is wrong with a set data file, as the start of a draft tells the host: each text
    // follows the file's name ("IceAge.nd cannot be read").
    static inline const QString kCannotBeRead = QStringLiteral("cannot be read");
    // After kCannotBeRead when the set was looked for in more than one folder: " (looked in A and B)".
    static QString lookedIn(const QStringList& folders);
    static inline const QString kIsEmpty = QStringLiteral("is empty");
    static inline const QString kNoEnd = QStringLiteral("is broken: its card list has no END");
    static inline const QString kUnknownMarker = QStringLiteral("is broken: a card has the rarity marker \"%1\"");
    static inline const QString kPoolTooLarge = QStringLiteral("is broken: more than %1 cards of one rarity");
    static inline const QString kUnsafeEntry =
        QStringLiteral("is broken: the card \"%1\" has a control character, \"|\" or \"~\" in its name");

    static constexpr int kMaxPoolSize = 256;
    static constexpr int kMaxPackSize = 16;
    static constexpr int kHeaderSize = 6;
    static inline const QString kEndName = QStringLiteral("END");
    static inline const QString kDataExtension = QStringLiteral(".nd");
    static inline const QString kSheetExtension = QStringLiteral(".ord");

    // "Ice Age" -> "IceAge", "Alliances" -> "Alliance": spaces removed, first 8 characters.
    static QString fileStem(const QString& setName);
    // The sets whose basic lands come snow-covered: their packs tell the players "SNOW".
    static bool bringsSnow(const QString& setName);
    // A stem names a plain file in the folder only when it is not empty and holds no path
    // separator and no "..": set names arrive from the network.
    static bool isPlainStem(const QString& stem);
    // The set's file with the extension in the folder; empty text when the name cannot stand
    // for such a file. With no folder given the set is looked for where its data file is:
    // the working directory at the time of the call, else the per-user sets folder (where
    // the installer puts a set); a set in neither is named in the working directory.
    static QString filePath(const QString& setName, const QString& extension, const QString& folder = QString());
    // The folders a set is looked for in, in order.
    static QStringList searchFolders(const QString& folder = QString());
    // The player's own sets folder: ~/.local/share/Quillmoor/sets, under XDG_DATA_HOME when set.
    static QString userSetsFolder();

    static bool isMarker(const QString& marker);
    // "Rare", "Uncommon", "Common", or nothing for "." and anything else.
    static QString rarityText(const QString& marker);

    // The whole set data file (perhaps empty), or nothing when it cannot be opened.
    static std::optional<QByteArray> readFile(const QString& setName, const QString& folder = QString());
    // The counts and pools of the set, or nothing when the file cannot be opened, is empty,
    // has a record with an unknown marker, ends without END, holds a pool over 256 cards, or
    // has a pool entry the wire cannot carry. *problem, when given, then says which.
    static std::optional<SetPools> loadPools(const QString& setName, const QString& folder = QString(),
                                             QString* problem = nullptr);
    // The same from bytes already read.
    static std::optional<SetPools> parsePools(const QByteArray& bytes, QString* problem = nullptr);

    // A cube is a set data file any set reader still reads: its first record is the cube mark,
    // every card is marked "." (a set's packs never hold one, the card window finds them all),
    // a card held twice is written twice, and the header's common count is its pack size.
    static inline const QString kCubeMark = QStringLiteral("--- cube ---");
    static inline const QString kCubeBroken =
        QStringLiteral("is broken: the cube holds a card with the rarity marker \"%1\"");
    static bool isCube(const QByteArray& bytes);
    // The cube's cards, or nothing when the file is not a cube or is broken (*problem says why).
    static std::optional<CubeCards> parseCube(const QByteArray& bytes, QString* problem = nullptr);
    static std::optional<CubeCards> loadCube(const QString& setName, const QString& folder = QString(),
                                             QString* problem = nullptr);

    // Whether a card entry can travel in a pack text and back: no "|", no "~" and no control
    // character (clients delete CR and LF on receipt, so such a card could never be passed on).
    static bool isWireSafe(const QString& entry);

    // The values of the "Sets" section in the order the installer numbered them: keys are
    // ordered with their runs of digits taken as numbers, so keys 1, 2, 10 stay in that order.
    static QStringList installedSets(const QList<QPair<QString, QString>>& section);
    // The key order used there: like the store's character order, but digits by number.
    static bool keyBefore(const QString& a, const QString& b);
};
