#include "MirageTable.h"
#include "SetFolder.h"

#include "core/protocol/Wire.h"
#include "core/server/DraftJournal.h"
#include "core/server/DraftServer.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Three players, three packs of three cards.
constexpr int kPicks = 27;
// The last pack's round begins, and the journal is synced, once the 18th pick is made.
constexpr int kLastSyncedPick = 18;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One line on the standard output in one write, whichever thread says it.
void say(const QByteArray& text)
{
    const QByteArray line = text + '\n';
    if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
        std::_Exit(3);
}

// --- the child: a host whose round sync never ends -------------------------------------------

std::atomic<int> picksBegun{0};
int holdFrom = 0;

// The first sync that begins once `holdFrom` picks are under way stays under way until the kill.
void holdTheSync()
{
    if (picksBegun.load() < holdFrom)
        return;
    say("held");
    for (;;)
        ::pause();
}

// The next player holding a pack takes its first card and passes the rest, as the client does.
void pickOnce(ServerTable& t, QStringList& heard)
{
    for (qsizetype i = 0; i < t.players.size(); ++i) {
        heard[i] += t.players.at(i)->take();
        QStringList entries = Wire::packEntries(lastPack(heard.at(i)));
        if (entries.isEmpty())
            continue;
        heard[i].clear();
        const QString card = entries.takeFirst();
        ++picksBegun;
        t.players.at(i)->deliver(Wire::card(card) + Wire::bpck(Wire::packText(entries)));
        return;
    }
}

// Ann, Bob and Cid draft with their journal in `logs`, one pick per line on the standard input.
// After the start and after each pick: "picks N bytes B", B the journal's size as the kernel has it.
int draftUntilKilled(const QString& logs, int from)
{
    holdFrom = from;
    DraftJournal::syncBegun = holdTheSync;
    SetFolder sets;
    sets.addSet(kMirage);
    ServerTable t;
    t.server.logs().setLogFolder(logs);
    for (const char* name : {"Ann", "Bob", "Cid"})
        t.join(QString::fromLatin1(name));
    t.random.script({0.0});
    t.server.startDraft(mirageDraft());
    const QByteArray journal = QFile::encodeName(t.server.journalPath());
    QStringList heard(t.players.size());
    for (std::string line;;) {
        struct stat st {};
        if (::stat(journal.constData(), &st) != 0)
            return 2;
        say("picks " + QByteArray::number(picksBegun.load()) + " bytes " + QByteArray::number(qint64(st.st_size)));
        if (!std::getline(std::cin, line))
            return 0;
        pickOnce(t, heard);
    }
}

// The parent's view of the child: the last status it gave and whether its sync is held.
struct Child {
    QProcess process;
    int picks = -1;
    qint64 bytes = 0;
    bool held = false;
    bool said = false;  // a status came since the last pick asked for

    // Reads what the child says until `enough` holds; false when it falls silent.
    bool hear(const std::function<bool()>& enough)
    {
        while (!enough()) {
            while (!process.canReadLine()) {
                if (!process.waitForReadyRead(30000))
                    return false;
            }
            const QList<QByteArray> words = process.readLine().trimmed().split(' ');
            if (words.first() == "held")
                held = true;
            else if (words.first() == "picks" && words.size() == 4) {
                picks = words.at(1).toInt();
                bytes = words.at(3).toLongLong();
                said = true;
            }
        }
        return true;
    }
    bool pick()
    {
        said = false;
        process.write("pick\n");
        return hear([this] { return said; });
    }
};

} // namespace

class TestJournalKill : public QObject {
    Q_OBJECT

private slots:
    void killedDuringTheRoundSync_data();
    void killedDuringTheRoundSync();

private:
    SetFolder sets_;

public:
    TestJournalKill() { sets_.addSet(kMirage); }
};

void TestJournalKill::killedDuringTheRoundSync_data()
{
    QTest::addColumn<int>("holdFrom");  // the first sync begun after this many picks never ends
    QTest::addColumn<int>("after");     // picks made while it is under way, before the kill
    QTest::newRow("the start's sync") << 0 << 0;
    QTest::newRow("the start's sync, picks after") << 0 << 2;
    QTest::newRow("the last round's sync") << kLastSyncedPick << kPicks - 1 - kLastSyncedPick;
    QRandomGenerator seeded(2027);
    for (int i = 0; i < 5; ++i) {
        const int from = 1 + int(seeded.bounded(kLastSyncedPick));
        const int after = int(seeded.bounded(4));
        QTest::addRow("sync after pick %d, %d picks after", from, after) << from << after;
    }
}

// A host killed while a round's sync is under way, at seeded points of the draft, with more
// picks appended meanwhile or none: every whole line the kernel had is read back, a cut last
// line is said to be one, and the draft resumes from it.
void TestJournalKill::killedDuringTheRoundSync()
{
    QFETCH(int, holdFrom);
    QFETCH(int, after);
    QTemporaryDir scratch;
    const QString logs = scratch.filePath(QStringLiteral("logs"));
    Child child;
    // The child's own temporary folders stay behind when it is killed: they go with ours.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), scratch.path());
    child.process.setProcessEnvironment(env);
    child.process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--draft-until-killed"), logs, QString::number(holdFrom)});
    QVERIFY(child.process.waitForStarted());
    QVERIFY2(child.hear([&] { return child.picks >= 0; }), "the child did not start its draft");

    // Picks go on while the sync is held: the pick path never waits for the disk. The last pick
    // is never made: the journal of a draft that is over is not resumed.
    int madeWhileHeld = 0;
    while (!child.held || madeWhileHeld < after) {
        if (child.picks == kPicks - 1) {
            QVERIFY2(child.hear([&] { return child.held; }), "no sync was held");
            break;
        }
        const bool held = child.held;
        QVERIFY2(child.pick(), "the child did not pick");
        madeWhileHeld += held ? 1 : 0;
    }
    child.process.kill();
    QVERIFY(child.process.waitForFinished(30000));
    QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);

    const QString path = DraftJournal::newestUnfinished(logs);
    QVERIFY(!path.isEmpty());
    const QByteArray left = readAll(path);
    QVERIFY2(left.size() >= child.bytes, "lines the kernel had were lost");
    QString error;
    const std::optional<DraftJournal::Contents> c = DraftJournal::read(path, &error);
    QVERIFY2(c, qPrintable(error));
    QVERIFY2(c->picks.size() >= child.picks, "picks made before the kill are missing");
    QCOMPARE(c->cutShort, !left.endsWith('\n'));
    QCOMPARE(c->wholeBytes, qint64(left.lastIndexOf('\n') + 1));

    ServerTable t;
    t.server.logs().setLogFolder(logs);
    QCOMPARE(t.server.resumeDraft(path), QString());
    qsizetype resumedPicks = 0;
    for (int seat = 0; seat < 3; ++seat)
        resumedPicks += t.server.engine()->record().picks(seat).size();
    QCOMPARE(resumedPicks, c->picks.size());
    t.server.goOn();
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    const std::optional<DraftJournal::Contents> done = DraftJournal::read(path, nullptr);
    QVERIFY(done && done->over && !done->cutShort);
    QCOMPARE(done->picks.size(), qsizetype(kPicks));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--draft-until-killed") == 0) {
        QCoreApplication app(argc, argv);
        return draftUntilKilled(QFile::decodeName(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestJournalKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalkill.moc"
