// quillmoor-bot: headless players that join a draft and pick on their own, so that one person
// can fill a table, and tests and benchmarks can run whole drafts.
#include "Bot.h"

#include "core/shell/PeakMemory.h"
#include "core/shell/PlainEventLoop.h"

#include "core/protocol/Wire.h"

#include "core/cards/RatingLookup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

// The address becomes the host its bot connects to.
struct Player {
    QString name;
    QString address;
};

// What the command line asks for, checked.
struct BotRun {
    quint16 port = 0;
    // In milliseconds, while rejoinForSeconds below is in seconds until runBots converts it.
    int delay = 0;
    bool humanPace = false;
    QString decks;
    // Empty when the option is absent, which makes the bot create a temporary store of its own.
    QString settings;
    bool record = false;
    bool stats = false;
    int rejoinForSeconds = 0;
    QList<Player> players;
    PickChoice::Ratings ratings;
};

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Joins a Quillmoor draft with headless players that pick on their own.\n"
        "Each player is NAME@ADDRESS; on one machine give each its own loopback address\n"
        "(127.0.0.2, 127.0.0.3, ...), since the server refuses a second connection from an\n"
        "address it already has. Without players, --count bots Bot1@127.0.0.2 ... join."));
    parser.addHelpOption();
    // Defaults are text and go through the same parsing and checks in readCommandLine as typed
    // values, so a new default must pass them too. The entries without a value name, record and
    // stats, are plain switches read with isSet.
    parser.addOptions({
        {{QStringLiteral("p"), QStringLiteral("port")}, QStringLiteral("Server port (default 5252)."),
         QStringLiteral("port"), QStringLiteral("5252")},
        {{QStringLiteral("n"), QStringLiteral("count")}, QStringLiteral("Number of bots when none is named (1 to 8, default 1)."),
         QStringLiteral("count"), QStringLiteral("1")},
        {{QStringLiteral("d"), QStringLiteral("delay")}, QStringLiteral("Milliseconds to wait before each pick (default 300)."),
         QStringLiteral("ms"), QStringLiteral("300")},
        {QStringLiteral("decks"),
         QStringLiteral("Folder where each bot saves its deck after the draft, as NAME.dec (default: the working folder)."),
         QStringLiteral("dir"), QStringLiteral(".")},
        {QStringLiteral("settings"),
         QStringLiteral("The one bot's settings file, where it keeps its seat key, so that the bot started "
                        "again after a crash takes its seat back (default: a store that goes with the bot)."),
         QStringLiteral("file")},
        {QStringLiteral("record"), QStringLiteral("Also print every pack a bot opens, every card it takes and every deck code it hears of.")},
        {QStringLiteral("stats"), QStringLiteral("At the end, print the peak memory on the error output.")},
        {QStringLiteral("rejoin-for"),
         QStringLiteral("When the server is lost during the draft, keep trying to take the seat back for this many "
                        "seconds (a host started again with --resume; give its --wait). Default 0: three quick tries."),
         QStringLiteral("seconds"), QStringLiteral("0")},
        {QStringLiteral("ratings"),
         QStringLiteral("A ratings file (ratings.txt, as quillmoor-sets ratings writes it) whose cards the bots "
                        "take by how early the table took them."),
         QStringLiteral("file")},
        {QStringLiteral("pace"),
         QStringLiteral("fast (default): answer each Rochester review at once; human: wait out its "
                        "countdown, 20 seconds timed, 5 untimed."),
         QStringLiteral("pace"), QStringLiteral("fast")},
    });
    parser.addPositionalArgument(QStringLiteral("players"), QStringLiteral("NAME@ADDRESS ..."), QStringLiteral("[players...]"));
}

// The players named on the command line, else --count bots on loopback addresses of their own.
std::optional<QList<Player>> readPlayers(const QCommandLineParser& parser, QTextStream& err)
{
    QList<Player> players;
    for (const QString& arg : parser.positionalArguments()) {
        const qsizetype at = arg.lastIndexOf(QLatin1Char('@'));
        const QString name = arg.left(at);
        const QString address = at < 0 ? QString() : arg.mid(at + 1);
        if (at <= 0 || QHostAddress(address).isNull()) {
            err << "quillmoor-bot: expected NAME@ADDRESS, got " << arg << "\n";
            return std::nullopt;
        }
        // The server's own rule, said before anything is sent.
        if (const QString refusal = Wire::nameRefusal(name); !refusal.isEmpty()) {
            err << "quillmoor-bot: " << arg << ": " << refusal << "\n";
            return std::nullopt;
        }
        players.append({name, address});
    }
    // Named players win over --count, whose value is then not even checked.
    if (!players.isEmpty())
        return players;
    bool ok = false;
    const int count = parser.value(QStringLiteral("count")).toInt(&ok);
    if (!ok || count < 1 || count > 8) {
        err << "quillmoor-bot: --count takes 1 to 8\n";
        return std::nullopt;
    }
    for (int i = 0; i < count; ++i)
        players.append({QStringLiteral("Bot%1").arg(i + 1), QStringLiteral("127.0.0.%1").arg(i + 2)});
    return players;
}

