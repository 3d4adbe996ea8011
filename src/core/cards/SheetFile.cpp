#include "core/cards/SheetFile.h"

#include "core/cards/SetData.h"

#include <QFile>
#include <QSet>

namespace {

// Three signed 16-bit whole numbers separated by commas.
std::optional<std::array<int, SheetFile::kSheets>> parseNumbers(const QString& line)
{
    const QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() != SheetFile::kSheets)
        return std::nullopt;
    std::array<int, SheetFile::kSheets> numbers{};
    for (int i = 0; i < SheetFile::kSheets; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toShort(&ok);
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

// A blank line is no card, "|" or "~" would split the pack text or the message carrying it,
// and a control character would not come back from a client as it went.
bool isUsableEntry(const QString& entry) { return !entry.isEmpty() && SetData::isWireSafe(entry); }

} // namespace

std::optional<SheetFile> SheetFile::load(const QString& setName, const QString& folder)
{
    const QString path = SetData::filePath(setName, SetData::kSheetExtension, folder);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll());
}

std::optional<SheetFile> SheetFile::parse(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // Lines end in CR LF; a bare LF is taken as well.
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    if (bytes.endsWith('\n'))
        lines.removeLast();  // the end of the last line, not a line of its own
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.size() < 2)
        return std::nullopt;
    const auto counts = parseNumbers(lines[0]);
    const auto sizes = parseNumbers(lines[1]);
    if (!counts || !sizes)
        return std::nullopt;

    SheetFile sheet;
    sheet.counts = *counts;
    qsizetype next = 2;
    for (int k = 0; k < kSheets; ++k) {
        const int size = (*sizes)[k];
        const int count = sheet.counts[k];
        if (size < 0 || next + size > lines.size())
            return std::nullopt;
        QStringList entries = lines.mid(next, size);
        next += size;
        if (count > 0) {
            QSet<QString> distinct;
            for (const QString& e : entries) {
                if (isUsableEntry(e))
                    distinct.insert(e);
            }
            if (size < kMinSheetLines || distinct.size() < count)
                return std::nullopt;
        }
        for (const QString& e : entries) {
            if (!e.isEmpty() && !isUsableEntry(e))
                return std::nullopt;
        }
        sheet.sheets[k] = std::move(entries);
    }
    return sheet;
}
