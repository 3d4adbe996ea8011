/*
 * Reads a cube list, either a CSV export or plain text with one card a line, into cards that know
 * their line numbers. parse decodes the bytes, looks for a header in the first line that is not
 * blank, and hands over to the CSV or the plain reader. Both give the same CubeListFile and both
 * leave the maybeboard out. Repeated cards stay separate entries here, and the first bad one ends
 * the reading with a message naming file and line.
 */
#include "core/cards/install/CubeList.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace {

// Cube sites write UTF-8; a file that is not is taken byte for byte.
QString decoded(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder does its work when the result is turned into a QString, so hasError() can only
    // be asked after this line.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // A byte order mark left in front would become part of the first column or card name, and
    // "name" would no longer match.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The columns of the current export; older exports have some of them. A first line naming
// two of them is a header, so a card with a comma in its name still starts a plain list.
const std::array<const char*, 20> kKnownColumns = {
    "name", "cmc", "type", "color", "set", "collector number", "rarity", "color category", "status", "finish",
    "board", "maybeboard", "image url", "image back url", "tags", "notes", "mtgo id", "custom", "voucher", "artist",
};

bool isHeader(const QStringList& fields)
{
    int known = 0;
    for (const QString& field : fields) {
        const QString column = field.trimmed().toLower();
        // "name,CMC,Type" scores 3 and is a header; "Jace, the Mind Sculptor" scores 0 and is a
        // card.
        known += int(std::any_of(kKnownColumns.cbegin(), kKnownColumns.cend(),
                                 [&](const char* name) { return column == QLatin1String(name); }));
    }
    return known >= 2;
}

QString located(const QString& fileLabel, int line) { return QStringLiteral("%1:%2").arg(fileLabel).arg(line); }

std::optional<CubeListFile> parseCsv(const QList<CubeList::CsvRow>& rows, const QString& fileLabel, QString* error)
{
    QHash<QString, qsizetype> column;
    // rows must not be empty. parse comes here only after finding a header line, which gives at
    // least one row.
    const QStringList& header = rows.first().fields;
    for (qsizetype i = header.size() - 1; i >= 0; --i)
        column.insert(header.at(i).trimmed().toLower(), i);  // the first of equal names wins
    if (!column.contains(QStringLiteral("name"))) {
        *error = QStringLiteral("%1: the CSV header has no \"name\" column").arg(located(fileLabel, rows.first().line));
        return std::nullopt;
    }
    CubeListFile list;
    list.csv = true;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const CubeList::CsvRow& row = rows.at(r);
        const auto field = [&](const char* name) {
            // A column the export lacks and a row shorter than the header both read as empty text.
            const qsizetype i = column.value(QLatin1String(name), -1);
            return i >= 0 && i < row.fields.size() ? row.fields.at(i).trimmed() : QString();
        };
        if (std::all_of(row.fields.cbegin(), row.fields.cend(), [](const QString& f) { return f.trimmed().isEmpty(); }))
            continue;
        // Tested before the name, so a maybeboard row without a name is passed over and not
        // refused.
        if (field("board").compare(QLatin1String("maybeboard"), Qt::CaseInsensitive) == 0
            || field("maybeboard").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            continue;
        CubeLine card;
        card.name = field("name");
        card.line = row.line;
        card.fromCsv = true;
        card.type = field("type");
        card.colour = field("color");
        card.cmc = field("cmc");
        if (card.name.isEmpty()) {
            *error = QStringLiteral("%1: the row has no card name").arg(located(fileLabel, row.line));
            return std::nullopt;
        }
        list.cards.append(card);
    }
    return list;
}

std::optional<CubeListFile> parsePlain(const QStringList& lines, const QString& fileLabel, QString* error)
{
    // "4 Island" and "4x Island" both give 4 and "Island". Four digits are no count, so a line
    // starting with "1996 " is a name as a whole.
    static const QRegularExpression counted(QStringLiteral("^(\\d{1,3})[xX]?\\s+(\\S.*)$"));
    CubeListFile list;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = lines.at(i).trimmed();
        if (text.isEmpty())
            continue;
        if (text.startsWith(QLatin1Char('#'))) {
            // This heading ends the list, and whatever follows is left unread; other # lines are
            // just skipped.
            if (text.mid(1).trimmed().startsWith(QLatin1String("maybeboard"), Qt::CaseInsensitive))
                break;
            continue;
        }
        CubeLine card;
        // Blank and # lines keep their place in lines, so i + 1 is the line number in the file.
        card.line = int(i + 1);
        card.name = text;
        if (const QRegularExpressionMatch m = counted.match(text); m.hasMatch()) {
            card.count = m.captured(1).toInt();
            card.name = m.captured(2).trimmed();
            if (card.count < 1) {
                *error = QStringLiteral("%1: a count of 0 for \"%2\"").arg(located(fileLabel, card.line), card.name);
                return std::nullopt;
            }
        }
        list.cards.append(card);
    }
    return list;
}

} // namespace

QList<CubeList::CsvRow> CubeList::csvRows(const QString& text)
{
    QList<CsvRow> rows;
    CsvRow row;
    QString field;
    int line = 1;
    row.line = line;
    bool quoted = false;
    bool rowHasText = false;
    const auto endRow = [&] {
        row.fields.append(field);
        // A blank line arrives as one empty field without text and is dropped. A lone "" counts as
        // text, and a lone comma makes two fields, so those rows are kept.
        if (rowHasText || row.fields.size() > 1)
            rows.append(row);
        field.clear();
        row = CsvRow();
        rowHasText = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n'))
            ++line;
        if (quoted) {
            // Must be tested before the closing quote: "a ""b""" is read as a "b", each pair
            // giving one quote.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start; further in, as in 5" disc, it is an
        // ordinary character.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            rowHasText = true;
        } else if (c == QLatin1Char(',')) {
            row.fields.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            endRow();
            row.line = line;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            continue;
        } else {
            field += c;
            rowHasText = true;
        }
    }
    // Takes the last row when no line end follows it. After a final line end the row is empty
    // again and nothing is added.
    if (rowHasText || !row.fields.isEmpty())
        endRow();
    return rows;
}

std::optional<CubeListFile> CubeList::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return parse(file.readAll(), path, error);
}

std::optional<CubeListFile> CubeList::parse(const QByteArray& bytes, const QString& fileLabel, QString* error)
{
    const QString text = decoded(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString& l) { return !l.trimmed().isEmpty(); });
    if (first != lines.cend() && isHeader(csvRows(*first).value(0).fields)) {
        // The CSV is read from the whole text and not from lines, because a quoted field may run
        // over several of them.
        const QList<CsvRow> rows = csvRows(text);
        return parseCsv(rows, fileLabel, error);
    }
    // A blank file ends here as well and gives a list without cards, which CubeCompiler::read
    // turns into an error.
    return parsePlain(lines, fileLabel, error);
}
