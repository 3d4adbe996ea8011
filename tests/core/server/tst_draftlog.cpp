/*
 * Checks the text of draft logs, the names their files get, and what is left on disk when writing
 * fails or the process is killed. Two hand-built records feed the tests: a tiny one whose log can
 * be spelled out in full, and a big one that overfills a small disk and takes long enough to write
 * to be interrupted. Both go through DraftLog::write with one fixed time, so file names are
 * predictable and repeated writes into a folder collide on purpose. DraftLog::text then serves as
 * the yardstick for file contents, its own output being pinned byte for byte by the first test.
 */
#include "KilledChild.h"
#include "ScratchFolder.h"

#include "core/draft/DraftRecord.h"
#include "core/server/DraftLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>

namespace {

// Gives both the event number 20261218190556 and the "2026-12-18 190556" that starts each file
// name, so changing it means changing the expected strings below.
const QDateTime kWhen(QDate(2026, 12, 18), QTime(19, 5, 56));
const QStringList kNames{"Ann", "Bob", "Cy"};
// Indexed by pack number less one: pack 1 is headed Marrowdeep and pack 2 Saltglass Coast.
const QStringList kSets{"Marrowdeep", "Saltglass Coast", "", "", "", ""};

// Three players, two packs of two cards: Ann opens pack 1 with the Wyrm and takes it.
DraftRecord threePlayerDraft()
{
    // The arguments are seat, pack number, cards seen and the row taken. The first letter of a
    // card is not part of its name in the log: "UTide Caller" prints as "Tide Caller". Leftovers
    // move up a seat in pack 1 (Ann's Fen Stalker reaches Bob) and down a seat in pack 2 (Ann's
    // Iron Idol reaches Cy).
    DraftRecord r;
    r.add(0, 1, {"RAsh Wyrm", "GFen Stalker"}, 0);
    r.add(1, 1, {"UTide Caller", "WSalt Warden"}, 1);
    r.add(2, 1, {"BGrave Moth", "LMarsh Path"}, 0);
    r.add(0, 1, {"LMarsh Path"}, 0);
    r.add(1, 1, {"GFen Stalker"}, 0);
    r.add(2, 1, {"UTide Caller"}, 0);
    r.add(0, 2, {"AIron Idol", "MStorm Herald"}, 1);
    r.add(1, 2, {"RCinder Imp", "BBog Wretch"}, 0);
    r.add(2, 2, {"WDawn Lancer", "GMoss Troll"}, 1);
    r.add(0, 2, {"BBog Wretch"}, 0);
    r.add(1, 2, {"WDawn Lancer"}, 0);
    r.add(2, 2, {"AIron Idol"}, 0);
    return r;
}

// Eight players who each saw 45 packs of long names: some 40 kB of logs per player.
DraftRecord bigDraft()
{
    DraftRecord r;
    QStringList pack;
    // Fifteen different names, from fifty times 'a' to fifty times 'o', each after the letter C.
    for (int card = 0; card < 15; ++card)
        pack.append(QStringLiteral("C") + QString(50, QLatin1Char('a' + card)));
    for (int seat = 0; seat < 8; ++seat) {
        // Every pick shows the full fifteen cards, which is what makes the logs long. Pick 17, for
        // example, is in pack 2 and takes row 2.
        for (int pick = 0; pick < 45; ++pick)
            r.add(seat, 1 + pick / 15, pack, pick % 15);
    }
    return r;
}

const QStringList kEight{"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal"};

// A child that writes the same draft's logs again and again, one line after each set, until
// it is killed.
int logsForEver(const QString& folder)
{
    const DraftRecord record = bigDraft();
    for (;;) {
        // A failed write ends the child with an error instead of looping on without making logs.
        if (!DraftLog::write(folder, record, kEight, kSets, kWhen).ok())
            return 1;
        std::printf("written\n");
        // Output to a pipe is held in a buffer, so without the flush the line could stay in the
        // child long after its set was done.
        std::fflush(stdout);
    }
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDraftLog : public QObject {
    Q_OBJECT

private slots:
    void logOfOnePlayerByteForByte();
    void oneFilePerPlayerWithSafeNames();
    void unwritableFolderIsReported();
    void draftsEndingInTheSameSecondKeepTheirLogs();
    void aFailedWriteLeavesNoPartOfTheDraft_data();
    void aFailedWriteLeavesNoPartOfTheDraft();
    void aKilledHostLeavesWholeSetsOrTheNote();
};

void TestDraftLog::logOfOnePlayerByteForByte()
{
    // Bob's view only: the arrow marks him among the players and his card in each pack. Lines end
    // in CR LF, the set line has a space before its line end, and the hour is on the twelve-hour
    // clock without a leading zero.
    const QString expected = QStringLiteral(
        "Event #: 20261218190556\r\n"
        "Time:    12/18/2026 7:05:56 PM\r\n"
        "Players:\r\n"
        "    Ann\r\n"
        "--> Bob\r\n"
        "    Cy\r\n"
        "\r\n"
        "------ Marrowdeep ------ \r\n"
        "\r\n"
        "Pack 1 pick 1:\r\n"
        "    Tide Caller\r\n"
        "--> Salt Warden\r\n"
        "\r\n"
        "Pack 1 pick 2:\r\n"
        "--> Fen Stalker\r\n"
        "\r\n"
        "------ Saltglass Coast ------ \r\n"
        "\r\n"
        "Pack 2 pick 1:\r\n"
        "--> Cinder Imp\r\n"
        "    Bog Wretch\r\n"
        "\r\n"
        "Pack 2 pick 2:\r\n"
        "--> Dawn Lancer\r\n"
        "\r\n");
    QCOMPARE(DraftLog::text(threePlayerDraft(), 1, kNames, kSets, kWhen), expected);
}

void TestDraftLog::oneFilePerPlayerWithSafeNames()
{
    QTemporaryDir dir;
    // Neither level of this path exists yet, so the write has to create both.
    const QString folder = dir.filePath(QStringLiteral("decks/draftlogs"));
    // However long a name came, the file name keeps twelve of its characters.
    const QStringList names{"Ann", "../Bob", "C:y*" + QString(250, QLatin1Char('y'))};
    const DraftLog::Written written = DraftLog::write(folder, threePlayerDraft(), names, kSets, kWhen);
    QVERIFY(written.ok());
    QCOMPARE(written.folder, QDir::cleanPath(folder));
    // A name never leaves the folder or makes a name the file system would misread.
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Each unsafe character becomes one underscore, so "../Bob" gives "___Bob". The third name is
    // cut to "C_y_" and eight more letters, twelve in all.
    QCOMPARE(files, (QStringList{"2026-12-18 190556 seat 1 Ann.txt", "2026-12-18 190556 seat 2 ___Bob.txt",
                                 "2026-12-18 190556 seat 3 C_y_yyyyyyyy.txt"}));
    QCOMPARE(written.files.size(), 3);
    QFile ann(QDir(folder).filePath(files.at(0)));
    QVERIFY(ann.open(QIODevice::ReadOnly));
    QCOMPARE(ann.readAll(), DraftLog::text(threePlayerDraft(), 0, names, kSets, kWhen).toLatin1());
}

void TestDraftLog::unwritableFolderIsReported()
{
    QTemporaryDir dir;
    // A file where the folder should be.
    QFile blocker(dir.filePath(QStringLiteral("draftlogs")));
    // Opening for writing is what creates the file.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DraftLog::Written written = DraftLog::write(blocker.fileName(), threePlayerDraft(), kNames, kSets, kWhen);
    QVERIFY(!written.ok());
    QCOMPARE(written.outcome.path, blocker.fileName());
    QCOMPARE(written.outcome.reason, QStringLiteral("it is not a folder"));
    QVERIFY(written.files.isEmpty());
}

void TestDraftLog::draftsEndingInTheSameSecondKeepTheirLogs()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("draftlogs"));
    const DraftLog::Written first = DraftLog::write(folder, threePlayerDraft(), kNames, kSets, kWhen);
    // A later table with other players, one of whom shares a seat and name with the first.
    const QStringList others{"Ann", "Dee", "Eve"};
    const DraftLog::Written second = DraftLog::write(folder, threePlayerDraft(), others, kSets, kWhen);
    const DraftLog::Written third = DraftLog::write(folder, threePlayerDraft(), kNames, kSets, kWhen);
    QVERIFY(first.ok());
    QVERIFY(second.ok());
    QVERIFY(third.ok());
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // The suffix belongs to the whole set: Dee and Eve clash with nobody, yet get "-2" along with
    // Ann. A space sorts before a hyphen, so the first draft's files come first and index 4 is
    // Dee's.
    QCOMPARE(files, (QStringList{"2026-12-18 190556 seat 1 Ann.txt", "2026-12-18 190556 seat 2 Bob.txt",
                                 "2026-12-18 190556 seat 3 Cy.txt", "2026-12-18 190556-2 seat 1 Ann.txt",
                                 "2026-12-18 190556-2 seat 2 Dee.txt", "2026-12-18 190556-2 seat 3 Eve.txt",
                                 "2026-12-18 190556-3 seat 1 Ann.txt", "2026-12-18 190556-3 seat 2 Bob.txt",
                                 "2026-12-18 190556-3 seat 3 Cy.txt"}));
    // The first draft's logs are still its own.
    QFile bob(QDir(folder).filePath(files.at(1)));
    QVERIFY(bob.open(QIODevice::ReadOnly));
    QCOMPARE(bob.readAll(), DraftLog::text(threePlayerDraft(), 1, kNames, kSets, kWhen).toLatin1());
    QFile dee(QDir(folder).filePath(files.at(4)));
    QVERIFY(dee.open(QIODevice::ReadOnly));
    QCOMPARE(dee.readAll(), DraftLog::text(threePlayerDraft(), 1, others, kSets, kWhen).toLatin1());
    // The returned paths are in seat order.
    QCOMPARE(second.files.value(1), QDir(folder).filePath(files.at(4)));
}

