/*
 * Runs the quillmoor-deck program as a child process on deck files in temporary folders and checks
 * its exit status, output, error text and the files it leaves. The code command is compared with
 * the message the deck builder sends when it saves, the export command with fixture files byte for
 * byte. Status 1 stands for a file or folder that cannot be used, status 2 for a wrong command
 * line. The program is found through QUILLMOOR_BINARY_DIR.
 */
#include "FixedClock.h"
#include "ScratchFolder.h"

#include "core/deck/DeckBuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What one run of the program left behind. An exitCode of -1 means that it did not come to a
// normal end. The output stays as raw bytes, because exports are compared byte for byte and may
// hold Latin-1 names.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Waits for the program to end and collects both streams. If it cannot be started or takes longer
// than 30 seconds, the result keeps its defaults, so a check for any expected status fails.
Run runTool(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QStringLiteral("/tools/deck/quillmoor-deck"), args);
    Run r;
    if (!p.waitForFinished(30000))
        return r;
    // After a crash exitCode() means nothing, so -1 takes its place.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Replaces whatever the file held. A short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller that
// needs the content has to check for that.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The name is relative to the test data, as in "deckexport/Bob.dec". A name that is not found ends
// as an empty array.
QByteArray fixture(const QString& name)
{
    return readFile(QFINDTESTDATA(name));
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
        // The escape ends after C6 because t is not a hexadecimal digit.
        QTest::newRow("Latin-1 name") << QString::fromLatin1("\xC6ther Imp");
        // A name this long is here for the sign of its code: the test checks that the output
        // starts with a minus.
        QTest::newRow("negative code") << QString(121, 'z');
    }
    void codeOfASavedDeckIsTheCodeSent()
    {
        QFETCH(QString, black);
        FixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(21, 4, 59)));
        DeckBuilder deck(clock);
        // Group 0 gets the row's black card and Dusk Rider, group 7 gets Fen Hollow, and the
        // others are set to nothing. Each name is closed by a bar, the last one too.
        for (int g = 0; g < DeckBuilder::kGroups; ++g)
            deck.setCards(g, g == 0 ? black + "|Dusk Rider|" : g == 7 ? QStringLiteral("Fen Hollow|") : QString());
        deck.moveToDeck(1, {1});
        for (int i = 0; i < 5; ++i)
            deck.addLand(i, i == 2);
        // The spy records only what is emitted after it is made, so it has to exist before
        // SaveFile, which sends the message.
        QSignalSpy sent(&deck, &DeckBuilder::sendRequested);
        QTemporaryDir dir;
        const QString path = dir.filePath("deck.dec");
        QVERIFY(deck.SaveFile(path).saved);
        QCOMPARE(sent.count(), 1);
        const QString message = sent.at(0).at(0).toString();

        const Run r = runTool({"code", path});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // The message wraps the code: if the program prints -123 and a newline, the message has to
        // be CODE-123~.
        QCOMPARE(QStringLiteral("CODE") + QString::fromLatin1(r.out.trimmed()) + QStringLiteral("~"), message);
        // The comparison above trims the output, so the newline is checked by itself.
        QVERIFY(r.out.endsWith('\n'));
        // Only the row of 121 letters is longer than 100; the other two names have 7 and 9.
        if (black.size() > 100)
            QVERIFY(r.out.startsWith('-'));
    }

    // The fixture deck holds a split card twice, a Latin-1 name and a split name with every
    // character XML escapes; each expected file is what that program's importer reads.
    void exports_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expectedFile");
        QTest::newRow("arena") << "arena" << "draft.arena.txt";
        QTest::newRow("mtgo") << "mtgo" << "draft.mtgo.txt";
        QTest::newRow("cockatrice") << "cockatrice" << "draft.cod";
        QTest::newRow("dek") << "dek" << "draft.dek";
    }
    void exports()
    {
        QFETCH(QString, format);
        QFETCH(QString, expectedFile);
        const QString deck = QFINDTESTDATA("deckexport/draft.dec");
        QVERIFY(!deck.isEmpty());
        const QByteArray expected = fixture(QStringLiteral("deckexport/") + expectedFile);
        // Without this, a fixture that was not found would be compared as an empty file.
        QVERIFY(!expected.isEmpty());

        const Run toStdout = runTool({"export", "--to", format, deck});
        QCOMPARE(toStdout.exitCode, 0);
        QCOMPARE(toStdout.out, expected);

        QTemporaryDir dir;
        const QString out = dir.filePath("out.txt");
        // The deck stands before the options here and after them above, so both orders are
        // covered.
        const Run toFile = runTool({"export", deck, "--to", format, "-o", out});
        QCOMPARE(toFile.exitCode, 0);
        QVERIFY(toFile.out.isEmpty());
        QCOMPARE(readFile(out), expected);
    }

    // A draft's saved decks, one exported file each, beside the decks or in a folder of their own.
    void exportsAFolder_data()
    {
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("beside the decks") << false;
        QTest::newRow("-o folder") << true;
    }
    void exportsAFolder()
    {
        QFETCH(bool, ownFolder);
        QTemporaryDir dir;
        const QString decks = dir.filePath("decks");
        QVERIFY(QDir().mkpath(decks));
        QVERIFY(writeFile(decks + "/draft.dec", fixture("deckexport/draft.dec")));
        QVERIFY(writeFile(decks + "/Bob.dec", fixture("deckexport/Bob.dec")));
        // Must be neither exported nor reported as a damaged deck when the whole folder is taken.
        QVERIFY(writeFile(decks + "/notes.txt", "not a deck\n"));
        QString out = decks;
        QStringList args{"export", "--to", "dek", "--all", decks};
        if (ownFolder) {
            out = dir.filePath("exported");
            QVERIFY(QDir().mkpath(out));
            args << "-o" << out;
        }

        const Run r = runTool(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QVERIFY(r.out.isEmpty());
        QStringList expected{"Bob.dek", "draft.dek"};
        // Beside the decks the listing also shows the sources and the notes, all of which have to
        // be still there.
        if (!ownFolder)
            expected = QStringList{"Bob.dec", "Bob.dek", "draft.dec", "draft.dek", "notes.txt"};
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), expected);
        QCOMPARE(readFile(out + "/draft.dek"), fixture("deckexport/draft.dek"));
        QCOMPARE(readFile(out + "/Bob.dek"), fixture("deckexport/Bob.dek"));
    }

    // One damaged deck: it is named, and no deck of the folder is exported.
    void folderWithADamagedDeckWritesNothing()
    {
        QTemporaryDir dir;
        // Ann.dec is a good deck and sorts before the damaged one. A program that wrote each
        // export as soon as it was ready could leave an Ann.txt, and the listing at the end would
        // show it.
        QVERIFY(writeFile(dir.filePath("Ann.dec"), kDeck));
        QVERIFY(writeFile(dir.filePath("Bob.dec"), "//NAME: x\r\n4 Shock\r\n"));
        const Run r = runTool({"export", "--to", "mtgo", "--all", dir.path()});
        QCOMPARE(r.exitCode, 1);
        // The 2 is the line number: the //NAME line is the first, and the card line after it is
        // the one refused.
        QVERIFY2(r.err.contains(dir.filePath("Bob.dec") + ":2: not a deck file"), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"Ann.dec", "Bob.dec"}));
    }

    void refusals_data()
    {
        // FILE in the arguments and in the message stands for the path of the deck, which is known
        // only when the row runs. It is replaced inside longer words too, so FILE.d becomes the
        // folder beside the deck and FILE.missing a path where nothing is.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a deck file") << QStringList{"code", "FILE"} << QByteArray("Deck\n4 Bog Imp\n") << 1
                                         << "FILE:1: not a deck file";
        QTest::newRow("a stray line") << QStringList{"export", "--to", "arena", "FILE"}
                                      << QByteArray("//NAME: x\r\n    1 A\r\n4 Bog Imp\r\n") << 1
                                      << "FILE:3: not a deck file";
        // The message is matched only up to the colon; the reason after it is left open.
        QTest::newRow("no such file") << QStringList{"code", "FILE.missing"} << QByteArray() << 1 << "FILE.missing: ";
        QTest::newRow("unknown format") << QStringList{"export", "--to", "paper", "FILE"} << kDeck << 2
                                        << "unknown format \"paper\" (arena, mtgo, cockatrice, dek)";
        QTest::newRow("a file and a folder") << QStringList{"export", "--to", "dek", "FILE", "--all", "."} << kDeck
                                             << 2 << "not both";
        QTest::newRow("a folder without decks") << QStringList{"export", "--to", "dek", "--all", "FILE.d"} << kDeck
                                                << 1 << "FILE.d: no deck files (*.dec)";
        QTest::newRow("no such folder") << QStringList{"export", "--to", "dek", "--all", "FILE.none"} << kDeck << 1
                                        << "FILE.none: no such folder";
        QTest::newRow("no command") << QStringList{} << QByteArray() << 2 << "Usage:";
        QTest::newRow("unknown command") << QStringList{"verify", "FILE"} << kDeck << 2 << "unknown command verify";
        // A deck is a few kilobytes; a file past 1 MB is not read at all.
        QByteArray mb = kDeck;
        // Each line adds 13 bytes, so the loop stops between 100 and 88 bytes short of 1 MB, which
        // leaves room for one last card.
        while (mb.size() < 1024 * 1024 - 100)
            mb += "    1 Swamp\r\n";
        // Fills up to exactly 1048576 bytes. The 8 counts the six bytes before the name and the
        // line end: at 1048480 bytes the name gets 88 letters, and 88 + 8 makes the missing 96.
        mb += "    1 " + QByteArray(1024 * 1024 - mb.size() - 8, 'x') + "\r\n";
        QTest::newRow("1 MB is read") << QStringList{"code", "FILE"} << mb << 0 << "";
        // One more line, 13 bytes, takes the file over the limit that the row before just meets.
        QTest::newRow("over 1 MB") << QStringList{"export", "--to", "mtgo", "FILE"} << mb + "    1 Swamp\r\n" << 1
                                   << "FILE: over 1 MB, too large for a deck file";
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
        // An empty folder for the row that finds no decks; the other rows pay no heed to it.
        QVERIFY(QDir().mkpath(path + ".d"));
        for (QString& a : args)
            a.replace("FILE", path);
        message.replace("FILE", path);
        const Run r = runTool(args);
        QCOMPARE(r.exitCode, exitCode);
        // Output and failure exclude each other: a refused run prints nothing to standard output,
        // and a run with status 0 prints something.
        QCOMPARE(r.out.isEmpty(), exitCode != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // A disk that is full or a folder that is read-only: the export says which file and why,
    // ends with status 1, and every old export stays as it was.
    void aFailedExportKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("reason");
        QTest::newRow("-o, full disk") << true << false << qt_error_string(ENOSPC);
        QTest::newRow("-o, read-only folder") << false << false << qt_error_string(EROFS);
        QTest::newRow("--all, full disk") << true << true << qt_error_string(ENOSPC);
        QTest::newRow("--all, read-only folder") << false << true << qt_error_string(EROFS);
    }
    void aFailedExportKeepsTheOldFile()
    {
        QFETCH(bool, full);
        QFETCH(bool, all);
        QFETCH(QString, reason);
        QTemporaryDir decks;
        QVERIFY(writeFile(decks.filePath("Ann.dec"), kDeck));
        QVERIFY(writeFile(decks.filePath("Bob.dec"), fixture("deckexport/Bob.dec")));
        // The decks lie outside this folder, so they stay readable while only the target is full
        // or locked.
        ScratchFolder out(64);
        if (!out.isOwnFilesystem())
            QSKIP("a full or read-only filesystem needs a mount of its own (root)");
        const QByteArray old("the old export\n");
        // The old export has to be in place before the folder is filled or locked, as it could not
        // be written afterwards.
        QVERIFY(writeFile(out.filePath("Ann.txt"), old));
        const QString notHere = full ? out.fill() : out.lock();
        if (!notHere.isEmpty())
            QSKIP(qPrintable(notHere));

        const QStringList args = all ? QStringList{"export", "--to", "mtgo", "--all", decks.path(), "-o", out.path()}
                                     : QStringList{"export", "--to", "mtgo", decks.filePath("Ann.dec"), "-o", out.filePath("Ann.txt")};
        const Run r = runTool(args);
        QCOMPARE(r.exitCode, 1);
        // The --all rows expect Ann.txt to be named as well, though Bob's deck is to be exported
        // too.
        QVERIFY2(r.err.contains(out.filePath("Ann.txt") + ": cannot be written: " + reason), qPrintable(r.err));
        out.release();
        QCOMPARE(readFile(out.filePath("Ann.txt")), old);
        // Ann.txt has to be the only entry: no Bob.txt from the --all rows, and no half-written
        // file beside the old export.
        QCOMPARE(out.entries(), QStringList{"Ann.txt"});
    }

    void help()
    {
        // Help that was asked for goes to standard output with status 0. The "no command" row
        // above gets its usage text on the error stream, with status 2.
        const Run r = runTool({"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("quillmoor-deck code FILE.dec"));
        QVERIFY(r.out.contains("quillmoor-deck export --to arena|mtgo|cockatrice|dek FILE.dec [-o OUT]"));
        QVERIFY(r.out.contains("quillmoor-deck export --to FORMAT --all FOLDER [-o OUTFOLDER]"));
    }
};

// The guiless main makes a QCoreApplication, so the test needs no display. The .moc file is
// included after the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestQuillmoorDeck)
#include "tst_quillmoordeck.moc"
