/*
 * Turns one command line into one call of a command function. runSetsTool parses the arguments,
 * checks that the options suit the command, fills a Request and looks the command up in kCommands,
 * which also tells how many operands it takes. The command functions hand the work to the
 * compilers, UserSets, SetRegistry or LogRatings, and turn an empty optional into a refusal.
 * Results go to out, warnings and errors to err, so out can be piped. Commands that work on the
 * settings open their own store from the path in the Request.
 */
#include "SetsTool.h"

#include "core/cards/install/CubeCompiler.h"
#include "core/cards/install/LogRatings.h"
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

#include <array>

namespace {

// The help text promises 1 and 2 to scripts, so these values are part of the interface. kRefused
// is for a command that was understood but failed, kUsage for a command line that is wrong in
// itself.
constexpr int kOk = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// Printed as it stands by --help. The commands, defaults and exit codes in it are written by hand,
// so a change to kCommands or to the options must be repeated here.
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
    "  cube <list> [--name <name>] [--cards <file.json>...] [--allow-missing] [--strict]\n"
    "      Builds a cube (a list of cards, each dealt at most once in a draft) into your\n"
    "      sets folder and registers it like a set. The list is a plain list, one card a\n"
    "      line with an optional count (\"2 Lightning Bolt\", \"2x ...\"), \"#\" comments\n"
    "      and nothing from a \"# maybeboard\" line on; or a cube site's CSV export. The\n"
    "      cube is named --name, else after the list file. Card details come from the\n"
    "      card-data JSON files after --cards (a set's file or the file of all cards by\n"
    "      name); a CSV card found in none of them takes its row's type, colour and CMC, a\n"
    "      listed card found in none is refused unless --allow-missing takes it with its\n"
    "      name alone. --strict as for build.\n"
    "  ratings <folder>...\n"
    "      Reads every draft log (*.txt) under the folders and writes how early each card\n"
    "      was taken into ratings.txt in your sets folder, for the bots' picks.\n"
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

// The option wins over the environment variable. With neither given the result is empty, which
// Request takes as the user's store.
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
    // filePath joins a relative path to the program's folder and leaves an absolute one as it is,
    // so the working directory plays no part.
    QStringList candidates{QDir(programFolder).filePath(QStringLiteral(QUILLMOOR_DEMO_SETS_FROM_BIN))};
    // Canonical paths are compared so that a symbolic link to the build folder still matches.
    // Where that folder does not exist its canonical path is empty, which the existing program
    // folder cannot equal.
    if (QFileInfo(programFolder).canonicalFilePath()
        == QFileInfo(QStringLiteral(QUILLMOOR_BUILD_TOOL_DIR)).canonicalFilePath())
        candidates.append(QStringLiteral(QUILLMOOR_BUILD_SETS_DIR));
    // locateAll gives back existing folders only, while the candidates above are added without
    // asking whether they exist.
    candidates += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("quillmoor/sets"),
                                            QStandardPaths::LocateDirectory);
    return candidates;
}

// Returns the exit code so that a caller can report and leave in one statement.
int usage(QTextStream& err, const QString& problem)
{
    err << "quillmoor-sets: " << problem << "\n"
        << "Try 'quillmoor-sets --help'.\n";
    return kUsage;
}

// Gives no pointer to the help, unlike usage, since the command line itself was understood.
int refused(QTextStream& err, const QString& error)
{
    err << "quillmoor-sets: " << error << "\n";
    return kRefused;
}

// Leaves the exit code alone: a command with warnings can still succeed. An empty list prints
// nothing.
void warn(QTextStream& err, const QStringList& warnings)
{
    for (const QString& line : warnings)
        err << "quillmoor-sets: warning: " << line << "\n";
}

// What the command line asks of a command, its options already checked.
struct Request {
    QString command;
    // What follows the command, without the command itself. The count is checked against kCommands
    // before a command runs, which is why the commands may call first() unasked.
    QStringList operands;
    QString outFolder;
    bool sheets = false;
    // Changes only when --seed is given, so repeated builds share one print order.
    quint64 seed = SetCompiler::kDefaultSeed;
    bool strict = false;
    QString cubeName;
    QStringList cardFiles;
    bool allowMissing = false;
    QString settingsPath;  // empty: the user's store
};

