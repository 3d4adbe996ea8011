#pragma once

#include "core/cards/SetData.h"

#include <QByteArray>
#include <QList>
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
    };

    // The checked set, or nothing with *error telling which file and card are at fault.
    static std::optional<SetSource> readSource(const QString& path, QString* error);
    static std::optional<SetSource> parseSource(const QByteArray& json, const QString& fileLabel, QString* error);
    // Only the set name of a source file, checked like a full read would.
    static std::optional<QString> readSetName(const QString& path, QString* error);

    // Why a text cannot be a set name (empty when it can): the players' programs receive it
    // in a message and open files by it.
    static QString setNameProblem(const QString& name);
    // "{2}{U}{U}" -> "2UU"; hybrid and other symbols in parentheses: "{W/U}" -> "(W/U)".
    static QString convertCost(const QString& manaCost);

    static QByteArray dataFile(const SetSource& set);
    // Sheet 1 rares, 2 uncommons, 3 commons, each at least 21 lines, shuffled by the seed.
    static QByteArray sheetFile(const SetSource& set, quint64 seed);

    // Writes <stem>.nd (and <stem>.ord) and returns their paths, or nothing with *error.
    static std::optional<QStringList> build(const QString& sourcePath, const BuildOptions& options, QString* error);
};
