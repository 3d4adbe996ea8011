// Eight-seat drafts between separate programs, timed against their floor: quillmoor-host and
// eight quillmoor-bot processes picking at once (--delay 0), a Booster and a Rochester draft of
// three 15-card packs, each run several times; beside them the same message pattern over bare
// loopback sockets (bench_floor); and the desktop program's start and its memory as a player.
//
//   bench_fullsize [runs] [booster] [rochester] [desktop]    (default: 10 runs of everything)
//
// One line per draft, for scripts:  booster 8 seats: 21.4 ms, floor 9.8 ms, ratio 2.18
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kSeats = 8;
constexpr int kPicks = kSeats * 45;
constexpr int kDeadlineMs = 60000;
const QString kPacks = QStringLiteral("Marrowdeep,Saltglass Coast,Marrowdeep");

QString built(const QString& relative) { return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + relative; }

QList<QHostAddress> loopbacks()
{
    QList<QHostAddress> list;
    for (int i = 1; i <= kSeats + 1; ++i)
        list.append(QHostAddress(QStringLiteral("127.0.0.%1").arg(i)));
    return list;
}

QString listenList()
{
    QStringList texts;
    for (const QHostAddress& a : loopbacks())
        texts.append(a.toString());
    return texts.join(QLatin1Char(','));
}

quint16 freePort()
{
    static int next = 20000 + int(QCoreApplication::applicationPid() % 20000);
    for (int tries = 0; tries < 1000; ++tries) {
        const quint16 port = quint16(next++);
        if (next > 60000)
            next = 20000;
        bool free = true;
        for (const QHostAddress& a : loopbacks()) {
            QTcpServer probe;
            if (!probe.listen(a, port)) {
                free = false;
                break;
            }
        }
        if (free)
            return port;
    }
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    long hostPeakKb = 0;
    long botPeakKb = 0;
    long desktopPeakKb = 0;
};

std::optional<long> peakOf(const QString& text)
{
    const auto m = QRegularExpression(QStringLiteral("peak memory (\\d+) kB")).match(text);
    return m.hasMatch() ? std::optional<long>(m.captured(1).toLong()) : std::nullopt;
}

// One draft: the host, then the players; done when the host has every code.
std::optional<Run> draft(bool rochester, bool withDesktop, QTextStream& err)
{
    QTemporaryDir work;
    const quint16 port = freePort();
    QProcess host;
    QStringList args{QStringLiteral("--port"), QString::number(port), QStringLiteral("--packs"), kPacks,
                     QStringLiteral("--start-at"), QString::number(kSeats), QStringLiteral("--sets"), built(QStringLiteral("sets")),
                     QStringLiteral("--settings"), work.filePath(QStringLiteral("host.ini")), QStringLiteral("--listen"),
                     listenList(), QStringLiteral("--logs"), work.filePath(QStringLiteral("logs")), QStringLiteral("--stats")};
    if (rochester)
        args << QStringLiteral("--rochester") << QStringLiteral("--untimed");
    host.start(built(QStringLiteral("tools/host/quillmoor-host")), args);
    if (!host.waitForReadyRead(kDeadlineMs)) {
        err << "the host did not start: " << host.readAllStandardError() << "\n";
        return std::nullopt;
    }
    host.readAllStandardOutput();

    std::vector<std::unique_ptr<QProcess>> players;
    for (int i = 0; i < kSeats; ++i) {
        auto p = std::make_unique<QProcess>();
        const QString name = QStringLiteral("Bot%1").arg(i + 1);
        const QString address = QStringLiteral("127.0.0.%1").arg(i + 2);
        if (withDesktop && i == 0) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
            p->start(built(QStringLiteral("bench/bench_desktop")),
                     {QStringLiteral("play"), QString::number(port), QStringLiteral("Desk"), address, work.path()});
        } else {
            p->start(built(QStringLiteral("tools/bot/quillmoor-bot")),
                     {QStringLiteral("--port"), QString::number(port), QStringLiteral("--delay"), QStringLiteral("0"),
                      QStringLiteral("--decks"), work.path(), QStringLiteral("--stats"), name + QLatin1Char('@') + address});
        }
        players.push_back(std::move(p));
    }

    if (!host.waitForFinished(kDeadlineMs) || host.exitCode() != 0) {
        err << "the draft did not finish: " << host.readAllStandardOutput() << host.readAllStandardError() << "\n";
        return std::nullopt;
    }
    const QString stats = QString::fromLatin1(host.readAllStandardError());
    const auto m = QRegularExpression(QStringLiteral("start to over (\\d+) us wall, (\\d+) us cpu")).match(stats);
    if (!m.hasMatch()) {
        err << "no stats from the host: " << stats << "\n";
        return std::nullopt;
    }
    Run run;
    run.wallMs = m.captured(1).toDouble() / 1000;
    run.cpuMs = m.captured(2).toDouble() / 1000;
    run.hostPeakKb = peakOf(stats).value_or(0);
    for (size_t i = 0; i < players.size(); ++i) {
        QProcess& p = *players[i];
        if (!p.waitForFinished(kDeadlineMs)) {
            err << "a player did not finish\n";
            return std::nullopt;
        }
        if (withDesktop && i == 0)
            run.desktopPeakKb = peakOf(QString::fromLatin1(p.readAllStandardOutput())).value_or(0);
        else if (i == 1 || (!withDesktop && i == 0))
            run.botPeakKb = std::max(run.botPeakKb, peakOf(QString::fromLatin1(p.readAllStandardError())).value_or(0));
    }
    return run;
}