// Opens no settings store, unlike install: the set is written but not registered here.
int build(const Request& request, QTextStream& out, QTextStream& err)
{
    SetCompiler::BuildOptions options;
    options.outFolder = request.outFolder;
    options.sheets = request.sheets;
    options.strict = request.strict;
    options.seed = request.seed;
    QString error;
    const std::optional<SetCompiler::Built> built = SetCompiler::build(request.operands.first(), options, &error);
    if (!built)
        return refused(err, error);
    warn(err, built->warnings);
    // Text streams hold their text in a buffer. Flushing err here puts the warnings ahead of the
    // summary, whatever order the caller's streams are emptied in later.
    err.flush();
    out << built->summary << "\n";
    return kOk;
}

int printName(const Request& request, QTextStream& out, QTextStream& err)
{
    QString error;
    QStringList warnings;
    const std::optional<QString> name =
        SetCompiler::readSetName(request.operands.first(), &error, request.strict, &warnings);
    // The warnings come in a list of their own, so they are shown even when the name is then
    // refused. In build they are part of the result and exist only on success.
    warn(err, warnings);
    if (!name)
        return refused(err, error);
    out << *name << "\n";
    return kOk;
}

// The folder does not depend on a store, so --settings changes nothing here. The unnamed
// parameters are there to fit Command::run.
int printFolder(const Request&, QTextStream& out, QTextStream&)
{
    out << UserSets::defaultFolder() << "\n";
    return kOk;
}

// The common ending of install, cube and install-demo. error is read only when installed is empty.
// One run can bring several sets: with two names, all summaries come first, then two "installed"
// lines.
int reportInstalled(const std::optional<UserSets::Installed>& installed, const QString& error, const UserSets& sets,
                    QTextStream& out, QTextStream& err)
{
    if (!installed)
        return refused(err, error);
    warn(err, installed->warnings);
    err.flush();
    for (const QString& summary : installed->summaries)
        out << summary << "\n";
    for (const QString& name : installed->names)
        out << "installed \"" << name << "\" in " << sets.folder() << "\n";
    return kOk;
}

int install(const Request& request, QTextStream& out, QTextStream& err)
{
    // sets is built on store, so store is declared first and destroyed last. Both live until the
    // report is done, which still asks sets for its folder.
    Settings store(request.settingsPath);
    UserSets sets(store);
    QString error;
    const std::optional<UserSets::Installed> installed =
        sets.install(request.operands.first(), request.seed, request.strict, &error);
    return reportInstalled(installed, error, sets, out, err);
}

// Passes no seed on: optionProblem has already refused --seed for a cube.
int installCube(const Request& request, QTextStream& out, QTextStream& err)
{
    Settings store(request.settingsPath);
    UserSets sets(store);
    CubeCompiler::Options options;
    options.name = request.cubeName;
    options.cardFiles = request.cardFiles;
    options.allowMissing = request.allowMissing;
    options.strict = request.strict;
    QString error;
    const std::optional<UserSets::Installed> installed =
        sets.installCube(request.operands.first(), options, &error);
    return reportInstalled(installed, error, sets, out, err);
}

// Takes all its operands as folders, where install reads just the first. The ratings go to the
// default sets folder, whatever --settings says.
int learnRatings(const Request& request, QTextStream& out, QTextStream& err)
{
    QString error;
    QStringList warnings;
    const std::optional<QString> summary =
        LogRatings::build(request.operands, UserSets::defaultFolder(), &warnings, &error);
    warn(err, warnings);
    if (!summary)
        return refused(err, error);
    err.flush();
    out << *summary << "\n";
    return kOk;
}

int installDemo(const Request& request, QTextStream& out, QTextStream& err)
{
    Settings store(request.settingsPath);
    UserSets sets(store);
    QString error;
    std::optional<UserSets::Installed> installed;
    // With no demo folder found, installed stays empty and error is filled here, so
    // reportInstalled refuses just as it does after a failed install.
    if (const std::optional<QString> demo = UserSets::firstDemoFolder(demoFolderCandidates()))
        installed = sets.installDemo(*demo, &error);
    else
        error = QStringLiteral("the demo sets are not installed with this copy of Quillmoor");
    return reportInstalled(installed, error, sets, out, err);
}

