/*
 * Turns a list of cards into a cube and writes it as a set data file. build runs the steps in
 * order: read settles the name, reads the list, gathers the details and merges repeated cards,
 * then dataFile lays out the bytes, and the summary is made once they are written. The cards and
 * counts of a CubeSource run in parallel, so index i in one belongs to index i in the other. A
 * step that fails ends the work with nothing, and warnings are handed on only when the whole build
 * succeeds.
 */
#include "core/cards/install/CubeCompiler.h"

#include "core/cards/install/CardDetails.h"
#include "core/cards/install/CubeList.h"
#include "core/cards/install/FileBatch.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <array>

namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString counted(qsizetype n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// "WU", "W, U", "{W}{U}" or "C": the colours of a CSV row; words such as "Colorless" are not
// colour letters.
QJsonArray colorsOf(const QString& field)
{
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z]+"));
    QJsonArray colors;
    // "{W}{U}" splits into the tokens W and U, while "WU" is one token read letter by letter.
    // "Colorless" fails at its first O and is skipped whole. A lone C passes but adds nothing, so
    // the array stays empty.
    for (const QString& token : field.toUpper().split(separators, Qt::SkipEmptyParts)) {
        if (!std::all_of(token.cbegin(), token.cend(), [](QChar c) { return QStringLiteral("WUBRGC").contains(c); }))
            continue;
        for (const QChar c : token) {
            if (c != QLatin1Char('C') && !colors.contains(QString(c)))
                colors.append(QString(c));
        }
    }
    return colors;
}

// A card object in the shape of the card data, made of what a CSV row says of the card.
QJsonObject rowCard(const CubeLine& line)
{
    QJsonObject card{{QStringLiteral("name"), line.name}, {QStringLiteral("type"), line.type},
                     {QStringLiteral("colors"), colorsOf(line.colour)}};
    if (line.type.contains(QLatin1String("Land"), Qt::CaseInsensitive))
        card.insert(QStringLiteral("types"), QJsonArray{QStringLiteral("Land")});
    bool number = false;
    const double cmc = line.cmc.toDouble(&number);
    // The whole value becomes one generic cost, "3" giving "{3}". An empty or wordy field fails
    // the conversion and leaves the cost out. The range also stops "nan" and "inf", and a number
    // such as 1000000, which would print as 1e+06.
    if (number && cmc >= 0 && cmc < 1000)
        card.insert(QStringLiteral("manaCost"), QStringLiteral("{%1}").arg(QString::number(cmc)));
    return card;
}

// The colour letters in the order the players' programs group them.
const std::array<const char*, 8> kColourOrder = {"B", "U", "G", "R", "W", "A", "M", "L"};

} // namespace

// Only the last extension goes: "my.cube.txt" gives "my.cube".
QString CubeCompiler::defaultName(const QString& listPath) { return QFileInfo(listPath).completeBaseName(); }

std::optional<QString> CubeCompiler::cubeName(const QString& listPath, const Options& options, QString* error,
                                              QStringList* warnings)
{
    const QString written = options.name.isEmpty() ? defaultName(listPath) : options.name;
    return SetCompiler::fittedSetName(written, listPath, error, options.strict, warnings);
}

