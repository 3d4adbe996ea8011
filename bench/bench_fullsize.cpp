// Eight-seat drafts between separate programs, timed against their floor: quillmoor-host and
// eight quillmoor-bot processes picking at once (--delay 0), a Booster and a Rochester draft of
// three 15-card packs, each run several times; beside them the same message pattern over bare
// loopback sockets (bench_floor); and the desktop program's start and its memory as a player.
//
//   bench_fullsize [runs] [booster] [rochester] [desktop]    (default: 10 runs of everything)
//   bench_fullsize [runs] tables N [booster] [rochester]     one table and N tables at once
//   bench_fullsize [runs] journal [booster] [rochester]      the host with its journal and without
//
// Each run is a pair, the draft and then its floor; the ratio is the median of the pairs'.
// One line per draft, for scripts:
//   booster 8 seats: 21.4 ms, floor 9.8 ms, ratio 2.18 (middle half 1.90 to 2.50 of 10 pairs)
// and the host's CPU time against the floor server's, both from the first pack to OVER:
//   booster host cpu: 49.0 us per pick, floor 12.1 us per pick, ratio 4.05 (middle half ...)
// With journal, each pair is a draft with the journal and one without, in turns:
//   booster journal: 21.4 ms with, 20.9 ms without, ratio 1.02 (middle half ...)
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
// The host's status when its draft went well but its logs could not be written.
constexpr int kHostLogsNotSaved = 3;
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

// What a table is asked to do.
struct TableKind {
    bool rochester = false;
    bool withDesktop = false;
    // Without it the host starts the draft once its eight players are in; with it the host waits
    // for "start" on its input (see seated).
    bool manualStart = false;
    bool journal = true;
};

std::optional<long> peakOf(const QString& text)
{
    const auto m = QRegularExpression(QStringLiteral("peak memory (\\d+) kB")).match(text);
    return m.hasMatch() ? std::optional<long>(m.captured(1).toLong()) : std::nullopt;
}

// One table: its host, then its players.
struct Table {
    QTemporaryDir work;
    QProcess host;
    std::vector<std::unique_ptr<QProcess>> players;
    QString hostOut;
};

// The host keeps its journal in its logs folder. A folder beneath a plain file cannot be made:
// that host drafts without a journal, and after OVER, outside the timed span, fails to save its
// logs; an empty path when even the plain file cannot be.
QString logsFolder(const Table& t, bool journal)
{
    if (journal)
        return t.work.filePath(QStringLiteral("logs"));
    QFile block(t.work.filePath(QStringLiteral("no logs")));
    if (!block.open(QIODevice::WriteOnly))
        return QString();
    return block.fileName() + QStringLiteral("/logs");
}

bool launch(Table& t, const TableKind& kind, QTextStream& err)
{
    const quint16 port = freePort();
    const QString logs = logsFolder(t, kind.journal);
    if (logs.isEmpty()) {
        err << "no scratch folder for the table\n";
        return false;
    }
    QStringList args{QStringLiteral("--port"), QString::number(port), QStringLiteral("--packs"), kPacks,
                     QStringLiteral("--sets"), built(QStringLiteral("sets")),
                     QStringLiteral("--settings"), t.work.filePath(QStringLiteral("host.ini")), QStringLiteral("--listen"),
                     listenList(), QStringLiteral("--logs"), logs, QStringLiteral("--stats")};
    if (!kind.manualStart)
        args << QStringLiteral("--start-at") << QString::number(kSeats);
    if (kind.rochester)
        args << QStringLiteral("--rochester") << QStringLiteral("--untimed");
    t.host.start(built(QStringLiteral("tools/host/quillmoor-host")), args);
    if (!t.host.waitForReadyRead(kDeadlineMs)) {
        err << "the host did not start: " << t.host.readAllStandardError() << "\n";
        return false;
    }
    t.hostOut = QString::fromLatin1(t.host.readAllStandardOutput());

    for (int i = 0; i < kSeats; ++i) {
        auto p = std::make_unique<QProcess>();
        const QString name = QStringLiteral("Bot%1").arg(i + 1);
        const QString address = QStringLiteral("127.0.0.%1").arg(i + 2);
        if (kind.withDesktop && i == 0) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
            p->start(built(QStringLiteral("bench/bench_desktop")),
                     {QStringLiteral("play"), QString::number(port), QStringLiteral("Desk"), address, t.work.path()});
        } else {
            p->start(built(QStringLiteral("tools/bot/quillmoor-bot")),
                     {QStringLiteral("--port"), QString::number(port), QStringLiteral("--delay"), QStringLiteral("0"),
                      QStringLiteral("--decks"), t.work.path(), QStringLiteral("--stats"), name + QLatin1Char('@') + address});
        }
        t.players.push_back(std::move(p));
    }
    return true;
}

