/*
 * Turns the command line into host options or into one refusal with its reason. parse() has
 * QCommandLineParser split the arguments by the option table, answers a request for help, and then
 * runs the step functions in turn on one shared options object. The first step to return a text
 * ends the parse, so later steps can rely on what earlier ones stored: readPacks uses the resume
 * flag and the sets folder, readPackSize the pack list. Several steps look at the disk too, so a
 * wrong folder or set file is told before the host listens.
 */
#include "HostOptions.h"

#include "core/cards/SetData.h"
#include "core/server/HostRequest.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace {

const QString kHelp = QStringLiteral(
    "Hosts a Quillmoor draft with no window: listens for players, starts the draft when enough\n"
    "have joined (or when \"start\" is typed), and prints one line per event. It ends with status 0\n"
    "once the draft is over and every player has sent its deck's code or left.\n"
    "Standard input takes \"start\" (start now with the players in), \"kick N\" (close slot N's\n"
    "connection; during the draft its seat drafts on by itself), \"waiting\" (which seats the draft\n"
    "waits for, and how long), \"allow NAME\" (give NAME's seat back to a player who asks without\n"
    "its seat key), \"again\" (one more draft with the same table after this one) and \"quit\"\n"
    "(close the table).\n"
    "With --resume it goes on with a draft whose host was stopped: the same seats, packs and picks.");

HostOptions::Parsed refuse(const QString& why)
{
    HostOptions::Parsed parsed;
    parsed.error = why;
    return parsed;
}

// A set name becomes a PAKS field and a file stem; "|" or "~" would break the message.
bool usableSetName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('|')) && !name.contains(QLatin1Char('~'));
}

// Every option, in the order the help lists them.
QList<QCommandLineOption> optionTable()
{
    // An entry with a value name takes a value; one without is a plain switch. Only the port has
    // its default in this table, so readPort can read it without asking whether it was given; the
    // other steps supply their own defaults.
    return {
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")},
        {{QStringLiteral("p"), QStringLiteral("port")}, QStringLiteral("Port to listen on, above 1000 (default 5252)."),
         QStringLiteral("port"), QStringLiteral("5252")},
        {QStringLiteral("packs"), QStringLiteral("The sets of packs 1, 2, 3 ... (3 to 6 names, comma-separated)."),
         QStringLiteral("sets")},
        {QStringLiteral("rochester"), QStringLiteral("A Rochester draft (default Booster).")},
        {QStringLiteral("seconds"), QStringLiteral("Rochester: seconds per pick, 1 to 30 (default 5)."),
         QStringLiteral("n")},
        {QStringLiteral("untimed"), QStringLiteral("Rochester: no time limit on a pick.")},
        {QStringLiteral("pick-seconds"),
         QStringLiteral("Booster: a pick timer of n seconds for a full pack, 20 to 120; fewer as the pack shrinks "
                        "(default: no timer)."),
         QStringLiteral("n")},
        {QStringLiteral("real"), QStringLiteral("Try real packs from the sets' print sheets.")},
        {QStringLiteral("pack-size"),
         QStringLiteral("Cards in each pack a cube deals, %1 to %2 (default %2).")
             .arg(DraftSetup::kMinCubePackSize)
             .arg(DraftSetup::kMaxCubePackSize),
         QStringLiteral("n")},
        {QStringLiteral("fix-seats"),
         QStringLiteral("Seat the players in the order they took their slots instead of at random.")},
        {QStringLiteral("start-at"), QStringLiteral("Start the draft as soon as this many players (1 to 8) are in."),
         QStringLiteral("n")},
        {QStringLiteral("drafts"),
         QStringLiteral("Run this many drafts in a row with the same table (default 1); \"again\" on standard "
                        "input adds one."),
         QStringLiteral("n")},
        {QStringLiteral("sets"), QStringLiteral("Folder of the set data files (default: the working folder)."),
         QStringLiteral("dir")},
        {QStringLiteral("settings"),
         QStringLiteral("The host's settings file (default %1).").arg(HostOptions::defaultSettingsPath()),
         QStringLiteral("file")},
        {QStringLiteral("listen"),
         QStringLiteral("Listen only on these IPv4 addresses, comma-separated (default: every interface)."),
         QStringLiteral("addresses")},
        {QStringLiteral("logs"),
         QStringLiteral("Folder for the draft logs (default: draftlogs in the folder the host starts in)."),
         QStringLiteral("dir")},
        {QStringLiteral("resume"),
         QStringLiteral("Go on with the interrupted draft of the journal given as the argument (without one: the newest "
                        "unfinished journal in the --logs folder); the options of the draft come from the journal.")},
        {QStringLiteral("resume-if-any"),
         QStringLiteral("Go on with the newest unfinished journal in the --logs folder when there is one that can "
                        "be resumed, else host a new draft as without it (for a service that is started again "
                        "after a crash).")},
        {QStringLiteral("wait"),
         QStringLiteral("With --resume: seconds the seats wait for their players before they draft on their own "
                        "(default 60; 0: at once). Every player back ends the wait early."),
         QStringLiteral("n")},
        {QStringLiteral("stats"),
         QStringLiteral("At the end, print the draft's wall and CPU time and the peak memory on the error output.")},
    };
}