std::optional<double> floorMs(bool rochester)
{
    QProcess floor;
    floor.start(built(QStringLiteral("bench/bench_floor")), {rochester ? QStringLiteral("rochester") : QStringLiteral("booster")});
    if (!floor.waitForFinished(kDeadlineMs) || floor.exitCode() != 0)
        return std::nullopt;
    const QString out = QString::fromLatin1(floor.readAllStandardOutput()).trimmed();
    if (!out.startsWith(QLatin1String("floor ")))
        return std::nullopt;
    return out.mid(6).toDouble() / 1000;
}

std::optional<double> launcherMs()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(built(QStringLiteral("bench/bench_desktop")), {QStringLiteral("launcher")});
    while (p.waitForReadyRead(kDeadlineMs)) {
        if (p.readAllStandardOutput().contains("launcher")) {
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            p.waitForFinished(kDeadlineMs);
            return ms;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts.append(QString::fromLocal8Bit(argv[i]));
    if (parts.isEmpty())
        parts = {QStringLiteral("booster"), QStringLiteral("rochester"), QStringLiteral("desktop")};

    int status = 0;
    for (const bool rochester : {false, true}) {
        const QString kind = rochester ? QStringLiteral("rochester") : QStringLiteral("booster");
        if (!parts.contains(kind))
            continue;
        std::vector<double> walls, cpus, floors;
        long hostPeak = 0, botPeak = 0;
        bool failed = false;
        for (int i = 0; i < runs && !failed; ++i) {
            const auto run = draft(rochester, false, err);
            const auto floor = floorMs(rochester);
            if (!run || !floor) {
                failed = true;
                break;
            }
            walls.push_back(run->wallMs);
            cpus.push_back(run->cpuMs);
            floors.push_back(*floor);
            hostPeak = std::max(hostPeak, run->hostPeakKb);
            botPeak = std::max(botPeak, run->botPeakKb);
        }
        if (failed) {
            out << kind << " 8 seats: failed\n";
            status = 1;
            continue;
        }
        const double wall = median(walls);
        const double floor = median(floors);
        out << kind << " 8 seats: " << QString::number(wall, 'f', 1) << " ms, floor " << QString::number(floor, 'f', 1)
            << " ms, ratio " << QString::number(wall / floor, 'f', 2) << "\n";
        out << kind << " 8 seats: host cpu " << QString::number(median(cpus) * 1000 / kPicks, 'f', 1)
            << " us per pick, peak memory host " << hostPeak / 1024 << " MB, one bot " << botPeak / 1024 << " MB ("
            << runs << " runs, medians)\n";
        out.flush();
    }

    if (!parts.contains(QStringLiteral("desktop")))
        return status;
    std::vector<double> starts;
    for (int i = 0; i < runs; ++i) {
        const auto ms = launcherMs();
        if (!ms) {
            err << "the desktop program did not show its launcher\n";
            return 1;
        }
        starts.push_back(*ms);
    }
    const auto played = draft(false, true, err);
    if (!played) {
        err << "the desktop program did not finish a draft\n";
        return 1;
    }
    out << "desktop: launcher on screen " << QString::number(median(starts), 'f', 1)
        << " ms after start, peak memory through a booster draft " << played->desktopPeakKb / 1024 << " MB\n";
    return status;
}
