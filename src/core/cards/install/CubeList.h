#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One card of a cube list as the list writes it: how many copies, the line it stands on, and
// for a row of a cube site's CSV export what the row itself tells of the card.
struct CubeLine {
    QString name;
    int count = 1;
    int line = 0;
    bool fromCsv = false;
    QString type;
    QString colour;  // the row's colour letters ("WU"), "C" or empty
    QString cmc;
};

struct CubeListFile {
    bool csv = false;
    QList<CubeLine> cards;  // in the order of the list, maybeboard left out
};

// Reads a cube list: a plain list of card names (a count in front, "#" comments, nothing from
// "# maybeboard" on) or a cube site's CSV export, told apart by the CSV header.
class CubeList {
public:
    static constexpr int kMaxCount = 999;

    static std::optional<CubeListFile> read(const QString& path, QString* error);
    // Nothing with *error naming the file and line.
    static std::optional<CubeListFile> parse(const QByteArray& bytes, const QString& fileLabel, QString* error);

    // The rows of a CSV text with the line each begins on: quoted fields may hold commas,
    // doubled quotes and line breaks; lines end in LF or CR LF.
    struct CsvRow {
        int line = 0;
        QStringList fields;
    };
    static QList<CsvRow> csvRows(const QString& text);
};
