#include "SetsTool.h"

#include "core/cards/install/SetCompiler.h"
#include "core/cards/install/SetRegistry.h"
#include "core/cards/install/UserSets.h"
#include "core/shell/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

constexpr int kOk = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

const char* const kHelp =
    "Usage: quillmoor-sets <command> [options]\n"
    "\n"
    "Builds Quillmoor's card-set files and installs set names in the settings store.\n"
    "\n"
    "Commands:\n"
    "  build <source.json> [--out <folder>] [--sheets] [--seed <n>] [--strict]\n"
    "      Compiles a set source file (a card database's per-set JSON: data.name and\n"
    "      data.cards) into <stem>.nd in the folder (default: the current folder), and with\n"
    "      --sheets also the print sheets <stem>.ord used by \"Try real packs\". The stem is\n"
    "      the set name without spaces, cut to 8 characters. The sheets' print order is fixed\n"
    "      by the seed (default 1). Booster counts come from an optional object\n"
    "      \"quillmoor\": {\"rare\": 1, \"uncommon\": 3, \"common\": 11} (these are the defaults).\n"
    "      Every rare stands twice in the rare pool and on the rare sheet and every mythic\n"
    "      once, as on printed sheets; \"mythicOdds\": false in the same object puts each\n"
    "      once. Characters outside Latin-1 are written in their nearest Latin-1 form, with\n"
    "      one warning per card changed; --strict refuses the set instead. Prints one line\n"
    "      telling what the set came out as.\n"
    "  name <source.json> [--strict]\n"
    "      Prints the set name of a source file, as build writes it.\n"
    "  install <source.json> [--seed <n>] [--strict]\n"
    "      Builds the set, with its print sheets, into your sets folder and registers it.\n"
    "  install-demo\n"
    "      Copies the demo sets that come with Quillmoor into your sets folder and\n"
    "      registers them; run it again after an update to replace the copies.\n"
    "  folder\n"
    "      Prints your sets folder: the folder the installed program runs in, where\n"
    "      install and install-demo put the set files (~/.local/share/Quillmoor/sets,\n"
    "      or $XDG_DATA_HOME/Quillmoor/sets).\n"
    "  register <set name>\n"
    "      Adds the set to the \"Sets\" section, after the sets already there.\n"
    "  unregister <set name>\n"
    "      Removes the set from the \"Sets\" section.\n"
    "  list\n"
    "      Prints the registered sets, one a line, in the order the program offers them.\n"
    "\n"
    "Options:\n"
    "  --settings <file>  The settings file to change instead of the user's\n"
    "                     (~/.config/Quillmoor/Quillmoor.ini). The environment variable\n"
    "                     QUILLMOOR_SETTINGS does the same when the option is not given.\n"
    "  -h, --help         Shows this text.\n"
    "\n"
    "Nothing is written when a command fails; the exit code is then 1 (2 for a wrong command line).\n";

QString settingsPath(const QCommandLineParser& parser)
{
    if (parser.isSet(QStringLiteral("settings")))
        return parser.value(QStringLiteral("settings"));
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("QUILLMOOR_SETTINGS"));
}

// Where the demo sets of this copy of the installer are: beside it when installed, in the
// build's own folder when it runs from the build, else in the system's data folders.
QStringList demoFolderCandidates()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList candidates{QDir(programFolder).filePath(QStringLiteral(QUILLMOOR_DEMO_SETS_FROM_BIN))};
    if (QFileInfo(programFolder).canonicalFilePath()
        == QFileInfo(QStringLiteral(QUILLMOOR_BUILD_TOOL_DIR)).canonicalFilePath())
        candidates.append(QStringLiteral(QUILLMOOR_BUILD_SETS_DIR));
    candidates += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("quillmoor/sets"),
                                            QStandardPaths::LocateDirectory);
    return candidates;
}

int usage(QTextStream& err, const QString& problem)
{
    err << "quillmoor-sets: " << problem << "\n"
        << "Try 'quillmoor-sets --help'.\n";
    return kUsage;
}

} // namespace

int runSetsTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption settings(QStringLiteral("settings"), QString(), QStringLiteral("file"));
    const QCommandLineOption outFolder(QStringLiteral("out"), QString(), QStringLiteral("folder"));
    const QCommandLineOption sheets(QStringLiteral("sheets"));
    const QCommandLineOption seed(QStringLiteral("seed"), QString(), QStringLiteral("n"));
    const QCommandLineOption strict(QStringLiteral("strict"));
    parser.addOptions({help, settings, outFolder, sheets, seed, strict});
    if (!parser.parse(arguments))
        return usage(err, parser.errorText());
    if (parser.isSet(help)) {
        out << kHelp;
        return kOk;
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(err, QStringLiteral("no command given"));
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    const bool build = command == QLatin1String("build");
    const bool install = command == QLatin1String("install");
    if ((parser.isSet(outFolder) || parser.isSet(sheets)) && !build)
        return usage(err, QStringLiteral("--out and --sheets belong to 'build'"));
    if (parser.isSet(seed) && !build && !install)
        return usage(err, QStringLiteral("--seed belongs to 'build' and 'install'"));
    if (parser.isSet(strict) && !build && !install && command != QLatin1String("name"))
        return usage(err, QStringLiteral("--strict belongs to 'build', 'install' and 'name'"));
    quint64 seedValue = SetCompiler::kDefaultSeed;
    if (parser.isSet(seed)) {
        bool ok = false;
        seedValue = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return usage(err, QStringLiteral("--seed takes a whole number"));
    }
    auto warn = [&](const QStringList& warnings) {
        for (const QString& line : warnings)
            err << "quillmoor-sets: warning: " << line << "\n";
    };

    auto expect = [&](int count, const char* what) {
        if (rest.size() == count)
            return true;
        usage(err, QStringLiteral("'%1' takes %2").arg(command, QLatin1String(what)));
        return false;
    };

    if (build) {
        if (!expect(1, "one source file"))
            return kUsage;
        SetCompiler::BuildOptions options;
        options.outFolder = parser.value(outFolder);
        options.sheets = parser.isSet(sheets);
        options.strict = parser.isSet(strict);
        options.seed = seedValue;
        QString error;
        const std::optional<SetCompiler::Built> built = SetCompiler::build(rest.first(), options, &error);
        if (!built) {
            err << "quillmoor-sets: " << error << "\n";
            return kRefused;
        }
        warn(built->warnings);
        err.flush();
        out << built->summary << "\n";
        return kOk;
    }
    if (command == QLatin1String("name")) {
        if (!expect(1, "one source file"))
            return kUsage;
        QString error;
        QStringList warnings;
        const std::optional<QString> name =
            SetCompiler::readSetName(rest.first(), &error, parser.isSet(strict), &warnings);
        warn(warnings);
        if (!name) {
            err << "quillmoor-sets: " << error << "\n";
            return kRefused;
        }
        out << *name << "\n";
        return kOk;
    }
    if (command == QLatin1String("folder")) {
        if (!expect(0, "nothing more"))
            return kUsage;
        out << UserSets::defaultFolder() << "\n";
        return kOk;
    }
    if (install || command == QLatin1String("install-demo")) {
        if (!expect(install ? 1 : 0, install ? "one source file" : "nothing more"))
            return kUsage;
        Settings store(settingsPath(parser));
        UserSets sets(store);
        QString error;
        std::optional<UserSets::Installed> installed;
        if (install) {
            installed = sets.install(rest.first(), seedValue, parser.isSet(strict), &error);
        } else if (const std::optional<QString> demo = UserSets::firstDemoFolder(demoFolderCandidates())) {
            installed = sets.installDemo(*demo, &error);
        } else {
            error = QStringLiteral("the demo sets are not installed with this copy of Quillmoor");
        }
        if (!installed) {
            err << "quillmoor-sets: " << error << "\n";
            return kRefused;
        }
        warn(installed->warnings);
        err.flush();
        for (const QString& summary : installed->summaries)
            out << summary << "\n";
        for (const QString& name : installed->names)
            out << "installed \"" << name << "\" in " << sets.folder() << "\n";
        return kOk;
    }
    if (command == QLatin1String("register") || command == QLatin1String("unregister")
        || command == QLatin1String("list")) {
        const bool list = command == QLatin1String("list");
        if (!expect(list ? 0 : 1, list ? "nothing more" : "one set name"))
            return kUsage;
        Settings store(settingsPath(parser));
        SetRegistry registry(store);
        if (list) {
            for (const QString& name : registry.names())
                out << name << "\n";
            return kOk;
        }
        const QString name = rest.first();
        if (command == QLatin1String("register")) {
            QString error;
            const std::optional<SetRegistry::Added> added = registry.add(name, &error);
            if (!added) {
                err << "quillmoor-sets: " << error << "\n";
                return kRefused;
            }
            if (*added == SetRegistry::Added::AlreadyThere)
                err << "quillmoor-sets: \"" << name << "\" is registered already\n";
            return kOk;
        }
        if (registry.remove(name) == 0) {
            err << "quillmoor-sets: \"" << name << "\" is not registered\n";
            return kRefused;
        }
        return kOk;
    }
    return usage(err, QStringLiteral("unknown command '%1'").arg(command));
}
