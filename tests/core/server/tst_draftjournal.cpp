#include "MirageTable.h"
#include "SetFolder.h"

#include "core/draft/DraftEngine.h"
#include "core/protocol/Wire.h"
#include "core/server/DraftJournal.h"
#include "core/server/DraftServer.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The Mirage table of Ann, Bob and Cid; each passes once in a Booster draft, or Ann takes the
// first card of the open pack in a Rochester one.
struct Running : MirageTable {
    Running(DraftType type, const QString& logs) : MirageTable(type, logs)
    {
        if (type == DraftType::Booster) {
            for (FakeConnection* c : players) {
                QStringList rest = Wire::packEntries(lastPack(c->take()));
                rest.removeFirst();
                c->deliver(Wire::bpck(Wire::packText(rest)));
            }
        } else {
            for (FakeConnection* c : players)
                c->deliver(Wire::rrok());
            players.at(0)->deliver(Wire::rpck(0));
        }
        forget();
    }
};

// A server started afresh, on the same sets and log folder, with nobody connected.
struct Fresh : ServerTable {
    explicit Fresh(const QString& logs) { server.logs().setLogFolder(logs); }
};

} // namespace

class TestDraftJournal : public QObject {
    Q_OBJECT

private slots:
    void journalHoldsTheStartPacksAndPicks();
    void picksAreOnFileBeforeAnyoneHearsOfThem();
    void linesAreOnFileBeforeTheLoopWaits();
    void linesGoIntoTheFileTogether();
    void resumedTableIsTheSameAndWaitsForItsPlayers_data();
    void resumedTableIsTheSameAndWaitsForItsPlayers();
    void returningPlayersEndTheWait();
    void damagedJournals_data();
    void damagedJournals();

private:
    SetFolder sets_;

public:
    TestDraftJournal() { sets_.addSet(kMirage); }
};

void TestDraftJournal::journalHoldsTheStartPacksAndPicks()
{
    QTemporaryDir logs;
    Running t(DraftType::Booster, logs.path());
    const QString path = t.server.journalPath();
    QVERIFY(path.startsWith(logs.path() + QStringLiteral("/draft ")));
    QVERIFY(path.endsWith(DraftJournal::kSuffix));
    QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    const QByteArray bytes = readAll(path);
    // The seat keys as issued: a resumed table lets each player back with its own.
    QByteArray keys;
    for (int index = 0; index < 3; ++index)
        keys += "KEY|" + QByteArray::number(index + 1) + '|' + t.server.rejoin().keyOf(index).toLatin1() + '\n';
    QVERIFY2(bytes.startsWith("QUILLMOOR JOURNAL 1\nOPTS|B|3|0|25|0|0|15|0|60\nSETS|Mirage|Mirage|Mirage|||\n"
                              "SEAT|0|1|Ann\nSEAT|1|2|Bob\nSEAT|2|3|Cid\n" + keys + "ROUN|1|0\nPACK|N|0|"),
             bytes.constData());
    // The three passes, in the order they came, each the row taken.
    QVERIFY2(bytes.endsWith("PICK|0|0\nPICK|1|0\nPICK|2|0\n"), bytes.constData());

    QString error;
    const std::optional<DraftJournal::Contents> c = DraftJournal::read(path, &error);
    QVERIFY2(c, qPrintable(error));
    QCOMPARE(c->seating, t.server.seating());
    QCOMPARE(c->names[1], QStringLiteral("Bob"));
    QCOMPARE(c->draws.size(), qsizetype(3));
    // The packs as dealt: seat 0's first pack is the one it took its first card from.
    QCOMPARE(*c->draws.at(0).pack, t.server.engine()->record().picks(0).first().pack);
    QCOMPARE(c->picks.size(), qsizetype(3));
    QCOMPARE(c->packNumber, 1);
    QCOMPARE(c->pickNumber, 2);
    QVERIFY(!c->cutShort && !c->over);
    QCOMPARE(DraftJournal::newestUnfinished(logs.path()), path);
}

// Whatever a player hears after a pick, the pick is on file by then.
void TestDraftJournal::picksAreOnFileBeforeAnyoneHearsOfThem()
{
    QTemporaryDir logs;
    MirageTable t(DraftType::Booster, logs.path());
    const QString path = t.server.journalPath();
    const QByteArray before = readAll(path);
    QList<QByteArray> fileAtLamp;  // the journal as each player's lamp of Ann's pass was written
    for (FakeConnection* c : t.players) {
        c->onWrite = [&](const QString& text) {
            if (text.startsWith(QLatin1String("BSTA")))
                fileAtLamp.append(readAll(path));
        };
    }
    QStringList rest = Wire::packEntries(lastPack(t.ann->take()));
    rest.removeFirst();
    t.ann->deliver(Wire::bpck(Wire::packText(rest)));
    QCOMPARE(fileAtLamp.size(), 3);
    for (const QByteArray& file : fileAtLamp)
        QCOMPARE(file, before + "PICK|0|0\n");
}

