#pragma once

#include "core/shell/FileWriter.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The sections of the store and every fixed key the program reads or writes, typed so that a
// misspelt key cannot compile. Their defaults are in Settings.cpp's one table.
namespace Sections {
inline const QString kForms = QStringLiteral("Forms");
inline const QString kServer = QStringLiteral("Server");
inline const QString kClient = QStringLiteral("Client");
inline const QString kSets = QStringLiteral("Sets");  // written only by the set installer
} // namespace Sections

struct SettingKey {
    const QString& section;
    QString key;
};

namespace Keys {
inline const SettingKey kServerPort{Sections::kServer, QStringLiteral("Port")};
inline const SettingKey kRunClient{Sections::kServer, QStringLiteral("RunClient")};
inline const SettingKey kDraftType{Sections::kServer, QStringLiteral("DraftType")};
inline const SettingKey kTimed{Sections::kServer, QStringLiteral("Timed")};
inline const SettingKey kTime{Sections::kServer, QStringLiteral("Time")};
inline const SettingKey kFixSeats{Sections::kServer, QStringLiteral("FixSeats")};
inline const SettingKey kSilence{Sections::kServer, QStringLiteral("Silence")};
inline const SettingKey kReality{Sections::kServer, QStringLiteral("Reality")};
inline const SettingKey kPackCount{Sections::kServer, QStringLiteral("PackCount")};
// "Pack1" .. "Pack6": the set of pack number 1..6.
inline SettingKey pack(int number) { return {Sections::kServer, QStringLiteral("Pack%1").arg(number)}; }
inline const SettingKey kClientName{Sections::kClient, QStringLiteral("Name")};
inline const SettingKey kClientPort{Sections::kClient, QStringLiteral("Port")};
inline const SettingKey kShowInfo{Sections::kClient, QStringLiteral("ShowInfo")};
inline const SettingKey kSavePath{Sections::kClient, QStringLiteral("SavePath")};
// A window's placement ("Forms" "Server", ...) and the chat window's size.
inline SettingKey placement(const QString& windowKey) { return {Sections::kForms, windowKey}; }
inline const SettingKey kMessageSize{Sections::kForms, QStringLiteral("MessageSize")};
} // namespace Keys

// The per-user settings store: (section, key) -> text, kept as an INI file under the
// organisation and application "Quillmoor". Every key the program uses has its default in
// one table (defaultValue), so a first run and a missing key read the same.
//
// Every change goes to disk at once through the program's file writer, merged into what the
// file holds by then (the set installer may have changed it meanwhile). A change that cannot
// be written stays in memory, is tried again with the next change, and is reported once by
// writeFailed() until a write succeeds again. A file that cannot be read as INI is kept aside
// as "<name>.bad" (Quillmoor.ini.bad) before a fresh one replaces it.
class Settings : public QObject {
    Q_OBJECT
public:
    // An empty path means the user's store (~/.config/Quillmoor/Quillmoor.ini on Linux).
    explicit Settings(const QString& iniPath = QString(), QObject* parent = nullptr);
    ~Settings() override;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QString read(const QString& section, const QString& key) const;  // default from the table
    QString read(const QString& section, const QString& key, const QString& fallback) const;
    FileWriter::Outcome write(const QString& section, const QString& key, const QString& value);
    // Several keys of one section, stored with a single trip to the disk.
    FileWriter::Outcome write(const QString& section, const QList<QPair<QString, QString>>& values);

    // Read back at once but written only at the next write or save(): for a moment when the
    // disk must not be waited for.
    void writeLater(const QString& section, const QList<QPair<QString, QString>>& values);
    // Writes what writeLater kept back, if anything.
    FileWriter::Outcome save() { return isSaved() ? FileWriter::Outcome{} : store(); }

    QString read(const SettingKey& key) const { return read(key.section, key.key); }
    FileWriter::Outcome write(const SettingKey& key, const QString& value) { return write(key.section, key.key, value); }
    // A check box's state: "1" checked, "0" unchecked, any other whole number counts as
    // checked; text that is not a whole number reads as the key's default.
    bool readFlag(const SettingKey& key) const;
    FileWriter::Outcome writeFlag(const SettingKey& key, bool on);
    // A whole number, or nothing when the stored text is not one.
    std::optional<int> readNumber(const SettingKey& key) const;
    FileWriter::Outcome remove(const QString& section, const QString& key);
    // Several keys of one section, removed with a single trip to the disk.
    FileWriter::Outcome remove(const QString& section, const QStringList& keys);
    // The section's entries in the store's order (keys sorted), or nothing when absent.
    QList<QPair<QString, QString>> readAll(const QString& section) const;

    // The file the store lives in.
    const QString& path() const { return path_; }
    // Whether every change so far is on disk.
    bool isSaved() const { return pending_.isEmpty(); }

    // The default of a key of the table; empty text for a key the table does not know.
    static QString defaultValue(const QString& section, const QString& key);

signals:
    // A change could not be written: the file's path and why. Emitted once for a run of
    // failures; the next failure after a successful write is reported again.
    void writeFailed(const QString& path, const QString& reason);

private:
    // Writes every pending change, merged into the file as it is on disk now.
    FileWriter::Outcome store();

    QString path_;
    QMap<QString, QVariant> entries_;                 // "Section/Key" -> value, as the program reads
    QMap<QString, std::optional<QVariant>> pending_;  // changes not yet on disk; nothing: removed
    bool failureReported_ = false;
};
