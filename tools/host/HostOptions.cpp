#include "HostOptions.h"

#include "core/cards/SetData.h"
#include "core/server/HostRequest.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kHelp = QStringLiteral(
    "Hosts a Quillmoor draft with no window: listens for players, starts the draft when enough\n"
    "have joined (or when \"start\" is typed), and prints one line per event. It ends with status 0\n"
    "once the draft is over and every player has sent its deck's code or left.\n"
    "Standard input takes \"start\" (start now with the players in) and \"quit\" (close the table).");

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

} // namespace

QString HostOptions::defaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quillmoor/quillmoor-host.ini");
}

HostOptions::Parsed HostOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(kHelp);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Port to listen on, above 1000 (default 5252)."), QStringLiteral("port"),
                                  QStringLiteral("5252"));
    const QCommandLineOption packs(QStringLiteral("packs"),
                                   QStringLiteral("The sets of packs 1, 2, 3 ... (3 to 6 names, comma-separated)."),
                                   QStringLiteral("sets"));
    const QCommandLineOption rochester(QStringLiteral("rochester"), QStringLiteral("A Rochester draft (default Booster)."));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Rochester: seconds per pick, 1 to 30 (default 5)."), QStringLiteral("n"));
    const QCommandLineOption untimed(QStringLiteral("untimed"), QStringLiteral("Rochester: no time limit on a pick."));
    const QCommandLineOption real(QStringLiteral("real"), QStringLiteral("Try real packs from the sets' print sheets."));
    const QCommandLineOption fixSeats(QStringLiteral("fix-seats"),
                                      QStringLiteral("Seat the players in the order they took their slots instead of at random."));
    const QCommandLineOption startAt(QStringLiteral("start-at"),
                                     QStringLiteral("Start the draft as soon as this many players (1 to 8) are in."),
                                     QStringLiteral("n"));
    const QCommandLineOption sets(QStringLiteral("sets"),
                                  QStringLiteral("Folder of the set data files (default: the working folder)."),
                                  QStringLiteral("dir"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("The host's settings file (default %1).").arg(defaultSettingsPath()),
                                      QStringLiteral("file"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Listen only on these IPv4 addresses, comma-separated (default: every interface)."),
                                    QStringLiteral("addresses"));
    const QCommandLineOption logs(QStringLiteral("logs"),
                                  QStringLiteral("Folder for the draft logs (default: draftlogs in the folder the host starts in)."),
                                  QStringLiteral("dir"));
    const QCommandLineOption stats(QStringLiteral("stats"),
                                   QStringLiteral("At the end, print the draft's wall and CPU time and the peak memory on the error output."));
    parser.addOptions({help, port, packs, rochester, seconds, untimed, real, fixSeats, startAt, sets, settings, listen, logs, stats});

    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(help)) {
        Parsed parsed;
        parsed.help = true;
        parsed.helpText = parser.helpText();
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    HostOptions o;

    // The same checks as the server window's Listen, with the host not playing.
    o.portText = parser.value(port);
    const HostRequest::Outcome outcome = HostRequest::check(false, QString(), o.portText);
    if (!outcome.port)
        return refuse(QStringLiteral("--port %1: %2").arg(o.portText, outcome.refusal.text));
    o.port = *outcome.port;

    if (parser.isSet(sets)) {
        o.setsDir = parser.value(sets);
        if (!QFileInfo(o.setsDir).isDir())
            return refuse(QStringLiteral("--sets %1: no such folder").arg(o.setsDir));
        o.setsDir = QFileInfo(o.setsDir).absoluteFilePath();
    }

    if (!parser.isSet(packs))
        return refuse(QStringLiteral("--packs is required, for example --packs \"Marrowdeep,Saltglass Coast,Marrowdeep\""));
    QStringList names = parser.value(packs).split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    if (names.size() < DraftSetup::kMinPacks || names.size() > DraftSetup::kPackChoosers)
        return refuse(QStringLiteral("--packs takes %1 to %2 set names, got %3")
                          .arg(DraftSetup::kMinPacks).arg(DraftSetup::kPackChoosers).arg(names.size()));
    const QString folder = o.setsDir.isEmpty() ? QDir::currentPath() : o.setsDir;
    for (const QString& name : names) {
        if (!usableSetName(name))
            return refuse(QStringLiteral("--packs: \"%1\" cannot be a set name").arg(name));
        const QString file = SetData::filePath(name, SetData::kDataExtension, folder);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return refuse(QStringLiteral("--packs: no set data file %1 for \"%2\"")
                              .arg(file.isEmpty() ? SetData::fileStem(name) + SetData::kDataExtension : file, name));
        if (!SetData::loadPools(name, folder))
            return refuse(QStringLiteral("--packs: the set data file %1 for \"%2\" cannot be read").arg(file, name));
    }
    o.setup.packCount = int(names.size());
    o.setup.packSets = names;
    while (o.setup.packSets.size() < DraftSetup::kPackChoosers)
        o.setup.packSets.append(QString());

    o.setup.type = parser.isSet(rochester) ? DraftType::Rochester : DraftType::Booster;
    if ((parser.isSet(seconds) || parser.isSet(untimed)) && !parser.isSet(rochester))
        return refuse(QStringLiteral("--seconds and --untimed are for a Rochester draft (--rochester)"));
    if (parser.isSet(seconds) && parser.isSet(untimed))
        return refuse(QStringLiteral("--seconds and --untimed exclude each other"));
    o.setup.timed = !parser.isSet(untimed);
    if (parser.isSet(seconds)) {
        bool ok = false;
        const int n = parser.value(seconds).toInt(&ok);
        if (!ok || n < 1 || n > 30)
            return refuse(QStringLiteral("--seconds takes 1 to 30, got %1").arg(parser.value(seconds)));
        o.setup.timeValue = 30 - n;
    }
    o.setup.fixSeats = parser.isSet(fixSeats);
    o.realPacks = parser.isSet(real);

    if (parser.isSet(startAt)) {
        bool ok = false;
        o.startAt = parser.value(startAt).toInt(&ok);
        if (!ok || o.startAt < 1 || o.startAt > 8)
            return refuse(QStringLiteral("--start-at takes 1 to 8 players, got %1").arg(parser.value(startAt)));
    }

    o.settingsPath = parser.isSet(settings) ? parser.value(settings) : defaultSettingsPath();
    if (QFileInfo(o.settingsPath).isDir())
        return refuse(QStringLiteral("--settings %1: a folder, not a file").arg(o.settingsPath));

    if (parser.isSet(listen)) {
        for (const QString& text : parser.value(listen).split(QLatin1Char(','))) {
            const QHostAddress address(text.trimmed());
            if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
                return refuse(QStringLiteral("--listen: \"%1\" is not an IPv4 address").arg(text.trimmed()));
            o.listenOn.append(address);
        }
    } else {
        o.listenOn.append(QHostAddress(QHostAddress::AnyIPv4));
    }

    o.stats = parser.isSet(stats);
    // Taken before the host moves into the sets folder, so that a relative folder means what was typed.
    o.logsDir = QFileInfo(parser.isSet(logs) ? parser.value(logs) : QStringLiteral("draftlogs")).absoluteFilePath();
    if (QFileInfo(o.logsDir).exists() && !QFileInfo(o.logsDir).isDir())
        return refuse(QStringLiteral("--logs %1: a file, not a folder").arg(parser.value(logs)));

    Parsed parsed;
    parsed.options = std::move(o);
    return parsed;
}
