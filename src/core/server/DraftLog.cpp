#include "core/server/DraftLog.h"

#include "core/protocol/Limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace DraftLog {

namespace {

const QString kNewline = QStringLiteral("\r\n");
const QString kTaken = QStringLiteral("--> ");
const QString kOther = QStringLiteral("    ");

QString line(const QString& text) { return text + kNewline; }

QString stampOf(const QDateTime& when, int run)
{
    QString stamp = QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd HHmmss"));
    if (run > 1)
        stamp += QStringLiteral("-%1").arg(run);
    return stamp;
}

// Makes the folder and any missing folder above it; the reason when one cannot be made.
QString makeFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QString();
    if (info.exists())
        return QStringLiteral("it is not a folder");
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath()) {
        if (const QString why = makeFolder(parent); !why.isEmpty())
            return why;
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST)
        return qt_error_string(errno);
    return QFileInfo(path).isDir() ? QString() : QStringLiteral("it is not a folder");
}

} // namespace

QString text(const DraftRecord& record, int seat, const QStringList& namesBySeat, const QStringList& packSets,
             const QDateTime& when)
{
    const QLocale c = QLocale::c();
    QString out;
    out += line(QStringLiteral("Event #: ") + c.toString(when, QStringLiteral("yyyyMMddHHmmss")));
    out += line(QStringLiteral("Time:    ") + c.toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP")));
    out += line(QStringLiteral("Players:"));
    for (int s = 0; s < namesBySeat.size(); ++s)
        out += line((s == seat ? kTaken : kOther) + namesBySeat.at(s));
    out += kNewline;

    int packNumber = 0;
    int pickNumber = 0;
    for (const DraftRecord::Pick& pick : record.picks(seat)) {
        if (pick.packNumber != packNumber) {
            packNumber = pick.packNumber;
            pickNumber = 0;
            const QString set = packNumber >= 1 && packNumber <= packSets.size() ? packSets.at(packNumber - 1) : QString();
            out += line(QStringLiteral("------ ") + set + QStringLiteral(" ------ "));
            out += kNewline;
        }
        ++pickNumber;
        out += line(QStringLiteral("Pack %1 pick %2:").arg(packNumber).arg(pickNumber));
        for (int row = 0; row < pick.pack.size(); ++row)
            out += line((row == pick.taken ? kTaken : kOther) + pick.pack.at(row).mid(1));
        out += kNewline;
    }
    return out;
}

QString fileName(const QDateTime& when, int seat, const QString& name, int run)
{
    // The server admits no longer name; the bound holds whatever a name was.
    QString safe;
    for (const QChar ch : name.left(Limits::kNameChars)) {
        const bool plain = (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
                           || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('-')
                           || ch == QLatin1Char('_');
        safe += plain ? ch : QLatin1Char('_');
    }
    return stampOf(when, run) + QStringLiteral(" seat %1 ").arg(seat + 1) + safe + QStringLiteral(".txt");
}

QString markerName(const QDateTime& when, int run) { return stampOf(when, run) + QStringLiteral(" logs incomplete"); }

QString markerText(const QDateTime& when, int run)
{
    return line(QStringLiteral("The draft logs whose names begin with \"%1 seat\" are being written.").arg(stampOf(when, run)))
           + line(QStringLiteral("While this note is here, that set of logs is incomplete: the host stopped or"))
           + line(QStringLiteral("the disk failed before all of them were written."));
}

Written write(const QString& folder, const DraftRecord& record, const QStringList& namesBySeat,
              const QStringList& packSets, const QDateTime& when)
{
    Written written;
    written.folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (const QString why = makeFolder(written.folder); !why.isEmpty()) {
        written.outcome = {written.folder, why};
        return written;
    }
    const QDir dir(written.folder);
    // Another draft that ended in the same second keeps its logs: this one takes the next run
    // number, the same for all its files so they stay together.
    int run = 1;
    const auto taken = [&] {
        if (QFileInfo::exists(dir.filePath(markerName(when, run))))
            return true;
        for (int seat = 0; seat < namesBySeat.size(); ++seat) {
            if (QFileInfo::exists(dir.filePath(fileName(when, seat, namesBySeat.at(seat), run))))
                return true;
        }
        return false;
    };
    while (taken())
        ++run;

    QList<std::pair<QString, QByteArray>> logs;
    for (int seat = 0; seat < namesBySeat.size(); ++seat)
        logs.append({dir.filePath(fileName(when, seat, namesBySeat.at(seat), run)),
                     text(record, seat, namesBySeat, packSets, when).toLatin1()});
    // The note goes first and leaves last: the renames of the batch are the one moment a
    // killed host could leave some of the logs without the rest.
    const QString marker = dir.filePath(markerName(when, run));
    if (const FileWriter::Outcome noted = FileWriter::write(marker, markerText(when, run).toLatin1()); !noted) {
        // The note is ours, not the player's: the folder is what could not take the logs.
        written.outcome = {written.folder, noted.reason};
        return written;
    }
    written.outcome = FileWriter::writeBatch(logs);
    // A batch refused before its first rename left nothing of this draft, so the note goes as
    // well; one refused part way through the renames keeps it.
    const bool nonePublished = std::none_of(logs.cbegin(), logs.cend(), [](const auto& log) { return QFileInfo::exists(log.first); });
    if (written.ok() || nonePublished)
        QFile::remove(marker);
    if (written.ok()) {
        for (const auto& log : std::as_const(logs))
            written.files.append(log.first);
    }
    return written;
}

} // namespace DraftLog
