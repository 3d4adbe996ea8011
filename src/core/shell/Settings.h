#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QSettings;

// The per-user settings store: (section, key) -> text, kept as an INI file under the
// organisation and application "Quillmoor". Every key the program uses has its default in
// one table (defaultValue), so a first run and a missing key read the same.
class Settings {
public:
    // An empty path means the user's store (~/.config/Quillmoor/Quillmoor.ini on Linux).
    explicit Settings(const QString& iniPath = QString());
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QString read(const QString& section, const QString& key) const;  // default from the table
    QString read(const QString& section, const QString& key, const QString& fallback) const;
    void write(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    // The section's entries in the store's order (keys sorted), or nothing when absent.
    QList<QPair<QString, QString>> readAll(const QString& section) const;
    void sync();
    QString fileName() const;

    // The default of a key of the table; empty text for a key the table does not know.
    static QString defaultValue(const QString& section, const QString& key);

private:
    std::unique_ptr<QSettings> store_;
};
