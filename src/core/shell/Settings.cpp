#include "core/shell/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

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

} // namespace

Settings::Settings(const QString& iniPath)
    : store_(iniPath.isEmpty()
                 ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                               QStringLiteral("Quillmoor"), QStringLiteral("Quillmoor"))
                 : std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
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
    const QString k = fullKey(section, key);
    if (!store_->contains(k))
        return fallback;
    return asText(store_->value(k));
}

void Settings::write(const QString& section, const QString& key, const QString& value)
{
    store_->setValue(fullKey(section, key), value);
    store_->sync();
}

void Settings::write(const QString& section, const QList<QPair<QString, QString>>& values)
{
    for (const auto& [key, value] : values)
        store_->setValue(fullKey(section, key), value);
    store_->sync();
}

void Settings::remove(const QString& section, const QString& key)
{
    store_->remove(fullKey(section, key));
    store_->sync();
}

QList<QPair<QString, QString>> Settings::readAll(const QString& section) const
{
    QList<QPair<QString, QString>> entries;
    store_->beginGroup(section);
    const QStringList keys = store_->childKeys();  // sorted: the store's order
    for (const QString& key : keys)
        entries.append({key, asText(store_->value(key))});
    store_->endGroup();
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

void Settings::writeFlag(const SettingKey& key, bool on)
{
    write(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<int> Settings::readNumber(const SettingKey& key) const { return wholeNumber(read(key)); }
