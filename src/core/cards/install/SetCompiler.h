#pragma once

#include "core/cards/SetData.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A card set as read from its source file, checked and ready to be written.
struct SetSource {
    QString name;
    int rareCount = 1;
    int uncommonCount = 3;
    int commonCount = 11;
    QList<CardRecord> cards;  // one per distinct name, in the order of the source
    QSet<QString> mythics;    // the names of the rare-pool cards printed as mythic rares
    // Every rare stands twice in the rare pool and on the rare sheet, every mythic once, as on
    // printed sheets; off when the source asks, when the set has only one kind, or when the
    // doubled pool would not fit a set data file.
    bool doubledRares = false;

    // What the source holds that no pool gets, counted in the source's card objects: with
    // the cards in the pools they add up to all of them.
    int basicLands = 0;          // in the file for the card window, never in a pack; every art
    QMap<QString, int> otherRarities;  // "special", "bonus" and the like, by rarity: likewise
    int alternateFaces = 0;      // the back faces and second halves of cards already listed
    int duplicatePrintings = 0;  // further printings of a card already listed
    // One line per card changed to fit Latin-1 and per other matter the player should know,
    // each beginning with the source file.
    QStringList warnings;
};

// Compiles a set source file (the per-set JSON of the public card databases: data.name and
// data.cards) into a set data file and, when asked, a sheet file. Everything is checked
// before anything is written, and files are replaced whole or not at all.
class SetCompiler {
public:
    static constexpr int kMaxPackSize = 16;  // the pack positions of a client
    static constexpr quint64 kDefaultSeed = 1;

    struct BuildOptions {
        QString outFolder;  // empty: the working directory
        bool sheets = false;
        quint64 seed = kDefaultSeed;
        // Refuse text outside Latin-1 instead of writing its nearest Latin-1 form.
        bool strict = false;
    };

    struct Built {
        QStringList written;  // the paths of the files written
        QStringList warnings;
        QString summary;      // one line telling what the set came out as
    };

    // The checked set, or nothing with *error telling which file and card are at fault.
    static std::optional<SetSource> readSource(const QString& path, QString* error, bool strict = false);
    static std::optional<SetSource> parseSource(const QByteArray& json, const QString& fileLabel, QString* error,
                                                bool strict = false);
    // Only the set name of a source file, checked and mapped like a full read would.
    static std::optional<QString> readSetName(const QString& path, QString* error, bool strict = false,
                                              QStringList* warnings = nullptr);

    // A set name as written in a source, mapped to Latin-1 like the rest (a warning naming
    // the change; strict: left as it is), or nothing with *error when it cannot be a set name.
    static std::optional<QString> fittedSetName(const QString& text, const QString& fileLabel, QString* error,
                                                bool strict = false, QStringList* warnings = nullptr);
    // Why a text cannot be a set name (empty when it can): the players' programs receive it
    // in a message and open files by it.
    static QString setNameProblem(const QString& name);
    // "{2}{U}{U}" -> "2UU"; hybrid and other symbols in parentheses: "{W/U}" -> "(W/U)".
    static QString convertCost(const QString& manaCost);
    // The text with every character outside Latin-1 in its nearest Latin-1 form: an accented
    // letter keeps its base letter (and the accents Latin-1 has), a few signs have a plain
    // spelling ("\u2122" -> "(TM)"), and anything else becomes "?".
    static QString nearestLatin1(const QString& text);
    // The text as a set file holds it: the common typography plain, the rest nearest Latin-1.
    static QString plainText(const QString& text);

    // One card object of a card database as a record (its marker left empty): every field in
    // its Latin-1 form with a warning naming what changed, or in strict mode refused; nothing
    // with *error for a name no pack can carry or an unknown colour.
    static std::optional<CardRecord> cardRecord(const QJsonObject& card, const QString& fileLabel, bool strict,
                                                QStringList* warnings, QString* error);

    // The rare, uncommon or common pool ("+", "=", "-") as the set data file lists it.
    static QStringList pool(const SetSource& set, const QString& marker);
    static QByteArray dataFile(const SetSource& set);
    // Sheet 1 rares, 2 uncommons, 3 commons, each at least 21 lines, shuffled by the seed.
    static QByteArray sheetFile(const SetSource& set, quint64 seed);
    // "Ice Age (stem IceAge): rare pool 3 (1 rare twice, 1 mythic once), ...; 0 warnings".
    static QString summaryLine(const SetSource& set, const QStringList& written);

    // Writes <stem>.nd (and <stem>.ord), or nothing with *error.
    static std::optional<Built> build(const QString& sourcePath, const BuildOptions& options, QString* error);
};