// A turn that sends only lamps, which wait, still has its lines in the file before the event
// loop waits.
void TestDraftJournal::linesAreOnFileBeforeTheLoopWaits()
{
    QTemporaryDir logs;
    MirageTable t(DraftType::Booster, logs.path());
    for (FakeConnection* c : t.players)
        c->holdsSoon = true;
    const QString path = t.server.journalPath();
    const QByteArray before = readAll(path);
    QStringList rest = Wire::packEntries(lastPack(t.ann->take()));
    rest.removeFirst();
    t.ann->deliver(Wire::bpck(Wire::packText(rest)));
    QCOMPARE(readAll(path), before);
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    QCOMPARE(readAll(path), before + "PICK|0|0\n");
}

// A turn's lines wait for writeOut and then go in together; a round's sync and the journal's
// end take along whatever is still waiting.
void TestDraftJournal::linesGoIntoTheFileTogether()
{
    QTemporaryDir logs;
    QTemporaryDir folder;
    QString path;
    QByteArray start;
    {
        Running t(DraftType::Booster, logs.path());
        const std::optional<DraftJournal::Contents> c = DraftJournal::read(t.server.journalPath(), nullptr);
        QVERIFY(c);
        DraftJournal j;
        QVERIFY(j.create(folder.path(), *c));
        path = j.path();
        start = readAll(path);
        QCOMPARE(start, DraftJournal::startLines(*c));
        j.pick(0, 2);
        j.pick(1, 0);
        QCOMPARE(readAll(path), start);
        j.writeOut();
        QCOMPARE(readAll(path), start + "PICK|0|2\nPICK|1|0\n");
        j.pick(2, 1);
        j.round(2, 0);
        QCOMPARE(readAll(path), start + "PICK|0|2\nPICK|1|0\nPICK|2|1\n");
    }
    QCOMPARE(readAll(path), start + "PICK|0|2\nPICK|1|0\nPICK|2|1\nROUN|2|0\n");
}

void TestDraftJournal::resumedTableIsTheSameAndWaitsForItsPlayers_data()
{
    QTest::addColumn<DraftType>("type");
    QTest::newRow("booster") << DraftType::Booster;
    QTest::newRow("rochester") << DraftType::Rochester;
}

void TestDraftJournal::resumedTableIsTheSameAndWaitsForItsPlayers()
{
    QFETCH(DraftType, type);
    QTemporaryDir logs;
    auto first = std::make_unique<Running>(type, logs.path());
    const QString path = first->server.journalPath();
    const Seating seating = first->server.seating();
    QList<QList<DraftRecord::Pick>> picks;
    for (int seat = 0; seat < 3; ++seat)
        picks.append(first->server.engine()->record().picks(seat));
    const std::optional<QStringList> annHolds = first->server.engine()->packInHand(0);
    first.reset();  // the host is gone

    Fresh t(logs.path());
    QSignalSpy resumed(&t.server, &DraftServer::draftResumed);
    QSignalSpy wentOn(&t.server, &DraftServer::wentOn);
    QCOMPARE(t.server.resumeDraft(path), QString());
    QCOMPARE(resumed.count(), 1);
    QCOMPARE(t.server.draftState(), DraftPhase::Drafting);
    QCOMPARE(t.server.seating(), seating);
    QCOMPARE(t.server.players().shownNames().mid(0, 3), (QStringList{"Ann", "Bob", "Cid"}));
    for (int seat = 0; seat < 3; ++seat) {
        QVERIFY(t.server.players().at(seat).away);
        QCOMPARE(t.server.engine()->record().picks(seat).size(), picks.at(seat).size());
        for (qsizetype i = 0; i < picks.at(seat).size(); ++i) {
            QCOMPARE(t.server.engine()->record().picks(seat).at(i).pack, picks.at(seat).at(i).pack);
            QCOMPARE(t.server.engine()->record().picks(seat).at(i).taken, picks.at(seat).at(i).taken);
        }
    }
    QCOMPARE(t.server.engine()->packInHand(0), annHolds);

    // The seats wait out the host's wait, then draft on by themselves.
    t.server.setResumeWait(3);
    t.server.pokeTick();
    t.server.pokeTick();
    QCOMPARE(t.server.engine()->record().picks(0).size(), picks.at(0).size());
    QCOMPARE(wentOn.count(), 0);
    t.server.pokeTick();
    QCOMPARE(wentOn.count(), 1);
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    for (int seat = 0; seat < 3; ++seat)
        QCOMPARE(t.server.engine()->record().picks(seat).size(), 9);
}

