/*
 * Turns draft logs into card ratings. addFolders gathers the text files, addLog parses each into
 * picks and adds them to tallies_, and ratings turns the totals into averages; build runs this
 * chain on a fresh object and writes the result. The tallies only grow, so several logs or calls
 * on one object add up. A file that yields no pick leaves them untouched and counts as an other
 * file.
 */
#include "core/cards/install/LogRatings.h"

#include "core/cards/install/FileBatch.h"
#include "core/cards/install/SetCompiler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kTaken = QStringLiteral("-->");

// Our logs are Latin-1; another program's may be UTF-8, whose names then take their Latin-1 form.
QStringList linesOf(const QByteArray& bytes)
{
    // Decoding happens on conversion to QString, so hasError can be asked only after that line. An
    // accented Latin-1 letter followed by a plain one is invalid UTF-8, which sends such a log
    // down the Latin-1 branch.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    const bool isAscii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return quint8(c) < 0x80; });
    if (utf8.hasError() || isAscii)
        text = QString::fromLatin1(bytes);
    else
        text = SetCompiler::plainText(text);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool usableName(const QString& name)
{
    return !name.isEmpty() && name.size() <= CardRatings::kMaxNameLength
           && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

struct LoggedPick {
    int pack = 0;
    QStringList cards;
    QString taken;
};

} // namespace

// Works in two passes, because a pick's share needs the fullest pack seen under its pack number,
// known only once the whole log is read. If pack 1 held 15 cards at most, a card taken from 15
// adds 1.0 and one taken from the last 3 adds 0.2.
int LogRatings::addLog(const QByteArray& bytes)
{
    // At most three digits are matched, so toInt cannot overflow. The pick number must be there
    // but is not used.
    static const QRegularExpression header(QStringLiteral("^\\s*pack\\s+(\\d{1,3})\\s+pick\\s+\\d{1,3}\\s*:\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = linesOf(bytes);
    QList<LoggedPick> picks;
    QMap<int, qsizetype> fullPack;  // pack number -> the most cards a pack of it held
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = header.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        LoggedPick pick;
        pick.pack = m.captured(1).toInt();
        int takenRows = 0;
        bool readable = true;
        // The pack's rows: indented, the taken one marked; anything else ends them.
        for (; i + 1 < lines.size(); ++i) {
            const QString& row = lines.at(i + 1);
            QString name;
            if (row.startsWith(kTaken)) {
                name = row.mid(kTaken.size()).trimmed();
                pick.taken = name;
                ++takenRows;
            } else if (!row.trimmed().isEmpty() && (row.startsWith(QLatin1Char(' ')) || row.startsWith(QLatin1Char('\t')))) {
                name = row.trimmed();
            } else {
                // Here i still stands on the pack's last row, so the outer loop goes on with the
                // line that ended it, which may be the next header.
                break;
            }
            readable = readable && usableName(name);
            pick.cards.append(name);
        }
        // A doubtful pick is dropped whole, before it can raise fullPack or reach the tallies.
        if (!readable || takenRows != 1)
            continue;
        fullPack[pick.pack] = std::max(fullPack.value(pick.pack), pick.cards.size());
        picks.append(pick);
    }
    for (const LoggedPick& pick : picks) {
        // A card twice in one pack is seen once at that pick.
        for (const QString& name : QSet<QString>(pick.cards.cbegin(), pick.cards.cend()))
            ++tallies_[name].seen;
        // Looked up after the loop above, since inserting into a QHash can invalidate references
        // to its values.
        Tally& taken = tallies_[pick.taken];
        ++taken.taken;
        taken.shareSum += double(pick.cards.size()) / double(fullPack.value(pick.pack));
    }
    return int(picks.size());
}

std::optional<LogRatings::Read> LogRatings::addFolders(const QStringList& folders, QString* error)
{
    Read read;
    QStringList paths;
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir()) {
            *error = QStringLiteral("%1: no such folder").arg(folder);
            return std::nullopt;
        }
        QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
        // Canonical paths make a file reached through overlapping folders or links compare equal,
        // so the unique step below drops the repeats.
        while (it.hasNext())
            paths.append(QFileInfo(it.next()).canonicalFilePath());
    }
    // Sorted, so the same logs give the same file however the disk lists them.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const QString& path : paths) {
        QFile file(path);
        if (file.size() > kMaxLogBytes) {
            read.warnings.append(QStringLiteral("%1: passed over: larger than any draft log").arg(path));
            ++read.otherFiles;
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            read.warnings.append(QStringLiteral("%1: passed over: %2").arg(path, file.errorString()));
            ++read.otherFiles;
            continue;
        }
        const int picks = addLog(file.readAll());
        if (picks == 0) {
            ++read.otherFiles;
            continue;
        }
        ++read.logs;
        read.picks += picks;
    }
    if (read.logs == 0) {
        *error = QStringLiteral("no draft log under %1").arg(folders.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    return read;
}

// The mean share of a card's picks; a card seen but never taken gets 0.0 instead of a division by
// zero.
CardRatings LogRatings::ratings() const
{
    CardRatings ratings;
    for (auto it = tallies_.cbegin(); it != tallies_.cend(); ++it)
        ratings.set(it.key(), CardRating{it->seen, it->taken, it->taken > 0 ? it->shareSum / it->taken : 0.0});
    return ratings;
}

std::optional<QString> LogRatings::build(const QStringList& logFolders, const QString& outFolder,
                                         QStringList* warnings, QString* error)
{
    LogRatings learned;
    const std::optional<Read> read = learned.addFolders(logFolders, error);
    if (!read)
        return std::nullopt;
    if (!QDir().mkpath(outFolder)) {
        *error = QStringLiteral("%1: the folder cannot be made").arg(outFolder);
        return std::nullopt;
    }
    // The batch holds one file, so joining the written paths below gives just that path.
    const auto written =
        writeFileBatch({{QDir(outFolder).filePath(CardRatings::kFileName), learned.ratings().file()}}, error);
    if (!written)
        return std::nullopt;
    *warnings += read->warnings;
    return QStringLiteral("read %1 draft %2 (%3 other %4 passed over): %5 picks of %6 cards; wrote %7")
        .arg(QString::number(read->logs), QLatin1String(read->logs == 1 ? "log" : "logs"),
             QString::number(read->otherFiles), QLatin1String(read->otherFiles == 1 ? "file" : "files"),
             QString::number(read->picks), QString::number(learned.cards()), written->join(QString()));
}
