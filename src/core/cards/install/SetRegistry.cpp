/*
 * Keeps the list of installed sets as key and value entries in one settings section, where the
 * value is the set's name and the key only decides its place. Adding checks the name, compares it
 * with the entries there, and only then writes it under a key from nextKey. Nothing is cached
 * between calls: the section is read again each time.
 */
#include "core/cards/install/SetRegistry.h"

#include "core/cards/install/SetCompiler.h"
#include "core/cards/SetData.h"
#include "core/shell/Settings.h"

#include <algorithm>

QStringList SetRegistry::names() const { return SetData::installedSets(settings_.readAll(kSection)); }

QString SetRegistry::nextKey(const QStringList& keys)
{
    // The sets are listed by key, in the order SetData::keyBefore gives.
    const auto last = std::max_element(keys.cbegin(), keys.cend(), &SetData::keyBefore);
    // With no keys the first candidate, "Set0001", is returned. Otherwise a candidate must sort
    // after the last key, so a number freed by a removal is not reused while a later key remains.
    for (int n = 1; n <= 9999; ++n) {
        const QString key = QStringLiteral("Set%1").arg(n, 4, 10, QLatin1Char('0'));
        if (last == keys.cend() || SetData::keyBefore(*last, key))
            return key;
    }
    // Reached only with at least one key, since an empty list returns in the first round, so last
    // can be dereferenced. A last key "Zed" would give "Zed1".
    return *last + QLatin1Char('1');  // longer than the last key and beginning with it
}

std::optional<SetRegistry::Added> SetRegistry::add(const QString& name, QString* error)
{
    const QString problem = SetCompiler::setNameProblem(name);
    if (!problem.isEmpty()) {
        *error = QStringLiteral("set name \"%1\": %2").arg(name, problem);
        return std::nullopt;
    }
    const auto entries = settings_.readAll(kSection);
    QStringList keys;
    for (const auto& [key, value] : entries) {
        // A name already registered counts as success and keeps its key, so installing a set again
        // adds no second entry.
        if (value == name)
            return Added::AlreadyThere;
        if (SetData::fileStem(value) == SetData::fileStem(name)) {
            *error = QStringLiteral("set name \"%1\": its files %2.nd and %2.ord are those of the set \"%3\", "
                                    "already registered (a set's files are named by the first 8 characters "
                                    "of its name without spaces)")
                         .arg(name, SetData::fileStem(name), value);
            return std::nullopt;
        }
        keys.append(key);
    }
    if (const FileWriter::Outcome written = settings_.write(kSection, nextKey(keys), name); !written) {
        *error = written.message();
        return std::nullopt;
    }
    return Added::Added;
}

std::optional<int> SetRegistry::remove(const QString& name, QString* error)
{
    int removed = 0;
    // The loop goes on past the first match, so a name held under two keys loses both and the
    // result is 2.
    for (const auto& [key, value] : settings_.readAll(kSection)) {
        if (value != name)
            continue;
        if (const FileWriter::Outcome written = settings_.remove(kSection, key); !written) {
            *error = written.message();
            return std::nullopt;
        }
        ++removed;
    }
    return removed;
}
