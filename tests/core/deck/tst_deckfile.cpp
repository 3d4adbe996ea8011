/*
 * Checks how a finished deck becomes a file and a security code, and how the file is read back.
 * Saving writes a header line and one line for each card, then sends the code to the server and
 * empties the builder's lists. A save that fails must do none of this, so the player can try
 * another path. The code is a weighted sum of character values in 16-bit steps, and the tests work
 * it out by hand. A fixed clock makes the dated header, and so both bytes and code, repeatable.
 */
#include "FixedClock.h"
#include "ScratchFolder.h"

#include "core/deck/DeckBuilder.h"
#include "core/deck/DeckFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The deck file on disk, its header's date and time, the security code and the CODE message.
class TestDeckFile : public QObject {
    Q_OBJECT

    static QByteArray readAll(const QString& path)
    {
        // The file is opened without text mode, so line endings arrive untranslated and a
        // comparison sees the real "\r\n". A file that cannot be opened yields a marker text,
        // which makes the comparison fail visibly instead of passing for an empty file.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }

    // The name starts at the seventh character on both kinds of card line, as "    1 " and "SB: 1
    // " are equally long. Two Swamps make two lines; copies are not added up. The date and time
    // must agree with what FixedClock reports, and a change to either also changes the expected
    // code 9287.
    static inline const QByteArray kSmallDeckFile = "//NAME: Quillmoor deck 3/15/2001 2:35:10 PM\r\n"
                                                    "    1 Bog Imp\r\n"
                                                    "    1 Swamp\r\n"
                                                    "    1 Swamp\r\n"
                                                    "SB: 1 Fen Hollow\r\n";

    // One black card and one land drafted; the black card and two Swamps in the deck.
    std::unique_ptr<DeckBuilder> smallDeck(const Clock& clock, const QString& black = QStringLiteral("Bog Imp"))
    {
        auto deck = std::make_unique<DeckBuilder>(clock);
        for (int g = 0; g < DeckBuilder::kGroups; ++g)
            deck->setCards(g, g == 0 ? black + '|' : g == 7 ? QStringLiteral("Fen Hollow|") : QString());
        deck->moveToDeck(1, {1});
        deck->addLand(0, false);
        deck->addLand(0, false);
        return deck;
    }

private slots:
    void headerDateAndTime_data()
    {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("header");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // The region decides the order, the separators, the padding and the 12 or 24 hour clock,
        // but the year has four digits and the seconds are present in each of these cases.
        QTest::newRow("en_US afternoon") << us << QDateTime(QDate(2001, 3, 15), QTime(14, 35, 10))
                                         << "Quillmoor deck 3/15/2001 2:35:10 PM";
        QTest::newRow("en_US morning") << us << QDateTime(QDate(2026, 12, 1), QTime(9, 5, 7))
                                       << "Quillmoor deck 12/1/2026 9:05:07 AM";
        // Midnight on a 12-hour clock is written as 12, not 0.
        QTest::newRow("en_US midnight") << us << QDateTime(QDate(2000, 1, 2), QTime(0, 0, 0))
                                        << "Quillmoor deck 1/2/2000 12:00:00 AM";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                               << QDateTime(QDate(2001, 3, 15), QTime(14, 35, 10))
                               << "Quillmoor deck 15.03.2001 14:35:10";
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                               << QDateTime(QDate(2001, 3, 15), QTime(14, 35, 10))
                               << "Quillmoor deck 15/03/2001 14:35:10";
    }
    void headerDateAndTime()
    {
        QFETCH(QLocale, region);
        QFETCH(QDateTime, when);
        QFETCH(QString, header);
        QCOMPARE(DeckFile::headerText(when, region), header);
    }

    void defaultFileName()
    {
        // The file name takes no region: month, day and year, then hours and minutes on a 24-hour
        // clock, all padded with zeros. Seconds are left out, so two times within one minute give
        // the same name.
        QCOMPARE(DeckFile::defaultFileName(QDateTime(QDate(2001, 3, 15), QTime(14, 35, 10))),
                 QStringLiteral("draft-03152001-1435.dec"));
        QCOMPARE(DeckFile::defaultFileName(QDateTime(QDate(2026, 1, 5), QTime(7, 3))),
                 QStringLiteral("draft-01052026-0703.dec"));
    }

    void stringVal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one letter") << "A" << 65;
        // The value is the plain sum of the characters: 83 + 119 + 97 + 109 + 112 = 520. Letter
        // order therefore makes no difference.
        QTest::newRow("Swamp") << "Swamp" << 520;
        QTest::newRow("Latin-1 bytes count unsigned") << QString::fromLatin1("\xC6ther") << 198 + 116 + 104 + 101 + 114;
        // 129 × 255 = 32895 leaves the signed 16 bits and wraps.
        QTest::newRow("beyond 16 bits") << QString(129, QChar(0xFF)) << 32895 - 65536;
    }
    void stringVal()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(int(DeckFile::StringVal(text)), value);
    }

    void codeByHand()
    {
        // Header 2465 × 1; Bog Imp 606, Swamp 520, Swamp 520, each × 3; Fen Hollow 942 × 2.
        DeckFile::Deck deck{"Quillmoor deck 3/15/2001 2:35:10 PM", {"Bog Imp", "Swamp", "Swamp"}, {"Fen Hollow"}};
        QCOMPARE(DeckFile::securityCode(deck), 2465 + 3 * (606 + 520 + 520) + 2 * 942);
        QCOMPARE(DeckFile::securityCode(deck), 9287);

        // The same names with one card on the other side give another code.
        DeckFile::Deck moved{deck.header, {"Swamp", "Swamp"}, {"Fen Hollow", "Bog Imp"}};
        // Bog Imp now counts twice instead of three times, so the code falls by its value of 606
        // once.
        QCOMPARE(DeckFile::securityCode(moved), 9287 - 606);

        // Each weighted value is 16 bits: 120 × "z" is 14640, × 3 = 43920 wraps to -21616.
        DeckFile::Deck wide{QString(), {QString(120, 'z')}, {}};
        // The empty header adds 0, so the code is the wrapped value alone. Only the weighted value
        // wraps here; 14640 itself still fits into 16 bits.
        QCOMPARE(DeckFile::securityCode(wide), -21616);
    }

    void savedFileByteForByte()
    {
        FixedClock clock;
        auto deck = smallDeck(clock);
        QSignalSpy sent(deck.get(), &DeckBuilder::sendRequested);
        QSignalSpy saved(deck.get(), &DeckBuilder::saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("mine.dec");
        const auto result = deck->SaveFile(path);
        QVERIFY2(result.saved, qPrintable(result.error));
        // The bytes are compared before the code, so a wrong layout shows up as such and not
        // merely as a different sum.
        QCOMPARE(readAll(path), kSmallDeckFile);
        QCOMPARE(result.code, 9287);
        QCOMPARE(sent.count(), 1);
        // The message carries the same number that the result returns, in decimal and closed with
        // a tilde.
        QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("CODE9287~"));
        QCOMPARE(saved.count(), 1);
        // The lists are consumed; the builder's work is done.
        QVERIFY(deck->deckLines().isEmpty());
        QVERIFY(deck->sideboardLines().isEmpty());
        QVERIFY(deck->isSaved());

        // Read back, the file gives the same code.
        const auto back = DeckFile::read(path);
        // The check on the optional must come before it is dereferenced below.
        QVERIFY(back.deck);
        QCOMPARE(DeckFile::securityCode(*back.deck), 9287);
    }

    void latin1NamesAndANegativeCode()
    {
        FixedClock clock;
        // A name wide enough that its weighted value wraps negative, and a Latin-1 letter.
        const QString wide = QString::fromLatin1("\xC6") + QString(119, 'z');
        auto deck = smallDeck(clock, wide);
        QSignalSpy sent(deck.get(), &DeckBuilder::sendRequested);
        QTemporaryDir dir;
        const auto result = deck->SaveFile(dir.filePath("neg.dec"));
        QVERIFY(result.saved);
        const QByteArray bytes = readAll(dir.filePath("neg.dec"));
        // The letter must be a single byte in the file, as its value of 198 in the code is that of
        // one Latin-1 byte. In the literal, the hex escape ends at "z" because that is no hex
        // digit; a following letter from a to f would be swallowed.
        QVERIFY(bytes.contains("\r\n    1 \xC6zzz"));
        // (198 + 119 × 122) × 3 = 44148 wraps to -21388; the rest as in the small deck.
        const int expected = 2465 - 21388 + 3 * (520 + 520) + 2 * 942;
        QVERIFY(expected < 0);
        QCOMPARE(result.code, expected);
        QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("CODE%1~").arg(expected));
        // The total is -13919, and its minus sign has to reach the server as part of the message.
        QVERIFY(sent.at(0).at(0).toString().startsWith("CODE-"));
    }

    void fortyCardsWithoutSideboardAreFortyOneLines()
    {
        FixedClock clock;
        DeckBuilder deck(clock);
        for (int g = 0; g < DeckBuilder::kGroups; ++g)
            deck.setCards(g, QString());
        // Card 39 is the last one: 39 % 5 = 4 picks Plains and the odd index makes it
        // snow-covered, which is the final line expected below.
        for (int i = 0; i < 40; ++i)
            deck.addLand(i % 5, i % 2 == 1);
        QTemporaryDir dir;
        QVERIFY(deck.SaveFile(dir.filePath("lands.dec")).saved);
        const QByteArray bytes = readAll(dir.filePath("lands.dec"));
        // One header and 40 cards make 41 lines. Equal counts for "\r\n" and "\n" prove that no
        // line ends in a bare newline.
        QCOMPARE(bytes.count("\r\n"), 41);
        QCOMPARE(bytes.count('\n'), 41);
        QVERIFY(bytes.endsWith("    1 Snow-Covered Plains\r\n"));
        QVERIFY(!bytes.contains("SB: 1"));
    }

    void anExistingFileIsReplaced()
    {
        FixedClock clock;
        QTemporaryDir dir;
        const QString path = dir.filePath("old.dec");
        {
            // The inner block closes the file, so its bytes are on disk before the save. At 5000
            // bytes it is far longer than the new deck, and any old tail left behind would break
            // the comparison.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, 'x'));
        }
        auto deck = smallDeck(clock);
        QVERIFY(deck->SaveFile(path).saved);
        QCOMPARE(readAll(path), kSmallDeckFile);
    }

    void aFailedWriteKeepsTheDeckAndSendsNothing()
    {
        FixedClock clock;
        auto deck = smallDeck(clock);
        QSignalSpy sent(deck.get(), &DeckBuilder::sendRequested);
        QSignalSpy saved(deck.get(), &DeckBuilder::saved);
        const QStringList deckLines = deck->deckLines();
        const QStringList sideboardLines = deck->sideboardLines();
        QTemporaryDir dir;
        // The first path lies in a folder that does not exist and the second is a folder itself,
        // so neither can be written as a file. The same builder goes through all the failures,
        // which shows that they leave nothing behind.
        for (const QString& path : {dir.filePath("missing/deck.dec"), dir.path(), dir.filePath("")}) {
            const auto result = deck->SaveFile(path);
            QVERIFY2(!result.saved, qPrintable(path));
            QVERIFY(!result.error.isEmpty());
        }
        QCOMPARE(deck->deckLines(), deckLines);
        QCOMPARE(deck->sideboardLines(), sideboardLines);
        QVERIFY(sent.isEmpty());
        QVERIFY(saved.isEmpty());
        QVERIFY(!deck->isSaved());
        // Elsewhere it saves.
        QVERIFY(deck->SaveFile(dir.filePath("deck.dec")).saved);
        QCOMPARE(sent.count(), 1);
    }

    // A full disk or a read-only folder: the old deck file stays whole, the code is not sent
    // and the player keeps the deck to save elsewhere.
    void aDiskThatRefusesKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("read-only folder") << false;
        QTest::newRow("full filesystem") << true;
    }
    void aDiskThatRefusesKeepsTheOldFile()
    {
        QFETCH(bool, full);
        ScratchFolder folder;
        const QString path = folder.filePath("deck.dec");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The old file is cut off within the header line, so it differs from what a successful
            // save writes, and the test can tell which of the two is on disk.
            old.write(kSmallDeckFile.left(40));
        }
        // Both calls return an empty string on success and otherwise the reason why this machine
        // cannot set up the condition. The test is then skipped, as a save that succeeds there
        // would prove nothing.
        if (const QString notHere = full ? folder.fill() : folder.lock(); !notHere.isEmpty())
            QSKIP(qPrintable(notHere));
        FixedClock clock;
        auto deck = smallDeck(clock);
        QSignalSpy sent(deck.get(), &DeckBuilder::sendRequested);
        const auto result = deck->SaveFile(path);
        QVERIFY(!result.saved);
        if (full)
            QCOMPARE(result.error, QStringLiteral("No space left on device"));
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(readAll(path), kSmallDeckFile.left(40));
        QVERIFY(sent.isEmpty());
        QCOMPARE(deck->deckLines().size(), 3);
        // Both conditions are lifted whichever was set, and the same builder then saves to the
        // same path: the failed attempt has cost neither the deck nor the chance to try again.
        folder.unlock();
        folder.release();
        QVERIFY(deck->SaveFile(path).saved);
        QCOMPARE(readAll(path), kSmallDeckFile);
    }

    void readingBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::newRow("a deck") << QByteArray("//NAME: x\r\n    1 A\r\nSB: 1 B\r\n") << 0;
        QTest::newRow("not a deck file") << QByteArray("Deck\n4 Bog Imp\n") << 1;
        QTest::newRow("a stray line") << QByteArray("//NAME: x\r\n    1 A\r\n2 B\r\n") << 3;
        QTest::newRow("a blank line") << QByteArray("//NAME: x\r\n\r\n    1 A\r\n") << 2;
        // The count and its trailing space are in place, but an empty name is still an error.
        QTest::newRow("a count without a name") << QByteArray("//NAME: x\r\n    1 \r\n") << 2;
    }
    void readingBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        const auto result = DeckFile::parse(bytes);
        QCOMPARE(bool(result.deck), line == 0);
        QCOMPARE(result.line, line);
        if (result.deck) {
            QCOMPARE(result.deck->header, QStringLiteral("x"));
            QCOMPARE(result.deck->deck, QStringList{"A"});
            QCOMPARE(result.deck->sideboard, QStringList{"B"});
            // Writing the parsed deck must give back the very bytes that were read, so parse and
            // contents have to change together.
            QCOMPARE(DeckFile::contents(*result.deck), bytes);
        } else {
            QVERIFY(!result.error.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestDeckFile)
#include "tst_deckfile.moc"
