#include "core/shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

namespace {

struct KeyDefault {
    const char* section;
    const char* key;
    const char* value;
};

// Every key the program reads, with its value when absent. "Client" "SavePath" defaults to
// the working directory at the time of reading and "Sets" has no fixed keys.
constexpr KeyDefault kDefaults[] = {
    {"Forms", "Server", "0 0"},
    {"Forms", "Client", "0 0"},
    {"Forms", "Message", "0 0"},
    {"Forms", "MessageSize", "5895 2385"},
    {"Forms", "Security", "0 0"},
    {"Server", "Port", "5252"},
    {"Server", "RunClient", "1"},
    {"Server", "DraftType", "B"},
    {"Server", "Timed", "1"},
    {"Server", "Time", "25"},
    {"Server", "FixSeats", "0"},
    {"Server", "Silence", "0"},
    {"Server", "Reality", "0"},
    {"Server", "PackCount", "3"},
    {"Server", "Pack1", ""},
    {"Server", "Pack2", ""},
    {"Server", "Pack3", ""},
    {"Server", "Pack4", ""},
    {"Server", "Pack5", ""},
    {"Server", "Pack6", ""},
    {"Client", "Name", ""},
    {"Client", "Port", "5252"},
    {"Client", "ShowInfo", "1"},
};

QString fullKey(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

// A hand-edited value with a comma reads back as a list; the program only knows text.
QString asText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

using Entries = QMap<QString, QVariant>;

// A settings file is a few kilobytes; anything near this is not one of ours.
constexpr qint64 kMaxFileSize = 1 << 20;

struct Parsed {
    std::optional<Entries> entries;
    bool badFormat = false;  // the text is not INI as QSettings reads it
    QString error;           // the reading itself failed
};

// QSettings reads and writes the INI text, so the file keeps its exact form. It works on a
// scratch copy of its own: its save is not checked against a full disk, and never syncs.
Parsed parseIni(const QByteArray& bytes)
{
    Parsed parsed;
    QTemporaryDir scratch;
    QFile file(scratch.filePath(QStringLiteral("read.ini")));
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()) {
        parsed.error = QStringLiteral("no temporary folder to read it in: %1").arg(file.errorString());
        return parsed;
    }
    file.close();
    const QSettings ini(file.fileName(), QSettings::IniFormat);
    // The file is parsed at the first look inside; only then does the status tell.
    const QStringList keys = ini.allKeys();
    if (ini.status() == QSettings::FormatError) {
        parsed.badFormat = true;
        return parsed;
    }
    if (ini.status() != QSettings::NoError) {
        parsed.error = QStringLiteral("it cannot be read");
        return parsed;
    }
    Entries entries;
    for (const QString& key : keys)
        entries.insert(key, ini.value(key));
    parsed.entries = entries;
    return parsed;
}

std::optional<QByteArray> formatIni(const Entries& entries)
{
    if (entries.isEmpty())
        return QByteArray();
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("write.ini"));
    {
        QSettings ini(path, QSettings::IniFormat);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            ini.setValue(it.key(), it.value());
        ini.sync();
        if (!scratch.isValid() || ini.status() != QSettings::NoError)
            return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A short scratch file would pass unnoticed: the text must read back to every entry.
    const Parsed back = parseIni(bytes);
    if (!back.entries || *back.entries != entries)
        return std::nullopt;
    return bytes;
}

// The store's file as it is on disk now.
struct OnDisk {
    enum class State { Missing, Read, Bad, Unreadable } state = State::Missing;
    Entries entries;
    QString reason;  // Unreadable: why
};

OnDisk readDisk(const QString& path)
{
    OnDisk disk;
    QFile file(path);
    if (!file.exists())
        return disk;
    if (!file.open(QIODevice::ReadOnly)) {
        disk.state = OnDisk::State::Unreadable;
        disk.reason = file.errorString();
        return disk;
    }
    if (file.size() > kMaxFileSize) {
        disk.state = OnDisk::State::Bad;
        return disk;
    }
    const Parsed parsed = parseIni(file.read(kMaxFileSize));
    if (parsed.badFormat) {
        disk.state = OnDisk::State::Bad;
    } else if (!parsed.entries) {
        disk.state = OnDisk::State::Unreadable;
        disk.reason = parsed.error;
    } else {
        disk.state = OnDisk::State::Read;
        disk.entries = *parsed.entries;
    }
    return disk;
}

QString userStorePath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmoor"), QStringLiteral("Quillmoor"))
        .fileName();
}

} // namespace

