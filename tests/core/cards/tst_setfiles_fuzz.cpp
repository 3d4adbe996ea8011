#include "RealPackText.h"
#include "ScriptedRandom.h"

#include "core/cards/CardLookup.h"
#include "core/cards/PackMaker.h"
#include "core/cards/SetData.h"
#include "core/cards/SheetFile.h"
#include "core/protocol/Wire.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// The demo sets' files cut short, with bytes changed or spliced in, or replaced by noise, fed
// to the loaders, the pack maker and the card lookup: each gives a clear refusal or a usable
// result, never a crash or a hang.
class TestSetFilesFuzz : public QObject {
    Q_OBJECT

    QRandomGenerator rng;
    int below(int n) { return n <= 0 ? 0 : int(rng.bounded(quint32(n))); }

    static QByteArray demo(const QString& file)
    {
        QFile f(qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QStringLiteral("/sets/") + file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QByteArray mutate(QByteArray bytes)
    {
        switch (below(5)) {
        case 0:  // cut short anywhere
            bytes.truncate(below(int(bytes.size()) + 1));
            break;
        case 1:  // a few bytes changed: lengths, counts, markers
            for (int i = below(8) + 1; i > 0 && !bytes.isEmpty(); --i)
                bytes[below(int(bytes.size()))] = char(below(256));
            break;
        case 2: {  // a run of noise spliced in
            QByteArray noise;
            for (int i = below(64); i > 0; --i)
                noise.append(char(below(256)));
            bytes.insert(below(int(bytes.size()) + 1), noise);
            break;
        }
        case 3: {  // a piece taken out
            const int at = below(int(bytes.size()));
            bytes.remove(at, below(64));
            break;
        }
        default: {  // nothing of the file left
            bytes.clear();
            for (int i = below(2000); i > 0; --i)
                bytes.append(char(below(256)));
        }
        }
        return bytes;
    }

private slots:
    void damagedFilesAreRefusedOrUsable_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::newRow("Marrowdeep") << QStringLiteral("Marrowde");
        QTest::newRow("Saltglass Coast") << QStringLiteral("Saltglas");
    }
    void damagedFilesAreRefusedOrUsable()
    {
        QFETCH(QString, stem);
        const QByteArray data = demo(stem + SetData::kDataExtension);
        const QByteArray sheets = demo(stem + SetData::kSheetExtension);
        QVERIFY(!data.isEmpty());
        QVERIFY(!sheets.isEmpty());
        rng.seed(qHash(stem));
        QTemporaryDir folder;

        int refused = 0;
        int usable = 0;
        for (int round = 0; round < 300; ++round) {
            const QByteArray nd = round % 3 == 2 ? data : mutate(data);
            const QByteArray ord = round % 3 == 1 ? sheets : mutate(sheets);
            for (const auto& [extension, bytes] : {std::pair{SetData::kDataExtension, nd}, std::pair{SetData::kSheetExtension, ord}}) {
                QFile f(folder.filePath(QStringLiteral("Mutant") + extension));
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(bytes);
            }

            SetData::parsePools(nd);
            SheetFile::parse(ord);

            ScriptedRandom random;
            random.seed(round);
            PackMaker maker(random, folder.path());
            if (const std::optional<QString> problem = maker.load(QStringLiteral("Mutant"))) {
                // A refusal names what is wrong.
                QVERIFY(!problem->isEmpty());
                ++refused;
            } else {
                ++usable;
                for (int pack = 0; pack < 3; ++pack) {
                    const std::optional<QString> made = maker.MakePack(QStringLiteral("Mutant"));
                    QVERIFY(made);
                    const qsizetype cards = Wire::packEntries(*made).size();
                    QVERIFY(cards >= 1 && cards <= SetData::kMaxPackSize);
                    bool fellBack = false;
                    const std::optional<QString> real = realPackText(maker, QStringLiteral("Mutant"), fellBack);
                    QVERIFY(real);
                    QVERIFY(Wire::packEntries(*real).size() <= SetData::kMaxPackSize);
                }
            }

            CardLookup lookup(folder.path());
            lookup.lookup(QStringLiteral("Drowned Bell"), {"Mutant", "Mutant", "", "", "", ""});
        }
        // Both kinds came up, so both paths were walked.
        QVERIFY(refused > 0);
        QVERIFY(usable > 0);
    }
};

QTEST_GUILESS_MAIN(TestSetFilesFuzz)
#include "tst_setfiles_fuzz.moc"