void TestDraftLog::aFailedWriteLeavesNoPartOfTheDraft_data()
{
    QTest::addColumn<int>("kib");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("reason");
    // The note fits, the logs do not: the disk fills up half way through the set.
    QTest::newRow("full half way") << 128 << false << qt_error_string(ENOSPC);
    QTest::newRow("full from the start") << 1024 << true << qt_error_string(ENOSPC);
    QTest::newRow("read-only folder") << 1024 << false << qt_error_string(EROFS);
}

void TestDraftLog::aFailedWriteLeavesNoPartOfTheDraft()
{
    QFETCH(int, kib);
    QFETCH(bool, full);
    QFETCH(QString, reason);
    ScratchFolder folder(kib);
    if (!folder.isOwnFilesystem())
        QSKIP("a full or read-only filesystem needs a mount of its own (root)");
    const QString logs = folder.filePath("draftlogs");
    QVERIFY(QDir().mkpath(logs));
    // The expected reason also picks the setup, so the read-only row needs no column of its own.
    const bool readOnly = reason == qt_error_string(EROFS);
    // The folder was made above because nothing can be created once the filesystem is locked. A
    // text returned by either call is why the setup could not be done here, and becomes the skip
    // message.
    if (const QString notHere = full ? folder.fill() : readOnly ? folder.lock() : QString(); !notHere.isEmpty())
        QSKIP(qPrintable(notHere));

    const DraftLog::Written written = DraftLog::write(logs, bigDraft(), kEight, kSets, kWhen);
    QVERIFY(!written.ok());
    QVERIFY(written.files.isEmpty());
    QCOMPARE(written.outcome.reason, reason);
    // The folder when nothing could go in; else the log that did not fit.
    if (full || readOnly)
        QCOMPARE(written.outcome.path, logs);
    else
        QVERIFY2(written.outcome.path.startsWith(logs + "/2026-12-18 190556 seat "), qPrintable(written.outcome.path));
    // Hidden entries count too, so a leftover temporary file or note would fail this.
    QCOMPARE(QDir(logs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The host killed at a different moment each round: every draft in the folder has all eight
// logs, whole, or the note that says its set is incomplete.
void TestDraftLog::aKilledHostLeavesWholeSetsOrTheNote()
{
    QTemporaryDir dir;
    const QString logs = dir.filePath("draftlogs");
    for (int round = 0; round < 12; ++round) {
        // All rounds share one folder, so later sets land beside whatever earlier kills left
        // behind. The second argument runs through 0 to 3 three times.
        const KilledChild child = killChildAfter({"--logs-for-ever", logs}, round % 4);
        QVERIFY2(child.failure.isEmpty(), qPrintable(child.failure));
    }

    const QStringList names = QDir(logs).entryList(QDir::Files, QDir::Name);
    // The first group is the time with its suffix, if there is one, which keeps drafts of the same
    // second apart; the second is the seat.
    const QRegularExpression logName(QStringLiteral("^(2026-12-18 190556(?:-\\d+)?) seat (\\d) (\\w+)\\.txt$"));
    QMap<QString, QStringList> byDraft;
    for (const QString& name : names) {
        const QRegularExpressionMatch m = logName.match(name);
        if (m.hasMatch()) {
            byDraft[m.captured(1)].append(name);
            // File names count seats from 1, the record from 0.
            const int seat = m.captured(2).toInt() - 1;
            QCOMPARE(readAll(QDir(logs).filePath(name)), DraftLog::text(bigDraft(), seat, kEight, kSets, kWhen).toLatin1());
        } else {
            // Apart from whole logs, only notes may be among the listed files.
            QVERIFY2(name.endsWith(" logs incomplete"), qPrintable(name));
        }
    }
    // Without a single log the loop below would pass having checked nothing.
    QVERIFY(!byDraft.isEmpty());
    for (auto it = byDraft.cbegin(); it != byDraft.cend(); ++it) {
        // The note's name is the draft's key plus a fixed ending. A note beside all eight logs
        // passes as well, as a kill may come after the last log but before the note is gone.
        QVERIFY2(it->size() == kEight.size() || names.contains(it.key() + " logs incomplete"),
                 qPrintable(it.key() + QStringLiteral(": %1 of 8 logs and no note").arg(it->size())));
    }
}

// The flag must be the same one the kill test passes to its child.
QUILLMOOR_MAIN_WITH_CHILD(TestDraftLog, "--logs-for-ever", logsForEver)
#include "tst_draftlog.moc"