int registerSet(const Request& request, QTextStream&, QTextStream& err)
{
    Settings store(request.settingsPath);
    SetRegistry registry(store);
    const QString name = request.operands.first();
    QString error;
    const std::optional<SetRegistry::Added> added = registry.add(name, &error);
    if (!added)
        return refused(err, error);
    // A repeat is no failure: the notice goes to err and the exit code stays 0, so a script can
    // register a set again.
    if (*added == SetRegistry::Added::AlreadyThere)
        err << "quillmoor-sets: \"" << name << "\" is registered already\n";
    return kOk;
}

int unregisterSet(const Request& request, QTextStream&, QTextStream& err)
{
    Settings store(request.settingsPath);
    SetRegistry registry(store);
    const QString name = request.operands.first();
    QString error;
    const std::optional<int> removed = registry.remove(name, &error);
    if (!removed)
        return refused(err, error);
    // remove gives a count, and an empty optional on failure. A count of zero is refused too, so
    // unlike register this command ends with 1 when there was nothing to do.
    if (*removed == 0) {
        err << "quillmoor-sets: \"" << name << "\" is not registered\n";
        return kRefused;
    }
    return kOk;
}

int listSets(const Request& request, QTextStream& out, QTextStream&)
{
    Settings store(request.settingsPath);
    SetRegistry registry(store);
    // With no sets registered this prints nothing and still succeeds.
    for (const QString& name : registry.names())
        out << name << "\n";
    return kOk;
}

// An operand count is never negative, so this cannot clash with a real bound.
constexpr qsizetype kAny = -1;

// One row of the command table. run is a plain function pointer, so a command must have exactly
// this signature even if it leaves a parameter unused.
struct Command {
    const char* name;
    // Both bounds are inclusive: 1 and 1 means exactly one operand, 0 and 0 means none.
    qsizetype fewest;  // operands
    qsizetype most;    // kAny: no bound
    // Completes the message in runSetsTool, as in "'build' takes one source file".
    const char* takes;  // the operands in words, for the usage line
    int (*run)(const Request&, QTextStream& out, QTextStream& err);
};

// The array size must match the rows: a larger one would compile and leave zeroed rows with a null
// run. A new command that takes --seed, --strict or another restricted option must also be let
// through in optionProblem, which refuses them by default.
const std::array<Command, 10> kCommands = {{
    {"build", 1, 1, "one source file", build},
    {"name", 1, 1, "one source file", printName},
    {"folder", 0, 0, "nothing more", printFolder},
    {"install", 1, 1, "one source file", install},
    {"cube", 1, 1, "one list file", installCube},
    {"ratings", 1, kAny, "one folder or more", learnRatings},
    {"install-demo", 0, 0, "nothing more", installDemo},
    {"register", 1, 1, "one set name", registerSet},
    {"unregister", 1, 1, "one set name", unregisterSet},
    {"list", 0, 0, "nothing more", listSets},
}};

// Why the options do not suit the command (empty when they do).
QString optionProblem(const QCommandLineParser& parser, const QString& command)
{
    // These flags hide the functions of the same names inside this body.
    const bool build = command == QLatin1String("build");
    const bool install = command == QLatin1String("install");
    // The first misfit is the only one reported: "list --sheets --seed 3" complains about
    // --sheets. An unknown command with such an option is also stopped here, before it is called
    // unknown. --settings is not checked, so it is accepted with every command.
    if ((parser.isSet(QStringLiteral("out")) || parser.isSet(QStringLiteral("sheets"))) && !build)
        return QStringLiteral("--out and --sheets belong to 'build'");
    if (parser.isSet(QStringLiteral("seed")) && !build && !install)
        return QStringLiteral("--seed belongs to 'build' and 'install'");
    const bool cube = command == QLatin1String("cube");
    if (parser.isSet(QStringLiteral("strict")) && !build && !install && !cube && command != QLatin1String("name"))
        return QStringLiteral("--strict belongs to 'build', 'install', 'cube' and 'name'");
    if ((parser.isSet(QStringLiteral("name")) || parser.isSet(QStringLiteral("cards"))
         || parser.isSet(QStringLiteral("allow-missing")))
        && !cube)
        return QStringLiteral("--name, --cards and --allow-missing belong to 'cube'");
    return QString();
}

} // namespace

