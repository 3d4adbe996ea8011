#include "BuiltSets.h"
#include "LoopbackProgram.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/client/RochesterPicking.h"
#include "core/deck/DeckBuilder.h"
#include "core/draft/DraftStart.h"
#include "core/protocol/Wire.h"
#include "core/server/DraftServer.h"
#include "core/server/TcpListener.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

// A whole timed Rochester draft over real loopback TCP: the host's program with its server and
// its own player at 127.0.0.1, and two more players' programs from 127.0.0.2 and 127.0.0.3.
// The tick slots stand in for the seconds of the reviews and of the pick countdowns.
class TestRochesterEndToEnd : public QObject {
    Q_OBJECT

    // One copy of the program and what its player saw and did.
    struct Program : LoopbackProgram {
        explicit Program(double seed) : LoopbackProgram(seed, 3) {}

        // Every review is waited out tick by tick and every pause confirmed. On its turn one
        // player takes the first card, one lets the countdown run out, one takes the last card.
        void play(int style)
        {
            DraftClient& c = client();
            RochesterPicking& r = c.rochester();
            PackOnDisplay& pack = c.pack();
            connect(c.table(), &TableModel::roundChanged, [this](const QString& round) { rounds.append(round); });
            connect(c, &DraftClient::packReceived, [this](const QString& p) { opened.append(Wire::packEntries(p)); });
            connect(c.picked(), &PickedCards::cardDrafted, [this](const QString& entry) { picks.append(entry); });
            connect(c, &DraftClient::draftOver, [this] { over = true; });
            connect(r, &RochesterPicking::historyChanged, [this](const QStringList& lines) { history.append(lines.last()); });
            connect(c, &DraftClient::reviewStarted, [&r] {
                QTimer::singleShot(0, &r, [&r] {
                    while (r.tmrReview().isActive())
                        r.reviewTick();
                });
            });
            connect(c, &DraftClient::packFinished, [this, &r] {
                ++pauses;
                QTimer::singleShot(0, &r, &RochesterPicking::confirmPause);
            });
            connect(pack, &PackOnDisplay::pickOpenChanged, [style, &c, &r, &pack](bool enabled) {
                if (!enabled)
                    return;
                QTimer::singleShot(0, &c, [style, &c, &r, &pack] {
                    if (style == 1) {
                        while (pack.pickOpen() && r.tmrRoch().isActive())
                            r.pickTick();
                        return;
                    }
                    pack.setSelectedRow(style == 0 ? 0 : pack.rowCount() - 1);
                    c.MakePick(false);
                });
            });
        }

        QStringList rounds;
        QList<QStringList> opened;  // every pack as it was opened
        QStringList picks;
        QStringList history;        // every line as it joined the history
        int pauses = 0;
        bool over = false;
    };

private slots:
    void threePlayersDraftThreePacks()
    {
        // The set files are read from the working directory, as the program does.
        const BuiltSets sets;
        QVERIFY(sets.entered());

        Program host(0.3), bea(0.6), cy(0.9);
        QList<Program*> players{&host, &bea, &cy};
        DraftServer& server = host.session->server();
        QTemporaryDir logs;  // the draft logs stay out of the sets folder
        server.logs().setLogFolder(logs.path());
        // Port 0: the listener takes a free port on all three addresses and tells it.
        QVERIFY(server.slotTable().listen(0));
        const quint16 port = server.slotTable().port();
        QVERIFY(port > 0);

        const QStringList names{"Host", "Bea", "Cy"};
        for (int i = 0; i < 3; ++i) {
            players[i]->play(i);
            players[i]->client().startConnection(names[i], QStringLiteral("127.0.0.%1").arg(i + 1), port);
            QTRY_COMPARE(server.players().playerName(i), names[i]);
        }
        for (Program* p : players)
            QTRY_COMPARE(p->client().table().playerCount(), 3);

        DraftSetup setup;
        setup.type = DraftType::Rochester;
        setup.timed = true;
        setup.timeValue = 5;  // 30 - 5 = 25 seconds a pick
        setup.packCount = 3;
        setup.packSets = QStringList{"Marrowdeep", "Saltglass Coast", "Marrowdeep", "", "", ""};
        QCOMPARE(server.startDraft(setup), DraftServer::StartResult::Started);

        for (Program* p : players)
            QTRY_VERIFY_WITH_TIMEOUT(p->over, 60000);
        QCOMPARE(server.draftState(), DraftPhase::Over);

        // Nine rounds, a pause after each but the last, and everybody saw the same packs and
        // the same history.
        const QStringList rounds{"1:1", "1:2", "1:3", "2:1", "2:2", "2:3", "3:1", "3:2", "3:3"};
        QStringList picked;
        for (Program* p : players) {
            QCOMPARE(p->client().table().pickSeconds(), 25);
            QCOMPARE(p->rounds, rounds);
            QCOMPARE(p->pauses, 8);
            QCOMPARE(p->opened.size(), 9);
            QCOMPARE(p->opened, host.opened);
            QCOMPARE(p->history, host.history);
            QCOMPARE(p->client().pack().rowCount(), 0);
            QCOMPARE(p->session->deckBuilder().sideboardCount(), p->picks.size());
            picked += p->picks;
        }

        // Every card of every open pack was picked exactly once, by somebody.
        QStringList dealt;
        for (const QStringList& pack : host.opened)
            dealt += pack;
        QVERIFY(dealt.size() >= 9 * 10);
        std::sort(dealt.begin(), dealt.end());
        std::sort(picked.begin(), picked.end());
        QCOMPARE(picked, dealt);

        // Only Bea let her time run out, and every one of her picks says so.
        const QString beaGoof = QStringLiteral("Bea") + RochesterPicking::kGoofgrabbed;
        int goofs = 0, others = 0;
        for (const QString& line : host.history) {
            if (line.contains(RochesterPicking::kGoofgrabbed))
                line.startsWith(beaGoof) ? ++goofs : ++others;
        }
        QVERIFY(!bea.picks.isEmpty());
        QCOMPARE(goofs, bea.picks.size());
        QCOMPARE(others, 0);

        for (Program* p : players)
            p->session->closeAll();
    }
};

QTEST_GUILESS_MAIN(TestRochesterEndToEnd)
#include "tst_rochester_e2e.moc"