// Waits until all eight players of a manually started table are in.
bool seated(Table& t, QTextStream& err)
{
    while (t.hostOut.count(QLatin1String("joined ")) < kSeats) {
        if (!t.host.waitForReadyRead(kDeadlineMs)) {
            err << "the players did not join: " << t.hostOut << "\n";
            return false;
        }
        t.hostOut += QString::fromLatin1(t.host.readAllStandardOutput());
    }
    return true;
}

// Done when the host has every code.
std::optional<Run> finish(Table& t, const TableKind& kind, QTextStream& err)
{
    const int status = kind.journal ? 0 : kHostLogsNotSaved;
    if (!t.host.waitForFinished(kDeadlineMs) || t.host.exitCode() != status) {
        err << "the draft did not finish: " << t.host.readAllStandardOutput() << t.host.readAllStandardError() << "\n";
        return std::nullopt;
    }
    const QString stats = QString::fromLatin1(t.host.readAllStandardError());
    if (!kind.journal && !stats.contains(QLatin1String("the draft journal cannot be written"))) {
        err << "the host kept a journal all the same: " << stats << "\n";
        return std::nullopt;
    }
    const auto m = QRegularExpression(QStringLiteral("start to over (\\d+) us wall, (\\d+) us cpu")).match(stats);
    if (!m.hasMatch()) {
        err << "no stats from the host: " << stats << "\n";
        return std::nullopt;
    }
    Run run;
    run.wallMs = m.captured(1).toDouble() / 1000;
    run.cpuMs = m.captured(2).toDouble() / 1000;
    run.hostPeakKb = peakOf(stats).value_or(0);
    for (size_t i = 0; i < t.players.size(); ++i) {
        QProcess& p = *t.players[i];
        if (!p.waitForFinished(kDeadlineMs)) {
            err << "a player did not finish\n";
            return std::nullopt;
        }
        if (kind.withDesktop && i == 0)
            run.desktopPeakKb = peakOf(QString::fromLatin1(p.readAllStandardOutput())).value_or(0);
        else if (i == 1 || (!kind.withDesktop && i == 0))
            run.botPeakKb = std::max(run.botPeakKb, peakOf(QString::fromLatin1(p.readAllStandardError())).value_or(0));
    }
    return run;
}

// One draft: the host, then the players; done when the host has every code.
std::optional<Run> draft(const TableKind& kind, QTextStream& err)
{
    Table t;
    if (!launch(t, kind, err))
        return std::nullopt;
    return finish(t, kind, err);
}

// N tables drafting at the same moment: the longest of their drafts, from the start to the
// last "OVER".
std::optional<double> tablesMs(int n, bool rochester, QTextStream& err)
{
    TableKind kind;
    kind.rochester = rochester;
    kind.manualStart = true;
    std::vector<std::unique_ptr<Table>> tables;
    for (int i = 0; i < n; ++i) {
        tables.push_back(std::make_unique<Table>());
        if (!launch(*tables.back(), kind, err))
            return std::nullopt;
    }
    for (auto& t : tables) {
        if (!seated(*t, err))
            return std::nullopt;
    }
    for (auto& t : tables)
        t->host.write("start\n");
    double longest = 0;
    for (auto& t : tables) {
        const std::optional<Run> run = finish(*t, kind, err);
        if (!run)
            return std::nullopt;
        longest = std::max(longest, run->wallMs);
    }
    return longest;
}

// A floor's wall and CPU time, from its "floor <W> us wall, <C> us cpu".
struct FloorRun {
    double wallMs = 0;
    double cpuMs = 0;
};
std::optional<FloorRun> floorRunOf(const QString& output)
{
    const auto m = QRegularExpression(QStringLiteral("floor (\\d+) us wall, (\\d+) us cpu")).match(output);
    if (!m.hasMatch())
        return std::nullopt;
    return FloorRun{m.captured(1).toDouble() / 1000, m.captured(2).toDouble() / 1000};
}

// N floors drafting at the same moment, likewise.
std::optional<double> floorsMs(int n, bool rochester)
{
    std::vector<std::unique_ptr<QProcess>> floors;
    for (int i = 0; i < n; ++i) {
        floors.push_back(std::make_unique<QProcess>());
        floors.back()->start(built(QStringLiteral("bench/bench_floor")),
                             {rochester ? QStringLiteral("rochester") : QStringLiteral("booster"), QStringLiteral("--wait")});
    }
    for (auto& f : floors) {
        QByteArray said;
        while (!said.contains("ready\n")) {
            if (!f->waitForReadyRead(kDeadlineMs))
                return std::nullopt;
            said += f->readAllStandardOutput();
        }
    }
    for (auto& f : floors)
        f->write("\n");
    double longest = 0;
    for (auto& f : floors) {
        if (!f->waitForFinished(kDeadlineMs) || f->exitCode() != 0)
            return std::nullopt;
        const std::optional<FloorRun> run = floorRunOf(QString::fromLatin1(f->readAllStandardOutput()));
        if (!run)
            return std::nullopt;
        longest = std::max(longest, run->wallMs);
    }
    return longest;
}

