#include "core/server/DraftLog.h"

#include "core/protocol/Limits.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace DraftLog {

namespace {

const QString kNewline = QStringLiteral("\r\n");
const QString kTaken = QStringLiteral("--> ");
const QString kOther = QStringLiteral("    ");

QString line(const QString& text) { return text + kNewline; }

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
    QString stamp = QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd HHmmss"));
    if (run > 1)
        stamp += QStringLiteral("-%1").arg(run);
    return stamp + QStringLiteral(" seat %1 ").arg(seat + 1) + safe + QStringLiteral(".txt");
}

Written write(const QString& folder, const DraftRecord& record, const QStringList& namesBySeat,
              const QStringList& packSets, const QDateTime& when)
{
    Written written;
    written.folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QDir().mkpath(written.folder)) {
        written.error = written.folder;
        return written;
    }
    const QDir dir(written.folder);
    // Another draft that ended in the same second keeps its logs: this one takes the next run
    // number, the same for all its files so they stay together.
    int run = 1;
    const auto taken = [&] {
        for (int seat = 0; seat < namesBySeat.size(); ++seat) {
            if (QFileInfo::exists(dir.filePath(fileName(when, seat, namesBySeat.at(seat), run))))
                return true;
        }
        return false;
    };
    while (taken())
        ++run;
    for (int seat = 0; seat < namesBySeat.size(); ++seat) {
        const QString path = dir.filePath(fileName(when, seat, namesBySeat.at(seat), run));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text(record, seat, namesBySeat, packSets, when).toLatin1()) < 0
            || !file.commit()) {
            written.error = path;
            continue;
        }
        written.files.append(path);
    }
    return written;
}

} // namespace DraftLog
