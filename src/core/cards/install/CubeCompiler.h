#pragma once

#include "core/cards/SetData.h"
#include "core/cards/install/SetCompiler.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A cube as read from its list, with the details of every card, ready to be written.
struct CubeSource {
    QString name;
    int packSize = 15;
    QList<CardRecord> cards;  // one per distinct name, in the order of the list
    QList<int> counts;        // the copies of each
    int missingDetails = 0;   // cards in none of the card-data files
    QStringList warnings;
};

// Builds a cube's set data file from a plain card list or a cube site's CSV export, taking
// each card's details from the published card-data files.
class CubeCompiler {
public:
    static constexpr int kDefaultPackSize = 15;

    struct Options {
        QString name;            // empty: the list file's name without its extension
        QStringList cardFiles;   // the card-data JSON files, searched in this order
        bool allowMissing = false;
        bool strict = false;
        QString outFolder;       // empty: the working directory
    };

    // "my cube.txt" -> "my cube".
    static QString defaultName(const QString& listPath);
    // The cube's name as it will be registered, or nothing with *error.
    static std::optional<QString> cubeName(const QString& listPath, const Options& options, QString* error,
                                           QStringList* warnings = nullptr);

    static std::optional<CubeSource> read(const QString& listPath, const Options& options, QString* error);
    static QByteArray dataFile(const CubeSource& cube);
    // "My Cube (stem MyCube): cube of 360 cards, 358 different; by colour B 50, ...; 2 without
    // card details; 2 warnings; wrote <path>".
    static QString summaryLine(const CubeSource& cube, const QStringList& written);

    // Writes <stem>.nd, or nothing with *error.
    static std::optional<SetCompiler::Built> build(const QString& listPath, const Options& options, QString* error);
};
