#include "core/draft/PickChoice.h"

#include <QTest>

// The choice the bot and the server's away seats share.
class TestPickChoice : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QStringList>("pack");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<int>("row");
        QTest::newRow("nothing held: the rare") << QStringList{"BRare", "UOne", "GTwo"} << QStringList{} << 0;
        QTest::newRow("one of a colour does not beat the rare")
            << QStringList{"BRare", "UOne", "GTwo"} << QStringList{"GHeld"} << 0;
        QTest::newRow("two of a colour do") << QStringList{"BRare", "UOne", "GTwo"} << QStringList{"GHeld", "GMore"} << 2;
        QTest::newRow("the colour held most") << QStringList{"BRare", "UOne", "GTwo"}
                                              << QStringList{"GA", "UB", "UC", "GD", "UE"} << 1;
        QTest::newRow("a tie goes to the card listed first") << QStringList{"WRare", "UOne", "GTwo"}
                                                             << QStringList{"UA", "UB", "GC", "GD"} << 1;
        QTest::newRow("an unknown letter is held as black") << QStringList{"URare", "BOne"} << QStringList{"?A", "?B"} << 1;
        QTest::newRow("an entry without its letter") << QStringList{"", "UOne"} << QStringList{"UA", "UB"} << 1;
        QTest::newRow("an empty pack") << QStringList{} << QStringList{"UA"} << 0;
    }
    void choice()
    {
        QFETCH(QStringList, pack);
        QFETCH(QStringList, picked);
        QFETCH(int, row);
        QCOMPARE(PickChoice::choose(pack, picked), row);

        // The bot weighs its picked list's groups: the same choice.
        QStringList groups(8);
        for (const QString& entry : picked) {
            const int g = entry.isEmpty() ? -1 : PickChoice::colourGroup(entry.at(0));
            groups[g < 0 ? 0 : g] += entry.mid(1) + QLatin1Char('|');
        }
        QCOMPARE(PickChoice::chooseByGroups(pack, groups), row);
    }
};

QTEST_GUILESS_MAIN(TestPickChoice)
#include "tst_pickchoice.moc"