// The run asked for, or nothing once the fault is told on the error output.
std::optional<BotRun> readCommandLine(const QCommandLineParser& parser, QTextStream& err)
{
    BotRun run;
    bool ok = false;
    // Read as a wide number and narrowed only after the range check: 65541 cast straight to 16
    // bits would pass as port 5.
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        err << "quillmoor-bot: bad port " << parser.value(QStringLiteral("port")) << "\n";
        return std::nullopt;
    }
    run.port = quint16(port);
    // Zero is allowed and changes how a bot works: steps asked for while messages are being
    // handled then run right after that read instead of on a timer.
    run.delay = parser.value(QStringLiteral("delay")).toInt(&ok);
    if (!ok || run.delay < 0) {
        err << "quillmoor-bot: bad delay " << parser.value(QStringLiteral("delay")) << "\n";
        return std::nullopt;
    }
    const QString pace = parser.value(QStringLiteral("pace"));
    if (pace != QLatin1String("fast") && pace != QLatin1String("human")) {
        err << "quillmoor-bot: --pace takes fast or human, got " << pace << "\n";
        return std::nullopt;
    }
    run.humanPace = pace == QLatin1String("human");
    run.rejoinForSeconds = parser.value(QStringLiteral("rejoin-for")).toInt(&ok);
    // The upper bound also keeps the conversion to milliseconds in runBots at 3,600,000 or less,
    // well within an int.
    if (!ok || run.rejoinForSeconds < 0 || run.rejoinForSeconds > 3600) {
        err << "quillmoor-bot: --rejoin-for takes 0 to 3600 seconds, got " << parser.value(QStringLiteral("rejoin-for"))
            << "\n";
        return std::nullopt;
    }
    run.decks = parser.value(QStringLiteral("decks"));
    // Checked before anyone joins, so that a mistyped folder shows now and not when the draft is
    // over. An empty value fails here as well, so each bot started by this program has a deck
    // folder.
    if (!QFileInfo(run.decks).isDir()) {
        err << "quillmoor-bot: --decks " << run.decks << ": no such folder\n";
        return std::nullopt;
    }
    std::optional<QList<Player>> players = readPlayers(parser, err);
    if (!players)
        return std::nullopt;
    run.players = std::move(*players);
    if (parser.isSet(QStringLiteral("ratings"))) {
        QString problem;
        run.ratings = RatingLookup::load(parser.value(QStringLiteral("ratings")), &problem);
        // Empty ratings after a load mean failure, with the reason in problem. When the option is
        // not given they stay empty too, and the bots choose without them.
        if (!run.ratings) {
            err << "quillmoor-bot: --ratings " << problem << "\n";
            return std::nullopt;
        }
    }
    run.settings = parser.value(QStringLiteral("settings"));
    // Has to follow readPlayers, because the number of bots may come from --count as well as from
    // names.
    if (!run.settings.isEmpty() && run.players.size() != 1) {
        // One store keeps one seat key.
        err << "quillmoor-bot: --settings takes one player only\n";
        return std::nullopt;
    }
    run.record = parser.isSet(QStringLiteral("record"));
    run.stats = parser.isSet(QStringLiteral("stats"));
    return run;
}

// Starts every bot and runs until the last one is done: 0 when all of them ended well.
int runBots(const BotRun& run, QCoreApplication& app)
{
    // The finished handlers below hold these two by reference, which works because the event loop
    // they are called from runs inside this function.
    int running = 0;
    int failures = 0;
    for (const Player& player : run.players) {
        // The application is the parent and owns the bot, so a bot that has finished stays in
        // memory until the application object goes.
        auto* bot = new Bot(player.name, player.address, run.port, run.delay, &app, run.settings);
        bot->setHumanPace(run.humanPace);
        // A bot lost during the draft, or started again while it runs, takes its seat back.
        bot->setRejoins(true);
        // With 0 seconds the bot falls back on its fixed number of tries, Bot::kRejoinAttempts.
        bot->setRejoinFor(run.rejoinForSeconds * 1000);
        bot->setDeckFolder(run.decks);
        bot->setRecording(run.record);
        bot->setPickRatings(run.ratings);
        ++running;
        QObject::connect(bot, &Bot::deckSaved, &app, [bot](const QString& path, qint32 code) {
            QTextStream out(stdout);
            out << bot->name() << ": saved " << path << ", code " << code << "\n";
        });
        // Reached when the connection is gone for good, and also when a deck could not be built or
        // saved, in which case the link may still be open.
        QObject::connect(bot, &Bot::finished, &app, [&, bot](bool fine, const QString& why) {
            QTextStream out(stdout);
            out << bot->name() << ": " << why << " after " << bot->cardsHeld() << " picks\n";
            out.flush();
            if (!fine)
                ++failures;
            // Cuts the bot's outgoing signals so that it is counted once. A bot that failed on its
            // deck and then lost its server would otherwise lower running twice, and with two bots
            // that would end the loop while the other still plays.
            bot->disconnect();
            // Failures only count up until the last bot reports, so one failed bot does not stop
            // the rest, but the exit status is still 1.
            if (--running == 0)
                QCoreApplication::exit(failures ? 1 : 0);
        });
        // Comes last, once the settings and both handlers are in place, so nothing the bot reports
        // is missed.
        bot->start();
    }
    return app.exec();
}


} // namespace

int main(int argc, char* argv[])
{
    // Comes before the application object because Qt settles the main thread's event dispatcher
    // while constructing it.
    usePlainEventLoop();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmoor-bot"));

    QCommandLineParser parser;
    describeOptions(parser);
    // Ends the program by itself on --help or an unknown option, so the code after it sees only
    // options declared above.
    parser.process(app);

    QTextStream err(stderr);
    const std::optional<BotRun> run = readCommandLine(parser, err);
    // Status 2 marks a command line that was refused, apart from the 1 that runBots gives when a
    // bot failed.
    if (!run)
        return 2;
    const int status = runBots(*run, app);
    // Read after the event loop has ended, so the figure covers the whole run. It goes to the
    // error output and leaves the bots' lines on standard output unmixed.
    if (run->stats) {
        err << "stats: peak memory " << PeakMemory::peakKb() << " kB\n";
    }
    return status;
}
