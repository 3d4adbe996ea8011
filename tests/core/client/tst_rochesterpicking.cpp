#include "ScriptedRandom.h"

#include "core/client/PackDisplay.h"
#include "core/client/RochesterPicking.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
const QString kPack = QStringLiteral("GElk|RShock|UTide|LMarsh|");

// One player's Rochester side over a pack of its own: what it sends is collected in order.
struct Player {
    explicit Player(int seat, int seconds = 25) : mySeat(seat), pickSeconds(seconds)
    {
        QObject::connect(&picking, &RochesterPicking::sendRequested, [this](const QString& text) { sent.append(text); });
        pack.fill(kPack);
    }
    QStringList take()
    {
        const QStringList all = sent;
        sent.clear();
        return all;
    }
    void ticks(int n, void (RochesterPicking::*slot)())
    {
        for (int i = 0; i < n; ++i)
            (picking.*slot)();
    }

    int mySeat;
    int pickSeconds;
    QStringList names{"Bob", "Ann", "Cy"};
    PackDisplay pack;
    ScriptedRandom random;
    RochesterPicking picking{pack, random,
                             {[this] { return mySeat; }, [this] { return pickSeconds; },
                              [this](int seat) { return names.value(seat); }}};
    QStringList sent;
};

QString two(int n) { return QStringLiteral(":%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

class TestRochesterPicking : public QObject {
    Q_OBJECT

private slots:
    void reviewCountsDownThenReports_data()
    {
        QTest::addColumn<int>("pickSeconds");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("line");
        QTest::newRow("timed") << 25 << 20 << "20 seconds for pack review...";
        QTest::newRow("untimed") << 0 << 5 << "5 seconds for pack review (untimed draft)";
    }
    void reviewCountsDownThenReports()
    {
        QFETCH(int, pickSeconds);
        QFETCH(int, from);
        QFETCH(QString, line);
        Player p(1, pickSeconds);
        QSignalSpy names(&p.picking, &RochesterPicking::nameEnabledChanged);
        QSignalSpy ink(&p.picking, &RochesterPicking::inkChanged);
        p.picking.onReview();
        QCOMPARE(p.picking.history(), (QStringList{" ", line}));
        QCOMPARE(p.picking.tickText(), two(from));
        QVERIFY(p.picking.tickEnabled());
        QVERIFY(p.picking.tickVisible());
        QVERIFY(p.picking.tmrReview().isActive());
        QCOMPARE(names.count(), 8);
        for (const QList<QVariant>& change : names)
            QVERIFY(!change.at(1).toBool());
        QCOMPARE(ink.count(), 1);
        QVERIFY(!p.picking.inkBlack());

        for (int left = from - 1; left >= 0; --left) {
            p.picking.reviewTick();
            QCOMPARE(p.picking.tickText(), two(left));
        }
        QCOMPARE(p.take(), QStringList());
        // Reported one second after ":00" showed.
        p.picking.reviewTick();
        QCOMPARE(p.take(), QStringList{"RROK~"});
        QCOMPARE(p.picking.tickText(), QStringLiteral(":00"));
        QVERIFY(!p.picking.tickEnabled());
        QCOMPARE(p.picking.tickVisible(), pickSeconds > 0);
        QVERIFY(!p.picking.tmrReview().isActive());
        p.picking.reviewTick();
        QCOMPARE(p.take(), QStringList());
    }

    void timedTurnRunsOutIntoARandomPick()
    {
        Player me(1);
        Player bob(0);
        QSignalSpy drafted(&me.picking, &RochesterPicking::cardDrafted);
        QSignalSpy selected(&me.picking, &RochesterPicking::rowSelected);
        me.picking.onTurn(QStringLiteral("2"));
        bob.picking.onTurn(QStringLiteral("2"));
        QVERIFY(me.picking.pickEnabled());
        QVERIFY(me.picking.inkBlack());
        QCOMPARE(me.picking.tickText(), QStringLiteral(":25"));
        QVERIFY(me.picking.tickEnabled());
        QVERIFY(!bob.picking.pickEnabled());
        QVERIFY(!bob.picking.tmrRoch().isActive());

        me.random.script({0.74});
        me.ticks(25, &RochesterPicking::pickTick);
        QCOMPARE(me.picking.tickText(), QStringLiteral(":00"));
        QCOMPARE(me.take(), QStringList());
        me.picking.pickTick();
        QCOMPARE(me.take(), (QStringList{"CARDUTide~", "RAND~", "RPCK2~"}));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 2);
        QCOMPARE(drafted.count(), 1);
        QCOMPARE(drafted.at(0).at(0).toString(), QStringLiteral("UTide"));
        QVERIFY(!me.picking.pickEnabled());
        QVERIFY(!me.picking.inkBlack());
        QVERIFY(!me.picking.tickEnabled());
        QVERIFY(!me.picking.tmrRoch().isActive());
        me.picking.pickTick();
        QCOMPARE(me.take(), QStringList());

        // The server tells everybody, and everybody sees the same.
        for (Player* p : {&me, &bob}) {
            p->picking.onPick(QStringLiteral("12!"));
            QCOMPARE(p->picking.history().last(), QStringLiteral("Ann goofgrabbed Tide"));
            QCOMPARE(p->picking.lastPick(1), QStringLiteral("Tide"));
            QCOMPARE(p->pack.entries(), (QStringList{"GElk", "RShock", "LMarsh"}));
            QCOMPARE(p->pack.markerGroup(2), 7);
        }
    }

    void ownPickLeavesOnlyWithTheServersWord()
    {
        Player me(2, 0);
        QSignalSpy removed(&me.picking, &RochesterPicking::rowRemoved);
        QSignalSpy hide(&me.picking, &RochesterPicking::cardWindowHideRequested);
        me.picking.onTurn(QStringLiteral("3"));
        me.picking.MakePick(false, 1);
        QCOMPARE(me.take(), (QStringList{"CARDRShock~", "RPCK1~"}));
        QCOMPARE(hide.count(), 1);
        QCOMPARE(me.pack.rowCount(), 4);
        QCOMPARE(removed.count(), 0);
        // One card per turn.
        me.picking.MakePick(false, 0);
        QCOMPARE(me.take(), QStringList());

        me.picking.onPick(QStringLiteral("21"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 1);
        QCOMPARE(me.pack.entries(), (QStringList{"GElk", "UTide", "LMarsh"}));
        QCOMPARE(me.picking.history().last(), QStringLiteral("Cy picked Shock"));
        QCOMPARE(me.picking.lastPick(2), QStringLiteral("Shock"));
    }

    void noPickWithoutTurnOrRow()
    {
        Player me(1);
        me.picking.MakePick(false, 0);
        me.picking.MakePick(true);
        QCOMPARE(me.take(), QStringList());

        me.picking.onTurn(QStringLiteral("2"));
        me.picking.MakePick(false, -1);
        me.picking.MakePick(false, 4);
        QCOMPARE(me.take(), QStringList());
        QVERIFY(me.picking.pickEnabled());
        QVERIFY(me.picking.tmrRoch().isActive());

        // A pick by hand stops the countdown; its ticks do nothing more.
        me.ticks(3, &RochesterPicking::pickTick);
        me.picking.MakePick(false, 3);
        QCOMPARE(me.take(), (QStringList{"CARDLMarsh~", "RPCK3~"}));
        me.ticks(30, &RochesterPicking::pickTick);
        QCOMPARE(me.take(), QStringList());
    }

    void turnEnablesOnlyThePickersName()
    {
        Player me(1);
        QSignalSpy names(&me.picking, &RochesterPicking::nameEnabledChanged);
        me.picking.onTurn(QStringLiteral("3"));
        QCOMPARE(names.count(), 8);
        for (const QList<QVariant>& change : names)
            QCOMPARE(change.at(1).toBool(), change.at(0).toInt() == 2);
        QVERIFY(!me.picking.pickEnabled());
        QVERIFY(!me.picking.tmrRoch().isActive());
    }

    void untimedDraftShowsTheCountdownOnlyInReviews()
    {
        Player me(0, 0);
        QSignalSpy shown(&me.picking, &RochesterPicking::tickVisibleChanged);
        me.picking.onReview();
        QCOMPARE(shown.count(), 1);
        QVERIFY(shown.at(0).at(0).toBool());
        me.ticks(6, &RochesterPicking::reviewTick);
        QCOMPARE(me.take(), QStringList{"RROK~"});
        QVERIFY(!me.picking.tickVisible());

        me.picking.onTurn(QStringLiteral("1"));
        QVERIFY(me.picking.pickEnabled());
        QVERIFY(!me.picking.tmrRoch().isActive());
        QVERIFY(!me.picking.tickVisible());
        QCOMPARE(shown.count(), 2);
        me.ticks(40, &RochesterPicking::pickTick);
        QCOMPARE(me.take(), QStringList());
        me.picking.MakePick(false, 0);
        QCOMPARE(me.take(), (QStringList{"CARDGElk~", "RPCK0~"}));
        QVERIFY(!me.picking.tickVisible());
        QCOMPARE(shown.count(), 2);
    }

    void historyKeepsTheLastTwoLines()
    {
        Player me(1);
        QSignalSpy changes(&me.picking, &RochesterPicking::historyChanged);
        QCOMPARE(me.picking.history(), (QStringList{" ", " "}));
        me.picking.onReview();
        me.picking.onPick(QStringLiteral("00"));
        me.picking.onPick(QStringLiteral("20!"));
        QCOMPARE(me.picking.history(), (QStringList{"Bob picked Elk", "Cy goofgrabbed Shock"}));
        me.picking.onPick(QStringLiteral("10"));
        me.picking.onPause();
        QCOMPARE(me.picking.history(), (QStringList{"Ann picked Tide", "Pack finished. Review drafted cards..."}));
        QCOMPARE(changes.count(), 5);
        for (const QList<QVariant>& change : changes)
            QCOMPARE(change.at(0).toStringList().size(), 2);
        QCOMPARE(me.picking.lastPick(0), QStringLiteral("Elk"));
        QCOMPARE(me.picking.lastPick(3), QString());
    }

    void pauseWaitsForOk()
    {
        Player me(1);
        QSignalSpy names(&me.picking, &RochesterPicking::nameEnabledChanged);
        QSignalSpy hide(&me.picking, &RochesterPicking::cardWindowHideRequested);
        QVERIFY(!me.picking.okVisible());
        me.picking.confirmPause();
        QCOMPARE(me.take(), QStringList());

        me.picking.onPause();
        QVERIFY(me.picking.okVisible());
        QVERIFY(me.picking.pickedViewsVisible());
        QCOMPARE(names.count(), 8);
        for (const QList<QVariant>& change : names)
            QVERIFY(!change.at(1).toBool());

        me.picking.confirmPause();
        QCOMPARE(me.take(), QStringList{"RPOK~"});
        QVERIFY(!me.picking.okVisible());
        QVERIFY(!me.picking.pickedViewsVisible());
        QCOMPARE(hide.count(), 1);
        me.picking.confirmPause();
        QCOMPARE(me.take(), QStringList());
    }

    void badPayloadsChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("payload");
        for (const char* p : {"14", "199", "8", "", "x1", "1", "1-1", "1!!", "11x", "0 1", "!"})
            QTest::newRow(qPrintable(QStringLiteral("RPCK ") + QLatin1String(p))) << "RPCK" << p;
        for (const char* p : {"0", "9", "", "x", "12", "2!"})
            QTest::newRow(qPrintable(QStringLiteral("TURN ") + QLatin1String(p))) << "TURN" << p;
    }
    void badPayloadsChangeNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, payload);
        Player me(1);
        me.picking.onTurn(QStringLiteral("2"));
        QSignalSpy history(&me.picking, &RochesterPicking::historyChanged);
        QSignalSpy names(&me.picking, &RochesterPicking::nameEnabledChanged);
        QSignalSpy removed(&me.picking, &RochesterPicking::rowRemoved);
        QSignalSpy enabled(&me.picking, &RochesterPicking::pickEnabledChanged);
        if (command == QLatin1String("RPCK"))
            me.picking.onPick(payload);
        else
            me.picking.onTurn(payload);
        QCOMPARE(history.count() + names.count() + removed.count() + enabled.count(), 0);
        QCOMPARE(me.pack.rowCount(), 4);
        QVERIFY(me.picking.pickEnabled());
        QCOMPARE(me.take(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestRochesterPicking)
#include "tst_rochesterpicking.moc"
