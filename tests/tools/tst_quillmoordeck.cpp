#include "FixedClock.h"

#include "core/deck/DeckBuilder.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run runTool(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QStringLiteral("/tools/deck/quillmoor-deck"), args);
    Run r;
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Three Swamps, a black card and a Latin-1 name in the deck; a land twice and a red card beside it.
const QByteArray kDeck = "//NAME: Quillmoor deck 3/15/2001 2:35:10 PM\r\n"
                         "    1 Bog Imp\r\n"
                         "    1 Swamp\r\n"
                         "    1 Swamp\r\n"
                         "    1 \xC6ther Vial\r\n"
                         "    1 Swamp\r\n"
                         "SB: 1 Fen Hollow\r\n"
                         "SB: 1 Shock\r\n"
                         "SB: 1 Fen Hollow\r\n";

} // namespace

// quillmoor-deck, run as a player runs it on a deck file saved after the draft.
class TestQuillmoorDeck : public QObject {
    Q_OBJECT
private slots:
    void codeOfASavedDeckIsTheCodeSent_data()
    {
        QTest::addColumn<QString>("black");
        QTest::newRow("plain") << "Bog Imp";
        QTest::newRow("Latin-1 name") << QString::fromLatin1("\xC6ther Imp");
        QTest::newRow("negative code") << QString(121, 'z');
    }
    void codeOfASavedDeckIsTheCodeSent()
    {
        QFETCH(QString, black);
        FixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(21, 4, 59)));
        DeckBuilder deck(clock);
        for (int g = 0; g < DeckBuilder::kGroups; ++g)
            deck.setCards(g, g == 0 ? black + "|Dusk Rider|" : g == 7 ? QStringLiteral("Fen Hollow|") : QString());
        deck.moveToDeck(1, {1});
        for (int i = 0; i < 5; ++i)
            deck.addLand(i, i == 2);
        QSignalSpy sent(&deck, &DeckBuilder::sendRequested);
        QTemporaryDir dir;
        const QString path = dir.filePath("deck.dec");
        QVERIFY(deck.SaveFile(path).saved);
        QCOMPARE(sent.count(), 1);
        const QString message = sent.at(0).at(0).toString();

        const Run r = runTool({"code", path});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(QStringLiteral("CODE") + QString::fromLatin1(r.out.trimmed()) + QStringLiteral("~"), message);
        QVERIFY(r.out.endsWith('\n'));
        if (black.size() > 100)
            QVERIFY(r.out.startsWith('-'));
    }

    void exports_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("arena") << "arena"
                               << QByteArray("Deck\n1 Bog Imp\n3 Swamp\n1 \xC3\x86ther Vial\n\n"
                                             "Sideboard\n2 Fen Hollow\n1 Shock\n");
        QTest::newRow("mtgo") << "mtgo" << QByteArray("1 Bog Imp\n3 Swamp\n1 \xC3\x86ther Vial\n\n2 Fen Hollow\n1 Shock\n");
        QTest::newRow("cockatrice")
            << "cockatrice"
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<cockatrice_deck version=\"1\">\n"
                          "    <deckname>Quillmoor deck 3/15/2001 2:35:10 PM</deckname>\n"
                          "    <comments></comments>\n"
                          "    <zone name=\"main\">\n"
                          "        <card number=\"1\" name=\"Bog Imp\"/>\n"
                          "        <card number=\"3\" name=\"Swamp\"/>\n"
                          "        <card number=\"1\" name=\"\xC3\x86ther Vial\"/>\n"
                          "    </zone>\n"
                          "    <zone name=\"side\">\n"
                          "        <card number=\"2\" name=\"Fen Hollow\"/>\n"
                          "        <card number=\"1\" name=\"Shock\"/>\n"
                          "    </zone>\n"
                          "</cockatrice_deck>\n");
    }
    void exports()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("deck.dec");
        QVERIFY(writeFile(path, kDeck));

        const Run toStdout = runTool({"export", "--to", format, path});
        QCOMPARE(toStdout.exitCode, 0);
        QCOMPARE(toStdout.out, expected);

        const QString out = dir.filePath("out.txt");
        const Run toFile = runTool({"export", path, "--to", format, "-o", out});
        QCOMPARE(toFile.exitCode, 0);
        QVERIFY(toFile.out.isEmpty());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a deck file") << QStringList{"code", "FILE"} << QByteArray("Deck\n4 Bog Imp\n") << 1
                                         << "FILE:1: not a deck file";
        QTest::newRow("a stray line") << QStringList{"export", "--to", "arena", "FILE"}
                                      << QByteArray("//NAME: x\r\n    1 A\r\n4 Bog Imp\r\n") << 1
                                      << "FILE:3: not a deck file";
        QTest::newRow("no such file") << QStringList{"code", "FILE.missing"} << QByteArray() << 1 << "FILE.missing: ";
        QTest::newRow("unknown format") << QStringList{"export", "--to", "paper", "FILE"} << kDeck << 2
                                        << "unknown format \"paper\" (arena, mtgo, cockatrice)";
        QTest::newRow("no command") << QStringList{} << QByteArray() << 2 << "Usage:";
        QTest::newRow("unknown command") << QStringList{"verify", "FILE"} << kDeck << 2 << "unknown command verify";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, file);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("deck.dec");
        QVERIFY(writeFile(path, file));
        for (QString& a : args)
            a.replace("FILE", path);
        message.replace("FILE", path);
        const Run r = runTool(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void help()
    {
        const Run r = runTool({"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("quillmoor-deck code FILE.dec"));
        QVERIFY(r.out.contains("quillmoor-deck export --to arena|mtgo|cockatrice FILE.dec [-o OUT]"));
    }
};

QTEST_GUILESS_MAIN(TestQuillmoorDeck)
#include "tst_quillmoordeck.moc"