// Each step reads its options into the host's and returns the refusal, empty when they are fine.
using Step = QString (*)(const QCommandLineParser& parser, HostOptions& o);

bool isSet(const QCommandLineParser& parser, const char* name) { return parser.isSet(QLatin1String(name)); }

// Gives an empty string for an option that was not typed and has no default in the table.
QString value(const QCommandLineParser& parser, const char* name) { return parser.value(QLatin1String(name)); }

// The same checks as the server window's Listen, with the host not playing.
QString readPort(const QCommandLineParser& parser, HostOptions& o)
{
    // The text is kept beside the number because the host stores the port in its settings as
    // typed.
    o.portText = value(parser, "port");
    const HostRequest::Outcome outcome = HostRequest::check(false, QString(), o.portText);
    if (!outcome.port)
        return QStringLiteral("--port %1: %2").arg(o.portText, outcome.refusal.text);
    o.port = *outcome.port;
    return QString();
}

QString readSetsFolder(const QCommandLineParser& parser, HostOptions& o)
{
    // An empty setsDir stands for the working folder; readPacks and readPackSize both replace it
    // that way.
    if (!isSet(parser, "sets"))
        return QString();
    o.setsDir = value(parser, "sets");
    if (!QFileInfo(o.setsDir).isDir())
        return QStringLiteral("--sets %1: no such folder").arg(o.setsDir);
    // Made absolute, so the path still means the same folder after the working folder changes.
    o.setsDir = QFileInfo(o.setsDir).absoluteFilePath();
    return QString();
}

// Every pack's set must have a readable set data file in the sets folder.
QString readPacks(const QCommandLineParser& parser, HostOptions& o)
{
    // A resumed draft's packs are the journal's.
    if (o.resume && !isSet(parser, "packs"))
        return QString();
    // --resume-if-any is no excuse for leaving the packs out: it may find no journal to resume,
    // and the new draft then needs them.
    if (!isSet(parser, "packs"))
        return QStringLiteral("--packs is required, for example --packs \"Marrowdeep,Saltglass Coast,Marrowdeep\"");
    // Empty parts are kept by the split, so "A,,B" counts as three names and its blank middle one
    // is refused below.
    QStringList names = value(parser, "packs").split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    if (names.size() < DraftSetup::kMinPacks || names.size() > DraftSetup::kPackChoosers)
        return QStringLiteral("--packs takes %1 to %2 set names, got %3")
            .arg(DraftSetup::kMinPacks)
            .arg(DraftSetup::kPackChoosers)
            .arg(names.size());
    const QString folder = o.setsDir.isEmpty() ? QDir::currentPath() : o.setsDir;
    for (const QString& name : names) {
        if (!usableSetName(name))
            return QStringLiteral("--packs: \"%1\" cannot be a set name").arg(name);
        // An empty path means no file was found under the name, so the message puts one together
        // from the file stem instead.
        const QString file = SetData::filePath(name, SetData::kDataExtension, folder);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return QStringLiteral("--packs: no set data file %1 for \"%2\"")
                .arg(file.isEmpty() ? SetData::fileStem(name) + SetData::kDataExtension : file, name);
        // The pools are loaded only as a test and dropped again. A damaged file is refused now
        // rather than when the table is full.
        if (!SetData::loadPools(name, folder))
            return QStringLiteral("--packs: the set data file %1 for \"%2\" cannot be read").arg(file, name);
    }
    // The count is taken before the list is padded: three names give packCount 3, while packSets
    // grows with empty names to kPackChoosers entries. Readers of the list have to go by packCount
    // or skip the empty ones.
    o.setup.packCount = int(names.size());
    o.setup.packSets = names;
    while (o.setup.packSets.size() < DraftSetup::kPackChoosers)
        o.setup.packSets.append(QString());
    return QString();
}