// All checks come before the command runs, so a wrong command line ends in usage with no store
// opened.
int runSetsTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    // A single dash before a word means a long option: "-seed 5" reads as "--seed 5", not as a run
    // of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options with a value name take a value, the others are switches. They have no descriptions
    // because the help comes from kHelp, not from the parser.
    parser.addOptions({QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}),
                       QCommandLineOption(QStringLiteral("settings"), QString(), QStringLiteral("file")),
                       QCommandLineOption(QStringLiteral("out"), QString(), QStringLiteral("folder")),
                       QCommandLineOption(QStringLiteral("sheets")),
                       QCommandLineOption(QStringLiteral("seed"), QString(), QStringLiteral("n")),
                       QCommandLineOption(QStringLiteral("strict")),
                       QCommandLineOption(QStringLiteral("name"), QString(), QStringLiteral("name")),
                       QCommandLineOption(QStringLiteral("cards"), QString(), QStringLiteral("file")),
                       QCommandLineOption(QStringLiteral("allow-missing"))});
    // parse reports a failure to its caller, where process would end the program, so the message
    // can go to err.
    if (!parser.parse(arguments))
        return usage(err, parser.errorText());
    // Asked before the command is looked at, so --help works without a command or beside an
    // unknown one. An unknown option has already failed above.
    if (parser.isSet(QStringLiteral("help"))) {
        out << kHelp;
        return kOk;
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(err, QStringLiteral("no command given"));
    Request request;
    request.command = args.first();
    request.operands = args.mid(1);
    const QString problem = optionProblem(parser, request.command);
    if (!problem.isEmpty())
        return usage(err, problem);
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // Read in base ten: 12 passes, while 1.5, a word or a number beyond 64 bits fails. A
        // failed conversion gives 0, which can also be typed, so only ok tells them apart.
        request.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            return usage(err, QStringLiteral("--seed takes a whole number"));
    }
    // No default values are registered, so options not given come out empty or false. Only the
    // seed has another default, which is why it is set under a condition above.
    request.outFolder = parser.value(QStringLiteral("out"));
    request.sheets = parser.isSet(QStringLiteral("sheets"));
    request.strict = parser.isSet(QStringLiteral("strict"));
    request.settingsPath = settingsPath(parser);
    request.cubeName = parser.value(QStringLiteral("name"));
    request.allowMissing = parser.isSet(QStringLiteral("allow-missing"));
    request.cardFiles = parser.values(QStringLiteral("cards"));
    // "--cards a.json b.json": the files after the cube's list are card data too.
    if (request.command == QLatin1String("cube") && !request.cardFiles.isEmpty()) {
        // For "cube list.txt --cards a.json b.json" the parser gives a.json as card file and
        // list.txt, b.json as operands; afterwards both JSON files are card files and list.txt is
        // the one operand. The extra files must be taken before operands is cut. Without --cards a
        // second operand stays and is refused below.
        request.cardFiles += request.operands.mid(1);
        request.operands = request.operands.mid(0, 1);
    }

    for (const Command& command : kCommands) {
        if (request.command != QLatin1String(command.name))
            continue;
        // Counted only after the cube's card files have been moved out. A set name with a space
        // must be quoted: "register Two Words" has two operands and is refused.
        if (request.operands.size() < command.fewest || (command.most != kAny && request.operands.size() > command.most))
            return usage(err, QStringLiteral("'%1' takes %2").arg(request.command, QLatin1String(command.takes)));
        return command.run(request, out, err);
    }
    // Names are compared exactly, so "Build" ends here as well.
    return usage(err, QStringLiteral("unknown command '%1'").arg(request.command));
}
