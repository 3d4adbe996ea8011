// quillmoor-bot: headless players that join a draft and pick on their own, so that one person
// can fill a table, and tests and benchmarks can run whole drafts.
#include "Bot.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmoor-bot"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Joins a Quillmoor draft with headless players that pick on their own.\n"
        "Each player is NAME@ADDRESS; on one machine give each its own loopback address\n"
        "(127.0.0.2, 127.0.0.3, ...), since the server refuses a second connection from an\n"
        "address it already has. Without players, --count bots Bot1@127.0.0.2 ... join."));
    parser.addHelpOption();
    parser.addOption({{QStringLiteral("p"), QStringLiteral("port")}, QStringLiteral("Server port (default 5252)."),
                      QStringLiteral("port"), QStringLiteral("5252")});
    parser.addOption({{QStringLiteral("n"), QStringLiteral("count")}, QStringLiteral("Number of bots when none is named (1 to 8, default 1)."),
                      QStringLiteral("count"), QStringLiteral("1")});
    parser.addOption({{QStringLiteral("d"), QStringLiteral("delay")}, QStringLiteral("Milliseconds to wait before each pick (default 300)."),
                      QStringLiteral("ms"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("pace"),
                      QStringLiteral("fast (default): answer each Rochester review at once; human: wait out its "
                                     "countdown, 20 seconds timed, 5 untimed."),
                      QStringLiteral("pace"), QStringLiteral("fast")});
    parser.addPositionalArgument(QStringLiteral("players"), QStringLiteral("NAME@ADDRESS ..."), QStringLiteral("[players...]"));
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        err << "quillmoor-bot: bad port " << parser.value(QStringLiteral("port")) << "\n";
        return 2;
    }
    const int delay = parser.value(QStringLiteral("delay")).toInt(&ok);
    if (!ok || delay < 0) {
        err << "quillmoor-bot: bad delay " << parser.value(QStringLiteral("delay")) << "\n";
        return 2;
    }
    const QString pace = parser.value(QStringLiteral("pace"));
    if (pace != QLatin1String("fast") && pace != QLatin1String("human")) {
        err << "quillmoor-bot: --pace takes fast or human, got " << pace << "\n";
        return 2;
    }

    QList<QPair<QString, QString>> players;
    for (const QString& arg : parser.positionalArguments()) {
        const qsizetype at = arg.lastIndexOf(QLatin1Char('@'));
        const QString name = arg.left(at);
        const QString address = at < 0 ? QString() : arg.mid(at + 1);
        if (at <= 0 || name.size() > 12 || name.contains(QLatin1Char('~')) || QHostAddress(address).isNull()) {
            err << "quillmoor-bot: expected NAME@ADDRESS (name of 1 to 12 characters without \"~\"), got " << arg << "\n";
            return 2;
        }
        players.append({name, address});
    }
    if (players.isEmpty()) {
        const int count = parser.value(QStringLiteral("count")).toInt(&ok);
        if (!ok || count < 1 || count > 8) {
            err << "quillmoor-bot: --count takes 1 to 8\n";
            return 2;
        }
        for (int i = 0; i < count; ++i)
            players.append({QStringLiteral("Bot%1").arg(i + 1), QStringLiteral("127.0.0.%1").arg(i + 2)});
    }

    QList<Bot*> bots;
    int running = 0;
    int failures = 0;
    for (const auto& [name, address] : players) {
        auto* bot = new Bot(name, address, quint16(port), delay, &app);
        bot->setHumanPace(pace == QLatin1String("human"));
        // A bot lost during the draft, or started again while it runs, takes its seat back.
        bot->setRejoins(true);
        bots.append(bot);
        ++running;
        QObject::connect(bot, &Bot::finished, &app, [&, bot](bool fine, const QString& why) {
            QTextStream out(stdout);
            out << bot->name() << ": " << why << " after " << bot->picks() << " picks\n";
            out.flush();
            if (!fine)
                ++failures;
            bot->disconnect();
            if (--running == 0)
                QCoreApplication::exit(failures ? 1 : 0);
        });
        bot->start();
    }
    return app.exec();
}
