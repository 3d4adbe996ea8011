#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Settings;

// The installed sets: the values of the settings section "Sets", which the program only
// reads. New entries get keys that sort after every key already there, so the store lists
// the sets in the order they were registered.
class SetRegistry {
public:
    static inline const QString kSection = QStringLiteral("Sets");

    explicit SetRegistry(Settings& settings) : settings_(settings) {}

    QStringList names() const;

    enum class Added { Added, AlreadyThere };
    // Nothing, with *error, when the name cannot be a set name, its files would be those
    // of a set already registered, or the store cannot be written (its path and why).
    std::optional<Added> add(const QString& name, QString* error);
    // How many entries held the name (0: it was not registered); nothing, with *error, when
    // the store cannot be written.
    std::optional<int> remove(const QString& name, QString* error);

    // "Set0001", "Set0002", ...: the first such key that sorts after all the given keys.
    static QString nextKey(const QStringList& keys);

private:
    Settings& settings_;
};