QString readDraftRules(const QCommandLineParser& parser, HostOptions& o)
{
    const bool rochester = isSet(parser, "rochester");
    const bool seconds = isSet(parser, "seconds");
    const bool untimed = isSet(parser, "untimed");
    o.setup.type = rochester ? DraftType::Rochester : DraftType::Booster;
    // Options that would have no effect are refused rather than ignored, so a forgotten
    // --rochester is noticed.
    if ((seconds || untimed) && !rochester)
        return QStringLiteral("--seconds and --untimed are for a Rochester draft (--rochester)");
    if (seconds && untimed)
        return QStringLiteral("--seconds and --untimed exclude each other");
    o.setup.timed = !untimed;
    if (seconds) {
        bool ok = false;
        // toInt returns 0 for text that is no number; ok tells that apart, and the refusal quotes
        // what was typed.
        const int n = value(parser, "seconds").toInt(&ok);
        if (!ok || n < 1 || n > 30)
            return QStringLiteral("--seconds takes 1 to 30, got %1").arg(value(parser, "seconds"));
        // timeValue runs against the seconds: 30 seconds are stored as 0, 5 as 25 and 1 as 29. The
        // range check above keeps it between 0 and 29.
        o.setup.timeValue = 30 - n;
    }
    if (isSet(parser, "pick-seconds")) {
        if (rochester)
            return QStringLiteral("--pick-seconds is for a Booster draft (use --seconds with --rochester)");
        bool ok = false;
        const int n = value(parser, "pick-seconds").toInt(&ok);
        if (!ok || n < DraftSetup::kMinBoosterSeconds || n > DraftSetup::kMaxBoosterSeconds)
            return QStringLiteral("--pick-seconds takes %1 to %2, got %3")
                .arg(DraftSetup::kMinBoosterSeconds)
                .arg(DraftSetup::kMaxBoosterSeconds)
                .arg(value(parser, "pick-seconds"));
        // Both fields are set together, so boosterSeconds from the command line counts only with
        // the timer switched on.
        o.setup.boosterTimed = true;
        o.setup.boosterSeconds = n;
    }
    o.setup.fixSeats = isSet(parser, "fix-seats");
    o.realPacks = isSet(parser, "real");
    return QString();
}

// Only a cube's packs have a size to choose: a set's packs are as its file makes them.
QString readPackSize(const QCommandLineParser& parser, HostOptions& o)
{
    // Has to run after readPacks, which fills the pack list that is searched here.
    if (!isSet(parser, "pack-size"))
        return QString();
    bool ok = false;
    const int n = value(parser, "pack-size").toInt(&ok);
    if (!ok || n < DraftSetup::kMinCubePackSize || n > DraftSetup::kMaxCubePackSize)
        return QStringLiteral("--pack-size takes %1 to %2, got %3")
            .arg(DraftSetup::kMinCubePackSize)
            .arg(DraftSetup::kMaxCubePackSize)
            .arg(value(parser, "pack-size"));
    // The same fallback as in readPacks, so both steps look at the same files.
    const QString folder = o.setsDir.isEmpty() ? QDir::currentPath() : o.setsDir;
    // One cube among the packs is enough. The empty names that pad the list are passed over, and a
    // file that cannot be read counts as no cube.
    const bool anyCube = std::any_of(o.setup.packSets.cbegin(), o.setup.packSets.cend(), [&](const QString& set) {
        const std::optional<QByteArray> bytes = set.isEmpty() ? std::nullopt : SetData::readFile(set, folder);
        return bytes && SetData::isCube(*bytes);
    });
    if (!anyCube)
        return QStringLiteral("--pack-size is for a cube's packs, and none of --packs is a cube");
    o.setup.cubePackSize = n;
    return QString();
}

QString readStartAt(const QCommandLineParser& parser, HostOptions& o)
{
    // Without the option startAt keeps its initial value; the host starts by itself only for a
    // value above 0.
    if (!isSet(parser, "start-at"))
        return QString();
    bool ok = false;
    // Written before it is checked, which does no harm: parse() throws the whole options object
    // away on a refusal.
    o.startAt = value(parser, "start-at").toInt(&ok);
    if (!ok || o.startAt < 1 || o.startAt > 8)
        return QStringLiteral("--start-at takes 1 to 8 players, got %1").arg(value(parser, "start-at"));
    return QString();
}

QString readDrafts(const QCommandLineParser& parser, HostOptions& o)
{
    if (!isSet(parser, "drafts"))
        return QString();
    bool ok = false;
    o.drafts = value(parser, "drafts").toInt(&ok);
    // The limit holds for the command line only; "again" raises the host's own count without
    // looking at it.
    if (!ok || o.drafts < 1 || o.drafts > HostOptions::kMaxDrafts)
        return QStringLiteral("--drafts takes 1 to %1, got %2").arg(HostOptions::kMaxDrafts).arg(value(parser, "drafts"));
    return QString();
}

QString readSettingsPath(const QCommandLineParser& parser, HostOptions& o)
{
    // A file that does not exist yet is accepted; only a folder in its place is refused.
    o.settingsPath = isSet(parser, "settings") ? value(parser, "settings") : HostOptions::defaultSettingsPath();
    if (QFileInfo(o.settingsPath).isDir())
        return QStringLiteral("--settings %1: a folder, not a file").arg(o.settingsPath);
    return QString();
}

