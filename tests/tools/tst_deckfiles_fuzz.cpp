/*
 * Builds one well-formed deck file in memory, damages copies of it at random, and checks that each
 * copy gives either a deck or a refusal with a reason. The first test calls the parser directly;
 * the second writes each file to disk and holds the command-line tool to the answer the parser
 * gives for the same bytes. Both draw from one seeded generator, so the second test's files depend
 * on the draws made before it.
 */
#include "core/deck/DeckFile.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Deck files cut short, with bytes changed or spliced in, or replaced by noise, read by the
// deck file reader and by quillmoor-deck: a deck, or a refusal naming the line; never a crash.
class TestDeckFilesFuzz : public QObject {
    Q_OBJECT

    QRandomGenerator rng{20261218};
    // Gives 0 to n - 1, and 0 when n is 0 or less, so empty bytes still yield a position.
    int below(int n) { return n <= 0 ? 0 : int(rng.bounded(quint32(n))); }

    // One of five kinds of damage, equally likely. Some leave the bytes unchanged, such as a cut
    // at full length, so callers must accept a good deck too.
    QByteArray mutate(QByteArray bytes)
    {
        switch (below(5)) {
        case 0:
            bytes.truncate(below(int(bytes.size()) + 1));
            break;
        case 1:
            // One to six bytes change; the empty check matters because position 0 does not exist
            // then.
            for (int i = below(6) + 1; i > 0 && !bytes.isEmpty(); --i)
                bytes[below(int(bytes.size()))] = "\r\n~| /:SB1\0\xff"[below(12)];
            break;
        case 2: {
            QByteArray noise;
            for (int i = below(200); i > 0; --i)
                noise.append(char(below(256)));
            bytes.insert(below(int(bytes.size()) + 1), noise);
            break;
        }
        case 3:
            // Removes 0 to 39 bytes; a run reaching past the end stops there.
            bytes.remove(below(int(bytes.size())), below(40));
            break;
        default:
            bytes.clear();
            for (int i = below(3000); i > 0; --i)
                bytes.append(char(below(256)));
        }
        return bytes;
    }

    static QByteArray sample()
    {
        DeckFile::Deck deck;
        deck.header = QStringLiteral("Quillmoor deck 3/15/2001 2:35:10 PM");
        for (int i = 0; i < 23; ++i)
            deck.deck.append(QStringLiteral("Card Number %1").arg(i));
        // Even i gives the swamp: 9 of them and 8 Islands, 40 main deck cards with the 23 above.
        for (int i = 0; i < 17; ++i)
            deck.deck.append(i % 2 ? QStringLiteral("Island") : QStringLiteral("Snow-Covered Swamp"));
        for (int i = 0; i < 22; ++i)
            deck.sideboard.append(QStringLiteral("Fire // Ice %1").arg(i));
        return DeckFile::contents(deck);
    }

private slots:
    void readerGivesADeckOrTheLineAtFault()
    {
        const QByteArray good = sample();
        QVERIFY(DeckFile::parse(good).deck);
        int refused = 0;
        for (int round = 0; round < 2000; ++round) {
            const DeckFile::ReadResult r = DeckFile::parse(mutate(good));
            if (r.deck) {
                // The results are dropped: any deck the parser accepts must get through both
                // calls.
                DeckFile::securityCode(*r.deck);
                DeckFile::contents(*r.deck);
            } else {
                ++refused;
                QVERIFY(!r.error.isEmpty());
                QVERIFY(r.line >= 0);
            }
        }
        // Without one refusal the error checks above would never have run.
        QVERIFY(refused > 0);
    }

    void deckToolAnswersEveryFile()
    {
        const QString tool = qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QStringLiteral("/tools/deck/quillmoor-deck");
        QTemporaryDir dir;
        const QByteArray good = sample();
        const QStringList forms{"arena", "mtgo", "cockatrice"};
        for (int round = 0; round < 24; ++round) {
            // Round 0 stays undamaged, so the accepting branch is sure to be tried.
            const QByteArray bytes = round == 0 ? good : mutate(good);
            const QString path = dir.filePath(QStringLiteral("d%1.dec").arg(round));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            const DeckFile::ReadResult expected = DeckFile::parse(bytes);

            QProcess code;
            code.start(tool, {QStringLiteral("code"), path});
            QVERIFY(code.waitForFinished(30000));
            QCOMPARE(code.exitStatus(), QProcess::NormalExit);
            if (expected.deck) {
                QCOMPARE(code.exitCode(), 0);
                QCOMPARE(code.readAllStandardOutput().trimmed(), QByteArray::number(DeckFile::securityCode(*expected.deck)));
            } else {
                QVERIFY(code.exitCode() != 0);
                QVERIFY(!code.readAllStandardError().isEmpty());
            }

            QProcess out;
            // Rounds 0, 3, 6 and so on export to arena; each form gets 8 of the 24 files.
            out.start(tool, {QStringLiteral("export"), QStringLiteral("--to"), forms.at(round % 3), path});
            QVERIFY(out.waitForFinished(30000));
            QCOMPARE(out.exitStatus(), QProcess::NormalExit);
            QCOMPARE(out.exitCode() == 0, bool(expected.deck));
        }
    }
};

QTEST_GUILESS_MAIN(TestDeckFilesFuzz)
#include "tst_deckfiles_fuzz.moc"
