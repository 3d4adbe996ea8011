// Times whole eight-player Booster drafts of three packs over loopback TCP: the host's server
// and eight bots in one process, packs made from the demo sets. Prints each run and the median.
//
//   bench_booster_draft [runs] [sets folder]     (defaults: 5, <build>/sets)
#include "Bot.h"
#include "core/Session.h"
#include "core/draft/DraftStart.h"
#include "core/server/DraftServer.h"
#include "core/server/TcpListener.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kPlayers = 8;

// Runs the event loop until done() holds or the deadline passes; false on the deadline.
template <class Done>
bool runUntil(Done done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// One draft from the first connection to "OVER"; the milliseconds it took, or -1.
qint64 oneDraft(QTextStream& out)
{
    QTemporaryDir store;
    Session::Options options;
    options.settingsPath = store.filePath(QStringLiteral("host.ini"));
    options.makeListener = [] { return std::make_unique<TcpListener>(TcpListener::loopbackAddresses(kPlayers)); };
    Session host(std::move(options));
    DraftServer& server = host.server();

    const quint16 port = server.slotTable().listen(0) ? server.slotTable().port() : 0;
    if (port == 0) {
        out << "no free port\n";
        return -1;
    }

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < kPlayers; ++i) {
        bots.push_back(std::make_unique<Bot>(QStringLiteral("Bot%1").arg(i + 1),
                                             QStringLiteral("127.0.0.%1").arg(i + 1), port, 0));
        bots.back()->start();
    }
    if (!runUntil([&] { return DraftStart::countPlayers(server.players().shownNames()) == kPlayers; }, 10000)) {
        out << "players did not all join\n";
        return -1;
    }

    DraftSetup setup;
    setup.packSets = {QStringLiteral("Marrowdeep"), QStringLiteral("Saltglass Coast"), QStringLiteral("Marrowdeep"),
                      QString(), QString(), QString()};
    server.startDraft(setup);
    const int picks = kPlayers * 3 * 15;
    const bool finished = runUntil(
        [&] {
            int made = 0;
            for (const auto& bot : bots)
                made += bot->picks();
            return server.draftState() == DraftPhase::Over && made == picks;
        },
        60000);
    const qint64 ms = clock.elapsed();
    host.closeAll();
    return finished ? ms : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QString sets = argc > 2 ? QString::fromLocal8Bit(argv[2])
                            : QCoreApplication::applicationDirPath() + QStringLiteral("/../sets");
    if (!QDir::setCurrent(sets)) {
        out << "no sets folder at " << sets << "\n";
        return 2;
    }

    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        const qint64 ms = oneDraft(out);
        if (ms < 0)
            return 1;
        out << "draft " << run + 1 << ": " << ms << " ms (" << kPlayers * 45 << " picks)\n";
        out.flush();
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    out << "median: " << times[times.size() / 2] << " ms for " << kPlayers << " players, 3 packs\n";
    return 0;
}
