#include "BotDeck.h"
#include "FixedClock.h"

#include "core/deck/DeckBuilder.h"

#include <QTest>

// The deck a bot builds from its picks: which cards, how many lands of which kind, and that
// the deck builder ends up with them.
class TestBotDeck : public QObject {
    Q_OBJECT

    // n entries of one colour letter, named after it: "BCard1", "BCard2", ...
    static QStringList cards(QChar letter, int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out.append(QString(letter) + QStringLiteral("%1 Card %2").arg(letter).arg(i));
        return out;
    }

private slots:
    void choosesTwoColoursAndLandsByShare_data()
    {
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<int>("spells");
        QTest::addColumn<QList<int>>("lands");  // Swamp, Island, Forest, Mountain, Plains
        // Red 12, green 8, three artifacts: 23 cards; 17 lands in 12:8.
        QTest::newRow("two colours and artifacts")
            << cards('R', 12) + cards('G', 8) + cards('A', 3) + cards('B', 6) + cards('W', 6) + cards('L', 2) + cards('M', 8)
            << 23 << QList<int>{0, 0, 7, 10, 0};
        // Blue 9 and black 7 are all there is of two colours: the best of the rest tops up to 22.
        QTest::newRow("short of two colours")
            << cards('U', 9) + cards('B', 7) + cards('M', 10) + cards('L', 10) + cards('G', 5) + cards('R', 4)
            << 22 << QList<int>{8, 10, 0, 0, 0};
    }
    void choosesTwoColoursAndLandsByShare()
    {
        QFETCH(QStringList, picks);
        QFETCH(int, spells);
        QFETCH(QList<int>, lands);
        const BotDeck::Plan plan = BotDeck::plan(picks);
        QCOMPARE(plan.spells.size(), qsizetype(spells));
        QCOMPARE(QList<int>(plan.lands.begin(), plan.lands.end()), lands);
        int total = int(plan.spells.size());
        for (int n : plan.lands)
            total += n;
        QCOMPARE(total, BotDeck::kDeckSize);
        for (const QString& entry : plan.spells)
            QVERIFY2(!entry.startsWith('L'), qPrintable(entry));
        // Earlier picks count as better: the first pick is always in.
        QCOMPARE(plan.spells.first(), picks.first());
    }

    // The deck builder holds the plan's cards and lands afterwards, and may save.
    void fillsTheDeckBuilder()
    {
        const QStringList picks = cards('W', 14) + cards('U', 10) + cards('R', 3) + cards('A', 2);
        FixedClock clock;
        DeckBuilder builder(clock);
        QString white, blue, red, artifact;
        for (const QString& p : picks) {
            QString& group = p.at(0) == 'W' ? white : p.at(0) == 'U' ? blue : p.at(0) == 'R' ? red : artifact;
            group += p.mid(1) + '|';
            builder.incrementSideboardCount();
        }
        const QStringList groups{"", blue, "", red, white, artifact, "", ""};
        for (int g = 0; g < groups.size(); ++g)
            builder.setCards(g, groups.at(g));

        const BotDeck::Plan plan = BotDeck::plan(picks);
        QVERIFY(BotDeck::apply(plan, builder));
        QCOMPARE(builder.deckCount(), 40);
        QVERIFY(builder.saveAllowed());
        QCOMPARE(builder.deckLines().count("Plains") + builder.deckLines().count("Island"), 40 - plan.spells.size());
        QCOMPARE(builder.sideboardCount(), int(picks.size() - plan.spells.size()));
        QCOMPARE(BotDeck::fileName("Ann/../x"), QStringLiteral("Ann____x.dec"));
    }
};

QTEST_GUILESS_MAIN(TestBotDeck)
#include "tst_botdeck.moc"
