#pragma once

#include "core/cards/install/CubeCompiler.h"
#include "core/cards/install/SetCompiler.h"

#include <QString>
#include <QStringList>

#include <optional>

class Settings;

// The player's own sets folder (~/.local/share/Quillmoor/sets, under XDG_DATA_HOME when it is
// set): where the installed program runs, so that it finds the set files there. Installing a
// set there also registers it; nothing is written unless the whole step can be done.
class UserSets {
public:
    // The file beside the compiled demo sets that names them, one set name a line, in the
    // order they are registered (a set file does not hold its set's name).
    static inline const QString kDemoIndex = QStringLiteral("demo-sets.txt");

    struct Installed {
        QStringList names;     // the sets registered, in order
        QStringList written;   // the paths of the files written
        QStringList warnings;
        QStringList summaries;  // one line per set, as build prints it
    };

    explicit UserSets(Settings& settings, QString folder = defaultFolder());

    static QString defaultFolder();
    const QString& folder() const { return folder_; }

    // Compiles a set source file, with its print sheets, into the folder and registers it.
    std::optional<Installed> install(const QString& sourcePath, quint64 seed, bool strict, QString* error);

    // Builds a cube from its list into the folder and registers it like a set (options.outFolder
    // is the folder's own).
    std::optional<Installed> installCube(const QString& listPath, CubeCompiler::Options options, QString* error);

    // Copies the compiled demo sets named by the index in the given folder into the player's
    // folder, replacing older copies, and registers them after the sets already there.
    std::optional<Installed> installDemo(const QString& demoFolder, QString* error);

    // The first of the folders that holds compiled demo sets (their index).
    static std::optional<QString> firstDemoFolder(const QStringList& candidates);

private:
    // Why the name cannot be registered now (empty when it can).
    QString registrationProblem(const QString& name) const;

    Settings& settings_;
    QString folder_;
};