Settings::Settings(const QString& iniPath, QObject* parent)
    : QObject(parent), path_(iniPath.isEmpty() ? userStorePath() : iniPath)
{
    // A file that cannot be read as settings reads as the defaults; it is kept aside at the first write.
    entries_ = readDisk(path_).entries;
}

Settings::~Settings() = default;

QString Settings::defaultValue(const QString& section, const QString& key)
{
    if (section == QLatin1String("Client") && key == QLatin1String("SavePath"))
        return QDir::currentPath();
    for (const auto& d : kDefaults) {
        if (section == QLatin1String(d.section) && key == QLatin1String(d.key))
            return QString::fromLatin1(d.value);
    }
    return QString();
}

QString Settings::read(const QString& section, const QString& key) const
{
    return read(section, key, defaultValue(section, key));
}

QString Settings::read(const QString& section, const QString& key, const QString& fallback) const
{
    const auto it = entries_.constFind(fullKey(section, key));
    return it == entries_.cend() ? fallback : asText(*it);
}

FileWriter::Outcome Settings::write(const QString& section, const QString& key, const QString& value)
{
    return write(section, {{key, value}});
}

FileWriter::Outcome Settings::write(const QString& section, const QList<QPair<QString, QString>>& values)
{
    writeLater(section, values);
    return store();
}

void Settings::writeLater(const QString& section, const QList<QPair<QString, QString>>& values)
{
    for (const auto& [key, value] : values) {
        entries_.insert(fullKey(section, key), value);
        pending_.insert(fullKey(section, key), QVariant(value));
    }
}

FileWriter::Outcome Settings::remove(const QString& section, const QString& key)
{
    return remove(section, QStringList{key});
}

FileWriter::Outcome Settings::remove(const QString& section, const QStringList& keys)
{
    for (const QString& key : keys) {
        entries_.remove(fullKey(section, key));
        pending_.insert(fullKey(section, key), std::nullopt);
    }
    return store();
}

FileWriter::Outcome Settings::store()
{
    const auto finish = [this](const FileWriter::Outcome& outcome) {
        if (outcome) {
            pending_.clear();
            failureReported_ = false;
        } else if (!failureReported_) {
            failureReported_ = true;
            emit writeFailed(outcome.path, outcome.reason);
        }
        return outcome;
    };

    const OnDisk disk = readDisk(path_);
    if (disk.state == OnDisk::State::Unreadable)
        return finish({path_, disk.reason});
    Entries merged = disk.entries;
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
        if (it->has_value())
            merged.insert(it.key(), **it);
        else
            merged.remove(it.key());
    }
    entries_ = merged;
    const std::optional<QByteArray> bytes = formatIni(merged);
    if (!bytes)
        return finish({path_, QStringLiteral("the settings cannot be put into INI form")});
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        return finish({path_, QStringLiteral("the folder %1 cannot be made").arg(folder)});
    if (disk.state == OnDisk::State::Bad) {
        // The user's own text is never thrown away: it moves aside before a fresh file replaces it.
        const QByteArray from = QFile::encodeName(path_);
        const QByteArray aside = QFile::encodeName(path_ + QStringLiteral(".bad"));
        if (std::rename(from.constData(), aside.constData()) != 0)
            return finish({path_, qt_error_string(errno)});
    }
    return finish(FileWriter::write(path_, *bytes));
}

QList<QPair<QString, QString>> Settings::readAll(const QString& section) const
{
    QList<QPair<QString, QString>> entries;
    const QString prefix = section + QLatin1Char('/');
    // The map is sorted by key: the store's order.
    for (auto it = entries_.lowerBound(prefix); it != entries_.cend() && it.key().startsWith(prefix); ++it) {
        const QString key = it.key().mid(prefix.size());
        if (!key.contains(QLatin1Char('/')))
            entries.append({key, asText(*it)});
    }
    return entries;
}

namespace {
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

bool Settings::readFlag(const SettingKey& key) const
{
    if (const auto v = wholeNumber(read(key)))
        return *v != 0;
    return wholeNumber(defaultValue(key.section, key.key)).value_or(0) != 0;
}

FileWriter::Outcome Settings::writeFlag(const SettingKey& key, bool on)
{
    return write(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<int> Settings::readNumber(const SettingKey& key) const { return wholeNumber(read(key)); }