void TestDraftJournal::returningPlayersEndTheWait()
{
    QTemporaryDir logs;
    auto first = std::make_unique<Running>(DraftType::Booster, logs.path());
    const QString path = first->server.journalPath();
    const QStringList annTook = first->server.engine()->record().taken(0);
    const QStringList annHolds = *first->server.engine()->packInHand(0);
    QStringList keys;
    for (int index = 0; index < 3; ++index)
        keys.append(first->server.rejoin().keyOf(index));
    first.reset();

    Fresh t(logs.path());
    QSignalSpy wentOn(&t.server, &DraftServer::wentOn);
    QCOMPARE(t.server.resumeDraft(path), QString());
    t.server.setResumeWait(60);
    FakeConnection* ann = t.connect(QStringLiteral("10.0.0.1"));
    ann->take();
    ann->deliver(Wire::back(QStringLiteral("Ann"), keys.at(0)));
    // Her picks as the journal kept them, and the pack she held when the host went.
    const QString heard = ann->take();
    QVERIFY2(heard.contains(QStringLiteral("PICK") + annTook.first() + QStringLiteral("~")), qPrintable(heard));
    QVERIFY2(heard.endsWith(Wire::boos(Wire::packText(annHolds))), qPrintable(heard));
    QCOMPARE(wentOn.count(), 0);
    // Her new key is the one a later resume lets her back with.
    const QString newKey = t.server.rejoin().keyOf(0);
    QVERIFY(newKey != keys.at(0));
    QVERIFY(readAll(path).endsWith("KEY|1|" + newKey.toLatin1() + '\n'));

    FakeConnection* bob = t.connect(QStringLiteral("10.0.0.2"));
    bob->deliver(Wire::back(QStringLiteral("Bob"), keys.at(1)));
    FakeConnection* cid = t.connect(QStringLiteral("10.0.0.3"));
    cid->deliver(Wire::back(QStringLiteral("Cid"), keys.at(2)));
    QCOMPARE(wentOn.count(), 1);
    // Nobody's seat picked for them: the table waits for the three.
    QCOMPARE(t.server.engine()->record().taken(0), annTook);
}

void TestDraftJournal::damagedJournals_data()
{
    QTest::addColumn<int>("cut");            // bytes taken off the end
    QTest::addColumn<QByteArray>("appended");  // then added at the end
    QTest::addColumn<QString>("refusal");     // the resume's answer, after the path
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<int>("picks");
    QTest::newRow("whole") << 0 << QByteArray() << QString() << false << 3;
    QTest::newRow("last line cut") << 2 << QByteArray() << QString() << true << 2;
    QTest::newRow("last end of line lost") << 1 << QByteArray() << QString() << true << 2;
    QTest::newRow("a line of noise") << 0 << QByteArray("PICK|x|1\nPICK|0|0\n") << QString() << true << 3;
    QTest::newRow("a pack the wire cannot carry") << 0 << QByteArray("PACK|N|0|GMirage~C01|\n") << QString() << true << 3;
    // Seat 0 picks in the second pick round, then again before the others have passed.
    QTest::newRow("a pick that does not fit") << 0 << QByteArray("PICK|0|0\nPICK|0|0\n")
                                              << QStringLiteral(": pick 5 does not fit the draft") << false << 5;
    QTest::newRow("a row beyond the pack") << 9 << QByteArray("PICK|2|7\n") << QStringLiteral(": pick 3 does not fit the draft")
                                           << false << 3;
    QTest::newRow("over") << 0 << QByteArray("OVER\n") << QStringLiteral(": the draft was over") << false << 3;
    QTest::newRow("no start") << -1 << QByteArray("QUILLMOOR JOURNAL 1\nPICK|0|0\n")
                              << QStringLiteral(": the start of the draft is missing") << false << 0;
    QTest::newRow("not a journal") << -1 << QByteArray("PICK|0|0\n") << QStringLiteral(": not a draft journal") << false << 0;
}

void TestDraftJournal::damagedJournals()
{
    QFETCH(int, cut);
    QFETCH(QByteArray, appended);
    QFETCH(QString, refusal);
    QFETCH(bool, cutShort);
    QFETCH(int, picks);
    QTemporaryDir logs;
    auto first = std::make_unique<Running>(DraftType::Booster, logs.path());
    const QString path = first->server.journalPath();
    first.reset();
    QByteArray bytes = readAll(path);
    bytes.chop(cut < 0 ? bytes.size() : cut);
    writeAll(path, bytes + appended);

    const std::optional<DraftJournal::Contents> c = DraftJournal::read(path, nullptr);
    if (c) {
        QCOMPARE(c->cutShort, cutShort);
        QCOMPARE(c->picks.size(), qsizetype(picks));
    }
    Fresh t(logs.path());
    QCOMPARE(t.server.resumeDraft(path), refusal.isEmpty() ? QString() : path + refusal);
    if (!refusal.isEmpty()) {
        QCOMPARE(t.server.draftState(), DraftPhase::NotStarted);  // nothing changed
        return;
    }
    // What was whole goes on, and the journal continues after its last whole line.
    QCOMPARE(t.server.engine()->record().picks(0).size() + t.server.engine()->record().picks(1).size()
                 + t.server.engine()->record().picks(2).size(),
             picks);
    t.server.goOn();
    QCOMPARE(t.server.draftState(), DraftPhase::Over);
    const std::optional<DraftJournal::Contents> after = DraftJournal::read(path, nullptr);
    QVERIFY(after);
    QVERIFY(after->over);
    QVERIFY(!after->cutShort);
    QCOMPARE(after->picks.size(), qsizetype(27));
}

QTEST_GUILESS_MAIN(TestDraftJournal)
#include "tst_draftjournal.moc"
