/*
 * Puts playable sets into the player's folder in three ways: compiled from a set source, built
 * from a cube list, or copied from a demo folder. All three learn the names first, ask
 * registrationProblem about them, write the files and register last through SetRegistry. That
 * order matters: a refused name must stop the work before files are replaced, and a failed write
 * must not leave a new entry behind. Failures come back as an empty result with the reason in
 * *error.
 */
#include "core/cards/install/UserSets.h"

#include "core/cards/SetData.h"
#include "core/cards/install/FileBatch.h"
#include "core/cards/install/SetRegistry.h"
#include "core/shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>


namespace {

// The names in a demo index: one a line, Latin-1 like every set file, blank lines skipped.
std::optional<QStringList> readIndex(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QStringList names;
    // Trimming also takes off the carriage return of a file with Windows line ends, so "Ice
    // Age\r\n\r\n" gives the single name "Ice Age".
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QString::fromLatin1(line).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    // An index of blank lines alone is an error, so installDemo can count on at least one name.
    if (names.isEmpty()) {
        *error = QStringLiteral("%1: names no set").arg(path);
        return std::nullopt;
    }
    return names;
}

} // namespace

// The settings are held by reference and must outlive this object.
UserSets::UserSets(Settings& settings, QString folder) : settings_(settings), folder_(std::move(folder)) {}

QString UserSets::defaultFolder()
{
    // Named here rather than through the application's name, so the program, the installer
    // and the tests all mean the same folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quillmoor/sets");
}

// Makes the same tests as SetRegistry::add but writes nothing, so the installers can ask before
// they touch a file.
QString UserSets::registrationProblem(const QString& name) const
{
    const QString problem = SetCompiler::setNameProblem(name);
    if (!problem.isEmpty())
        return QStringLiteral("set name \"%1\": %2").arg(name, problem);
    // The set's own entry is passed over, because installing it again just replaces its own files.
    // Another name with the same stem is refused: "Ice Age Alpha" and "Ice Age Alps" both shorten
    // to "IceAgeAl", and one set would overwrite the other's files.
    for (const QString& registered : SetRegistry(settings_).names()) {
        if (registered != name && SetData::fileStem(registered) == SetData::fileStem(name))
            return QStringLiteral("set name \"%1\": its files %2.nd and %2.ord are those of the set \"%3\", "
                                  "already registered (a set's files are named by the first 8 characters "
                                  "of its name without spaces)")
                .arg(name, SetData::fileStem(name), registered);
    }
    return QString();
}

std::optional<UserSets::Installed> UserSets::install(const QString& sourcePath, quint64 seed, bool strict,
                                                     QString* error)
{
    QStringList warnings;
    // Only the name is read here, under the same strict setting that build gets below, so the name
    // checked and the set built follow one rule.
    const std::optional<QString> name = SetCompiler::readSetName(sourcePath, error, strict, &warnings);
    if (!name)
        return std::nullopt;
    // Checked before anything is built, so a refused set leaves another set's files alone.
    if (const QString problem = registrationProblem(*name); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    SetCompiler::BuildOptions options;
    options.outFolder = folder_;
    options.sheets = true;
    options.seed = seed;
    options.strict = strict;
    const std::optional<SetCompiler::Built> built = SetCompiler::build(sourcePath, options, error);
    if (!built)
        return std::nullopt;
    // A set that is already registered also passes, since AlreadyThere is a value and only a
    // failure gives an empty result.
    if (!SetRegistry(settings_).add(*name, error))
        return std::nullopt;
    return Installed{{*name}, built->written, built->warnings, {built->summary}};
}

std::optional<UserSets::Installed> UserSets::installCube(const QString& listPath, CubeCompiler::Options options,
                                                         QString* error)
{
    const std::optional<QString> name = CubeCompiler::cubeName(listPath, options, error);
    if (!name)
        return std::nullopt;
    if (const QString problem = registrationProblem(*name); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    // Set on this method's own copy of the options: a folder chosen by the caller is overridden,
    // and the caller's options stay unchanged.
    options.outFolder = folder_;
    const std::optional<SetCompiler::Built> built = CubeCompiler::build(listPath, options, error);
    if (!built)
        return std::nullopt;
    if (!SetRegistry(settings_).add(*name, error))
        return std::nullopt;
    return Installed{{*name}, built->written, built->warnings, {built->summary}};
}

std::optional<UserSets::Installed> UserSets::installDemo(const QString& demoFolder, QString* error)
{
    const QDir from(demoFolder);
    const std::optional<QStringList> names = readIndex(from.filePath(kDemoIndex), error);
    if (!names)
        return std::nullopt;

    // Every file is read into memory before the folder is made or anything is written, so a bad
    // name or an unreadable file late in the index stops the install with the player's folder
    // untouched. Two sets, one of them without sheets, give three entries.
    QList<std::pair<QString, QByteArray>> files;  // destination, bytes
    for (const QString& name : *names) {
        if (const QString problem = registrationProblem(name); !problem.isEmpty()) {
            *error = problem;
            return std::nullopt;
        }
        for (const QString& extension : {SetData::kDataExtension, SetData::kSheetExtension}) {
            const QString source = SetData::filePath(name, extension, demoFolder);
            QFile file(source);
            // A set may come without print sheets; it cannot come without its data file.
            if (extension == SetData::kSheetExtension && !file.exists())
                continue;
            if (!file.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("%1: cannot be read: %2").arg(source, file.errorString());
                return std::nullopt;
            }
            files.append({SetData::filePath(name, extension, folder_), file.readAll()});
        }
    }

    // Succeeds too when the folder already exists, and makes missing parent folders on the way.
    if (!QDir().mkpath(folder_)) {
        *error = QStringLiteral("%1: the folder cannot be made").arg(folder_);
        return std::nullopt;
    }
    const auto written = writeFileBatch(files, error);
    if (!written)
        return std::nullopt;
    // Warnings and summaries stay empty here, because these sets are copied and not compiled.
    Installed installed;
    installed.written = *written;
    SetRegistry registry(settings_);
    // Going through the index in order gives new names rising keys, which keeps them listed in
    // that order. A name registered earlier keeps its old place but is still reported among the
    // names.
    for (const QString& name : *names) {
        if (!registry.add(name, error))
            return std::nullopt;
        installed.names.append(name);
    }
    return installed;
}

std::optional<QString> UserSets::firstDemoFolder(const QStringList& candidates)
{
    for (const QString& folder : candidates) {
        // An empty candidate must be skipped, as QDir takes an empty path for the working
        // directory and an index lying there would match. The order of the candidates is their
        // priority.
        if (!folder.isEmpty() && QFile::exists(QDir(folder).filePath(kDemoIndex)))
            return QDir::cleanPath(folder);
    }
    return std::nullopt;
}