QString readListenAddresses(const QCommandLineParser& parser, HostOptions& o)
{
    // The list is never left empty: without the option it holds the one entry that stands for
    // every IPv4 interface.
    if (!isSet(parser, "listen")) {
        o.listenOn.append(QHostAddress(QHostAddress::AnyIPv4));
        return QString();
    }
    for (const QString& text : value(parser, "listen").split(QLatin1Char(','))) {
        const QHostAddress address(text.trimmed());
        // One bad entry refuses the whole list. A trailing comma leaves an empty part, which makes
        // a null address and is refused as well.
        if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
            return QStringLiteral("--listen: \"%1\" is not an IPv4 address").arg(text.trimmed());
        o.listenOn.append(address);
    }
    return QString();
}

QString readLogsAndStats(const QCommandLineParser& parser, HostOptions& o)
{
    o.stats = isSet(parser, "stats");
    // Taken before the host moves into the sets folder, so that a relative folder means what was typed.
    const QString typed = value(parser, "logs");
    o.logsDir = QFileInfo(isSet(parser, "logs") ? typed : QStringLiteral("draftlogs")).absoluteFilePath();
    // A folder that does not exist passes; only something else already standing at that path is
    // refused.
    if (QFileInfo(o.logsDir).exists() && !QFileInfo(o.logsDir).isDir())
        return QStringLiteral("--logs %1: a file, not a folder").arg(typed);
    return QString();
}

// QCommandLineParser has no options with an optional value, so --resume is a plain switch and its
// journal comes as a positional argument. That is why the positional arguments are checked here,
// for every command line.
QString readResume(const QCommandLineParser& parser, HostOptions& o)
{
    o.resume = isSet(parser, "resume");
    o.resumeIfAny = isSet(parser, "resume-if-any");
    if (o.resume && o.resumeIfAny)
        return QStringLiteral("--resume and --resume-if-any are one or the other");
    const QStringList positional = parser.positionalArguments();
    // No other option makes use of a positional argument, so a stray word is an error unless
    // --resume is given.
    if (!o.resume && !positional.isEmpty())
        return QStringLiteral("unexpected argument \"%1\"").arg(positional.first());
    if (positional.size() > 1)
        return QStringLiteral("--resume takes one journal, got %1").arg(positional.size());
    // Without an argument journal stays empty, which tells the host to look for the newest
    // unfinished one.
    if (!positional.isEmpty()) {
        // Taken before the host moves into the sets folder, as the logs folder is.
        o.journal = QFileInfo(positional.first()).absoluteFilePath();
        if (!QFileInfo(o.journal).isFile())
            return QStringLiteral("--resume %1: no such file").arg(positional.first());
    }
    if (isSet(parser, "wait")) {
        bool ok = false;
        o.waitSeconds = value(parser, "wait").toInt(&ok);
        // Asked before the range, so a --wait with no resume option gets this answer whatever its
        // value is. It is accepted with either of the two resume options.
        if (!o.resume && !o.resumeIfAny)
            return QStringLiteral("--wait is for a resumed draft (--resume)");
        if (!ok || o.waitSeconds < 0 || o.waitSeconds > 3600)
            return QStringLiteral("--wait takes 0 to 3600 seconds, got %1").arg(value(parser, "wait"));
    }
    return QString();
}

// In this order: the packs are looked for in the sets folder, and a resumed draft needs none.
const std::array<Step, 11> kSteps = {
    readResume, readPort, readSetsFolder, readPacks, readPackSize, readDraftRules, readStartAt, readDrafts,
    readSettingsPath, readListenAddresses, readLogsAndStats,
};

} // namespace

// GenericConfigLocation is the folder shared by all programs, with no application name in it, so
// the program's own folder is spelt out here.
QString HostOptions::defaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quillmoor/quillmoor-host.ini");
}

HostOptions::Parsed HostOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(kHelp);
    parser.addOptions(optionTable());
    // parse() only reports a bad command line, where process() would print the error and exit the
    // program by itself.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Answered before the steps run, so --help works without the --packs that readPacks would
    // otherwise demand.
    if (parser.isSet(QStringLiteral("help"))) {
        Parsed parsed;
        parsed.help = true;
        parsed.helpText = parser.helpText();
        return parsed;
    }
    HostOptions o;
    // The order of kSteps also decides which of several mistakes is told, as only the first
    // refusal is returned.
    for (const Step step : kSteps) {
        const QString problem = step(parser, o);
        if (!problem.isEmpty())
            return refuse(problem);
    }
    Parsed parsed;
    // Reached only when every step has passed, so options that were refused are never handed out.
    parsed.options = std::move(o);
    return parsed;
}
