#include "SetsTool.h"

#include "core/cards/install/SetCompiler.h"
#include "core/cards/install/SetRegistry.h"
#include "core/shell/Settings.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>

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
    const bool buildOnly = parser.isSet(outFolder) || parser.isSet(sheets) || parser.isSet(seed);
    if (buildOnly && command != QLatin1String("build"))
        return usage(err, QStringLiteral("--out, --sheets and --seed belong to 'build'"));
    if (parser.isSet(strict) && command != QLatin1String("build") && command != QLatin1String("name"))
        return usage(err, QStringLiteral("--strict belongs to 'build' and 'name'"));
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

    if (command == QLatin1String("build")) {
        if (!expect(1, "one source file"))
            return kUsage;
        SetCompiler::BuildOptions options;
        options.outFolder = parser.value(outFolder);
        options.sheets = parser.isSet(sheets);
        options.strict = parser.isSet(strict);
        if (parser.isSet(seed)) {
            bool ok = false;
            options.seed = parser.value(seed).toULongLong(&ok);
            if (!ok)
                return usage(err, QStringLiteral("--seed takes a whole number"));
        }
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