// The median and the middle half (first to third quartile) of a list of values.
struct Spread {
    double median = 0, low = 0, high = 0;
};
Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    const auto at = [&](double q) { return values[size_t(q * double(values.size() - 1) + 0.5)]; };
    return {median(values), at(0.25), at(0.75)};
}

QString spreadText(const Spread& s, int pairs)
{
    return QStringLiteral("ratio %1 (middle half %2 to %3 of %4 pairs)")
        .arg(QString::number(s.median, 'f', 2), QString::number(s.low, 'f', 2), QString::number(s.high, 'f', 2))
        .arg(pairs);
}

std::optional<FloorRun> floorRun(bool rochester)
{
    QProcess floor;
    floor.start(built(QStringLiteral("bench/bench_floor")), {rochester ? QStringLiteral("rochester") : QStringLiteral("booster")});
    if (!floor.waitForFinished(kDeadlineMs) || floor.exitCode() != 0)
        return std::nullopt;
    return floorRunOf(QString::fromLatin1(floor.readAllStandardOutput()));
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

QString draftName(bool rochester) { return rochester ? QStringLiteral("rochester") : QStringLiteral("booster"); }

QString perPick(double ms) { return QString::number(ms * 1000 / kPicks, 'f', 1); }

// One table and N tables, each against as many floors at once, interleaved.
bool tablesPart(int runs, int tables, bool rochester, QTextStream& out, QTextStream& err)
{
    const QString name = draftName(rochester);
    std::vector<double> one, many, oneFloor, manyFloor, oneRatio, manyRatio, scaling, floorScaling;
    for (int i = 0; i < runs; ++i) {
        const auto a = tablesMs(1, rochester, err);
        const auto af = floorsMs(1, rochester);
        const auto b = tablesMs(tables, rochester, err);
        const auto bf = floorsMs(tables, rochester);
        if (!a || !af || !b || !bf) {
            out << name << " " << tables << " tables: failed\n";
            return false;
        }
        // Picks per second of all the tables together.
        const double pa = kPicks / *a * 1000, paf = kPicks / *af * 1000;
        const double pb = tables * kPicks / *b * 1000, pbf = tables * kPicks / *bf * 1000;
        one.push_back(pa);
        oneFloor.push_back(paf);
        many.push_back(pb);
        manyFloor.push_back(pbf);
        oneRatio.push_back(paf / pa);
        manyRatio.push_back(pbf / pb);
        scaling.push_back(pb / pa);
        floorScaling.push_back(pbf / paf);
    }
    const int pairs = int(one.size());
    out << name << " 1 table: " << QString::number(median(one), 'f', 0) << " picks/s, floor "
        << QString::number(median(oneFloor), 'f', 0) << " picks/s, " << spreadText(spreadOf(oneRatio), pairs) << "\n";
    out << name << " " << tables << " tables: " << QString::number(median(many), 'f', 0) << " picks/s, floor "
        << QString::number(median(manyFloor), 'f', 0) << " picks/s, " << spreadText(spreadOf(manyRatio), pairs) << "\n";
    out << name << " " << tables << " tables against 1: floor " << QString::number(median(floorScaling), 'f', 2) << "x, "
        << spreadText(spreadOf(scaling), pairs) << "\n";
    out.flush();
    return true;
}

// Each draft against its floor: the wall time, and the host's CPU against the floor server's.
bool draftsPart(int runs, bool rochester, QTextStream& out, QTextStream& err)
{
    const QString name = draftName(rochester);
    TableKind table;
    table.rochester = rochester;
    std::vector<double> walls, cpus, floors, floorCpus, ratios, cpuRatios;
    long hostPeak = 0, botPeak = 0;
    for (int i = 0; i < runs; ++i) {
        const auto run = draft(table, err);
        const auto floor = floorRun(rochester);
        if (!run || !floor) {
            out << name << " 8 seats: failed\n";
            return false;
        }
        walls.push_back(run->wallMs);
        cpus.push_back(run->cpuMs);
        floors.push_back(floor->wallMs);
        floorCpus.push_back(floor->cpuMs);
        ratios.push_back(run->wallMs / floor->wallMs);
        if (floor->cpuMs > 0)
            cpuRatios.push_back(run->cpuMs / floor->cpuMs);
        hostPeak = std::max(hostPeak, run->hostPeakKb);
        botPeak = std::max(botPeak, run->botPeakKb);
    }
    out << name << " 8 seats: " << QString::number(median(walls), 'f', 1) << " ms, floor "
        << QString::number(median(floors), 'f', 1) << " ms, " << spreadText(spreadOf(ratios), int(ratios.size())) << "\n";
    out << name << " 8 seats: host cpu " << perPick(median(cpus)) << " us per pick, peak memory host "
        << QString::number(hostPeak / 1024.0, 'f', 1) << " MB, one bot " << QString::number(botPeak / 1024.0, 'f', 1)
        << " MB (" << runs << " runs, medians)\n";
    out << name << " host cpu: " << perPick(median(cpus)) << " us per pick, floor " << perPick(median(floorCpus))
        << " us per pick, " << spreadText(spreadOf(cpuRatios), int(cpuRatios.size())) << "\n";
    out.flush();
    return true;
}

// The same draft with the host's journal and without, in turns; which goes first switches from
// one pair to the next, so that a machine getting busier weighs on both alike.
bool journalPart(int runs, bool rochester, QTextStream& out, QTextStream& err)
{
    const QString name = draftName(rochester);
    TableKind with, without;
    with.rochester = without.rochester = rochester;
    without.journal = false;
    std::vector<double> walls, wallsWithout, cpus, cpusWithout, ratios, cpuRatios;
    for (int i = 0; i < runs; ++i) {
        std::optional<Run> on, off;
        if (i % 2 == 0) {
            on = draft(with, err);
            off = draft(without, err);
        } else {
            off = draft(without, err);
            on = draft(with, err);
        }
        if (!on || !off) {
            out << name << " journal: failed\n";
            return false;
        }
        walls.push_back(on->wallMs);
        wallsWithout.push_back(off->wallMs);
        cpus.push_back(on->cpuMs);
        cpusWithout.push_back(off->cpuMs);
        ratios.push_back(on->wallMs / off->wallMs);
        cpuRatios.push_back(on->cpuMs / off->cpuMs);
    }
    const int pairs = int(ratios.size());
    out << name << " journal: " << QString::number(median(walls), 'f', 1) << " ms with, "
        << QString::number(median(wallsWithout), 'f', 1) << " ms without, " << spreadText(spreadOf(ratios), pairs) << "\n";
    out << name << " journal: host cpu " << perPick(median(cpus)) << " us per pick with, " << perPick(median(cpusWithout))
        << " without, " << spreadText(spreadOf(cpuRatios), pairs) << "\n";
    out.flush();
    return true;
}

// The desktop program's start to its launcher, and its memory through a draft as a player.
bool desktopPart(int runs, QTextStream& out, QTextStream& err)
{
    std::vector<double> starts;
    for (int i = 0; i < runs; ++i) {
        const auto ms = launcherMs();
        if (!ms) {
            err << "the desktop program did not show its launcher\n";
            return false;
        }
        starts.push_back(*ms);
    }
    TableKind table;
    table.withDesktop = true;
    const auto played = draft(table, err);
    if (!played) {
        err << "the desktop program did not finish a draft\n";
        return false;
    }
    out << "desktop: launcher on screen " << QString::number(median(starts), 'f', 1)
        << " ms after start, peak memory through a booster draft " << played->desktopPeakKb / 1024 << " MB\n";
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    QStringList parts;
    int tables = 0;
    for (int i = 2; i < argc; ++i) {
        const QString part = QString::fromLocal8Bit(argv[i]);
        if (part == QLatin1String("tables") && i + 1 < argc)
            tables = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            parts.append(part);
    }
    const bool journal = parts.removeAll(QStringLiteral("journal")) > 0;
    if (parts.isEmpty() && tables == 0 && !journal)
        parts = {QStringLiteral("booster"), QStringLiteral("rochester"), QStringLiteral("desktop")};
    if (parts.isEmpty() && journal)
        parts = {QStringLiteral("booster"), QStringLiteral("rochester")};
    if (parts.isEmpty())
        parts = {QStringLiteral("booster")};

    int status = 0;
    for (const bool rochester : {false, true}) {
        if (!parts.contains(draftName(rochester)))
            continue;
        const bool ok = tables > 0 ? tablesPart(runs, tables, rochester, out, err)
                        : journal  ? journalPart(runs, rochester, out, err)
                                   : draftsPart(runs, rochester, out, err);
        if (!ok)
            status = 1;
    }
    if (parts.contains(QStringLiteral("desktop")) && !desktopPart(runs, out, err))
        return 1;
    return status;
}
