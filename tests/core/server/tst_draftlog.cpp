#include "core/draft/DraftRecord.h"
#include "core/server/DraftLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kWhen(QDate(2026, 12, 18), QTime(19, 5, 56));
const QStringList kNames{"Ann", "Bob", "Cy"};
const QStringList kSets{"Marrowdeep", "Saltglass Coast", "", "", "", ""};

// Three players, two packs of two cards: Ann opens pack 1 with the Wyrm and takes it.
DraftRecord threePlayerDraft()
{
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

} // namespace

class TestDraftLog : public QObject {
    Q_OBJECT

private slots:
    void logOfOnePlayerByteForByte();
    void oneFilePerPlayerWithSafeNames();
    void unwritableFolderIsReported();
    void draftsEndingInTheSameSecondKeepTheirLogs();
};

void TestDraftLog::logOfOnePlayerByteForByte()
{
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
    const QString folder = dir.filePath(QStringLiteral("decks/draftlogs"));
    // However long a name came, the file name keeps twelve of its characters.
    const QStringList names{"Ann", "../Bob", "C:y*" + QString(250, QLatin1Char('y'))};
    const DraftLog::Written written = DraftLog::write(folder, threePlayerDraft(), names, kSets, kWhen);
    QCOMPARE(written.error, QString());
    QCOMPARE(written.folder, QDir::cleanPath(folder));
    // A name never leaves the folder or makes a name the file system would misread.
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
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
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DraftLog::Written written = DraftLog::write(blocker.fileName(), threePlayerDraft(), kNames, kSets, kWhen);
    QVERIFY(!written.error.isEmpty());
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
    QCOMPARE(first.error, QString());
    QCOMPARE(second.error, QString());
    QCOMPARE(third.error, QString());
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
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
    QCOMPARE(second.files.value(1), QDir(folder).filePath(files.at(4)));
}

QTEST_GUILESS_MAIN(TestDraftLog)
#include "tst_draftlog.moc"