std::optional<CubeSource> CubeCompiler::read(const QString& listPath, const Options& options, QString* error)
{
    CubeSource cube;
    const std::optional<QString> name = cubeName(listPath, options, error, &cube.warnings);
    if (!name)
        return std::nullopt;
    cube.name = *name;
    cube.packSize = kDefaultPackSize;

    const std::optional<CubeListFile> list = CubeList::read(listPath, error);
    if (!list)
        return std::nullopt;
    if (list->cards.isEmpty()) {
        *error = QStringLiteral("%1: names no card").arg(listPath);
        return std::nullopt;
    }
    // All names must be gathered before the first file is read, because addFile drops the cards
    // whose keys are not in this set.
    QSet<QString> wanted;
    for (const CubeLine& line : list->cards)
        wanted.insert(CardDetails::keyOf(line.name));
    CardDetails details;
    for (const QString& path : options.cardFiles) {
        if (!details.addFile(path, wanted, error))
            return std::nullopt;
    }

    QHash<QString, qsizetype> at;  // a card's name -> its place in the cube
    for (const CubeLine& line : list->cards) {
        const QString label = QStringLiteral("%1:%2").arg(listPath).arg(line.line);
        const QJsonObject* found = details.find(line.name);
        QJsonObject card;
        // The card data comes first, then the CSV row, then the bare name. allowMissing matters
        // only for a plain line, since a row brings its own type, colour and CMC.
        if (found) {
            card = *found;
        } else if (line.fromCsv) {
            card = rowCard(line);
            cube.warnings.append(QStringLiteral("%1: card %2 is in none of the card-data files; it takes the type, "
                                                "colour and CMC of its row")
                                     .arg(label, quoted(line.name)));
        } else if (options.allowMissing) {
            card = QJsonObject{{QStringLiteral("name"), line.name}};
            cube.warnings.append(
                QStringLiteral("%1: card %2 is in none of the card-data files; it is taken with its name alone")
                    .arg(label, quoted(line.name)));
        } else {
            *error = QStringLiteral("%1: card %2 is in none of the card-data files (--allow-missing takes it with "
                                    "its name alone)")
                         .arg(label, quoted(line.name));
            return std::nullopt;
        }
        const std::optional<CardRecord> record =
            SetCompiler::cardRecord(card, label, options.strict, &cube.warnings, error);
        if (!record)
            return std::nullopt;
        // Repeats are found by the name in the finished record, not by the name as typed. "1 Fire"
        // and a later "2 Fire // Ice" reach the same card object, so the cube gets one entry with
        // a count of 3 at the place of the first line.
        if (const auto earlier = at.constFind(record->name); earlier != at.cend()) {
            cube.counts[*earlier] += line.count;
            continue;
        }
        // The size before the append is the index the card is about to get, so this has to stay
        // ahead of cards.append.
        at.insert(record->name, cube.cards.size());
        CardRecord r = *record;
        r.marker = QStringLiteral(".");
        cube.cards.append(r);
        cube.counts.append(line.count);
        // Reached once per distinct card, so a missing card listed on two lines counts once here
        // although it has two warnings.
        cube.missingDetails += found ? 0 : 1;
    }
    return cube;
}

QByteArray CubeCompiler::dataFile(const CubeSource& cube)
{
    // Written as a set with no pools: the header's common count is the pack size.
    SetSource set;
    set.name = cube.name;
    set.rareCount = 0;
    set.uncommonCount = 0;
    set.commonCount = cube.packSize;
    CardRecord mark;
    mark.name = SetData::kCubeMark;
    mark.marker = QStringLiteral(".");
    set.cards.append(mark);
    // A count of 3 becomes three equal entries in a row. With the mark in front, a cube of 360
    // copies gives 361 entries.
    for (qsizetype i = 0; i < cube.cards.size(); ++i) {
        for (int copy = 0; copy < cube.counts.at(i); ++copy)
            set.cards.append(cube.cards.at(i));
    }
    return SetCompiler::dataFile(set);
}

QString CubeCompiler::summaryLine(const CubeSource& cube, const QStringList& written)
{
    QHash<QString, int> byColour;
    int total = 0;
    for (qsizetype i = 0; i < cube.cards.size(); ++i) {
        byColour[cube.cards.at(i).colour] += cube.counts.at(i);
        total += cube.counts.at(i);
    }
    QStringList colours;
    // value() gives 0 for a colour the cube lacks, so the same letters appear in each summary. A
    // colour outside kColourOrder would be in the total but not in this part.
    for (const char* letter : kColourOrder)
        colours.append(QStringLiteral("%1 %2").arg(QLatin1String(letter)).arg(byColour.value(QLatin1String(letter))));
    // One arg call fills all the places in a single pass. With chained calls, a "%2" inside a cube
    // name or path would be filled in as well.
    return QStringLiteral("%1 (stem %2): cube of %3, %4 different; by colour %5; %6 without card details; %7; wrote %8")
        .arg(cube.name, SetData::fileStem(cube.name), counted(total, "card", "cards"),
             QString::number(cube.cards.size()), colours.join(QStringLiteral(", ")),
             QString::number(cube.missingDetails), counted(cube.warnings.size(), "warning", "warnings"),
             written.join(QStringLiteral(" and ")));
}

std::optional<SetCompiler::Built> CubeCompiler::build(const QString& listPath, const Options& options, QString* error)
{
    // Reading comes before the folder is made, so a list that cannot be used leaves nothing on the
    // disk.
    const std::optional<CubeSource> cube = read(listPath, options, error);
    if (!cube)
        return std::nullopt;
    const QString folder = options.outFolder.isEmpty() ? QDir::currentPath() : options.outFolder;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: the folder cannot be made").arg(folder);
        return std::nullopt;
    }
    const auto written =
        writeFileBatch({{SetData::filePath(cube->name, SetData::kDataExtension, folder), dataFile(*cube)}}, error);
    if (!written)
        return std::nullopt;
    SetCompiler::Built built;
    built.written = *written;
    built.warnings = cube->warnings;
    built.summary = summaryLine(*cube, built.written);
    return built;
}
