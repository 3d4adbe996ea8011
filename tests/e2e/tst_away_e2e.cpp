#include "BuiltSets.h"
#include "LoopbackProgram.h"

#include "Bot.h"
#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/client/PickedCards.h"
#include "core/deck/DeckBuilder.h"
#include "core/draft/DraftEngine.h"
#include "core/draft/DraftStart.h"
#include "core/table/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "core/protocol/Wire.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// Whole drafts of eight over real loopback TCP in which a player is lost: the host's server
// and eight bots, each from its own loopback address, packs from the demo sets the build
// compiled.
class TestAwayEndToEnd : public QObject {
    Q_OBJECT

    // A pick delay no test outlives.
    static constexpr int kNever = 24 * 60 * 60 * 1000;
    // Waits on real sockets are for an event; this only bounds a run that has gone wrong.
    static constexpr int kEventDeadlineMs = 120000;

    struct Table {
        LoopbackProgram host{9};
        QTemporaryDir logs;
        std::vector<std::unique_ptr<Bot>> bots;
        QList<int> closedOnCommand = QList<int>(8, 0);
        QList<int> over = QList<int>(8, 0);
        QList<int> drafted = QList<int>(8, 0);

        Table() { server().logs().setLogFolder(logs.path()); }

        DraftServer& server() { return host.server(); }

        // `stalled`: the index of a bot that keeps its connection alive but never picks, or -1;
        // `paceMs`: how long every other bot waits before each answer.
        bool seatEight(DraftType type, int stalled = -1, int paceMs = 0)
        {
            if (!server().slotTable().listen(0))
                return false;
            for (int i = 0; i < 8; ++i) {
                const int delayMs = i == stalled ? kNever : paceMs;
                bots.push_back(std::make_unique<Bot>(QStringLiteral("B%1").arg(i + 1), QStringLiteral("127.0.0.%1").arg(i + 2),
                                                     server().slotTable().port(), delayMs));
                DraftClient& c = bots.back()->client();
                QObject::connect(&c.link(), &ClientLink::closedOnCommand, [this, i] { ++closedOnCommand[i]; });
                QObject::connect(&c, &DraftClient::draftOver, [this, i] { ++over[i]; });
                QObject::connect(&c.picked(), &PickedCards::cardDrafted, [this, i] { ++drafted[i]; });
                bots.back()->start();
                if (!QTest::qWaitFor([&] { return server().players().playerName(i) == bots.back()->name(); }, kEventDeadlineMs))
                    return false;
            }
            DraftSetup setup;
            setup.type = type;
            setup.timed = false;
            setup.packCount = 3;
            setup.packSets = QStringList{"Marrowdeep", "Saltglass Coast", "Marrowdeep", "", "", ""};
            return server().startDraft(setup) == DraftServer::StartResult::Started;
        }

        int seatOf(int botIndex) const { return host.session->server().seatOfSlot(botIndex); }
        const DraftRecord& record() { return server().engine()->record(); }

        // Every card of every pack as it was first handed out, and every card taken.
        void dealtAndTaken(QStringList& dealt, QStringList& taken)
        {
            for (int seat = 0; seat < 8; ++seat) {
                int packNumber = 0;
                for (const DraftRecord::Pick& pick : record().picks(seat)) {
                    if (pick.packNumber != packNumber) {
                        packNumber = pick.packNumber;
                        dealt += pick.pack;
                    }
                }
                taken += record().taken(seat);
            }
            std::sort(dealt.begin(), dealt.end());
            std::sort(taken.begin(), taken.end());
        }
    };

private slots:
    void lostBoosterPlayerNeverReturns();
    void lostBoosterPlayerReturnsAtPickTwenty();
    void rejoinFromTheSameAddressClosesTheOldConnection();
    void lostRochesterPlayerIsPickedForAutomatically();
    void strangersCannotTakeAnAwaySeat();
    void awayAtTheEndComesBackForItsDeck();
};

void TestAwayEndToEnd::lostBoosterPlayerNeverReturns()
{
    const BuiltSets sets;
    QVERIFY(sets.entered());

    Table t;
    QVERIFY(t.seatEight(DraftType::Booster));
    // The third bot's program goes at its fifth pick, as a closed laptop would.
    DraftClient& lost = t.bots.at(2)->client();
    QObject::connect(&lost.picked(), &PickedCards::cardDrafted, &lost, [&t, &lost] {
        if (t.drafted[2] == 5)
            QMetaObject::invokeMethod(&lost, [&lost] { lost.closeConnection(); }, Qt::QueuedConnection);
    });

    QTRY_COMPARE_WITH_TIMEOUT(t.server().draftState(), DraftPhase::Over, kEventDeadlineMs);
    QVERIFY(t.server().players().at(2).away);
    QCOMPARE(t.record().taken(t.seatOf(2)).size(), 45);
    QStringList dealt, taken;
    t.dealtAndTaken(dealt, taken);
    QCOMPARE(dealt.size(), 8 * 45);
    QCOMPARE(taken, dealt);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(t.closedOnCommand[i], 0);
        if (i != 2)
            QTRY_COMPARE_WITH_TIMEOUT(t.over[i], 1, kEventDeadlineMs);
    }
    QCOMPARE(t.drafted[2], 5);
    QTRY_COMPARE_WITH_TIMEOUT(QDir(t.logs.path()).entryList(QDir::Files).size(), 8, kEventDeadlineMs);
    t.host.session->closeAll();
}

void TestAwayEndToEnd::lostBoosterPlayerReturnsAtPickTwenty()
{
    const BuiltSets sets;
    QVERIFY(sets.entered());

    Table t;
    QVERIFY(t.seatEight(DraftType::Booster));
    DraftClient& back = t.bots.at(4)->client();
    bool cut = false;
    // At its twentieth pick the server loses the fifth bot (as a silent peer is dropped); the
    // bot's program offers to rejoin and takes it up.
    QObject::connect(&back.picked(), &PickedCards::cardDrafted, &back, [&] {
        if (!cut && t.drafted[4] == 20) {
            cut = true;
            QMetaObject::invokeMethod(&back, [&] { t.server().slotTable().DropPlayer(5); }, Qt::QueuedConnection);
        }
    });
    QObject::connect(&back, &DraftClient::rejoinOfferChanged, &back, [&back](bool offered) {
        if (offered)
            QMetaObject::invokeMethod(&back, [&back] { back.rejoin(); }, Qt::QueuedConnection);
    });

    QTRY_COMPARE_WITH_TIMEOUT(t.server().draftState(), DraftPhase::Over, kEventDeadlineMs);
    QVERIFY(cut);
    QVERIFY(!t.server().players().at(4).away);
    for (int i = 0; i < 8; ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(t.over[i], 1, kEventDeadlineMs);
        QCOMPARE(t.closedOnCommand[i], 0);
    }

    // Its picked list is the server's record, in pick order, as if every pick had been its own.
    const QStringList record = t.record().taken(t.seatOf(4));
    QCOMPARE(record.size(), 45);
    QStringList names;
    for (const QString& entry : record)
        names.prepend(entry.mid(1));
    QCOMPARE(back.picked().pickOrderLines(), names);
    DeckBuilder& deck = t.bots.at(4)->session().deckBuilder();
    QCOMPARE(deck.sideboardCount(), 45);
    QVERIFY2(t.bots.at(4)->picks() > 20, "it picked the rest itself");
    QStringList dealt, taken;
    t.dealtAndTaken(dealt, taken);
    QCOMPARE(taken, dealt);

    // It builds and saves its deck; the code reaches every player in its slot's row.
    QList<int> all;
    for (int r = 0; r < deck.sideboardLines().size(); ++r)
        all.append(r);
    deck.moveToDeck(0, all);
    QTemporaryDir decks;
    const auto saved = deck.SaveFile(decks.filePath(QStringLiteral("b5.dec")));
    QVERIFY2(saved.saved, qPrintable(saved.error));
    for (const auto& bot : t.bots)
        QTRY_COMPARE_WITH_TIMEOUT(bot->session().draftInfo().row(DraftInfo::Codes, 4), QString::number(saved.code),
                                  kEventDeadlineMs);
    t.host.session->closeAll();
}

void TestAwayEndToEnd::rejoinFromTheSameAddressClosesTheOldConnection()
{
    const BuiltSets sets;
    QVERIFY(sets.entered());

    // The old program hangs: its connection stays alive but it picks no more, so the draft
    // waits for the seat and cannot end before the player is back. (With every bot picking,
    // a loaded machine could end the draft first, and a finished draft takes nobody back.)
    Table t;
    QVERIFY(t.seatEight(DraftType::Booster, 0));
    bool oldClosed = false;
    // The server closes it at once, so it may read as a reset rather than an orderly close.
    QObject::connect(&t.bots.at(0)->client().link(), &ClientLink::serverClosed, [&] { oldClosed = true; });
    QObject::connect(&t.bots.at(0)->client().link(), &ClientLink::connectionError, [&] { oldClosed = true; });

    // The first bot's player starts its program again while the old connection still looks alive.
    QTcpSocket again;
    QByteArray heard;
    QObject::connect(&again, &QTcpSocket::readyRead, [&] { heard += again.readAll(); });
    again.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    again.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), t.server().slotTable().port());
    const auto lost = [&] { return again.state() == QAbstractSocket::UnconnectedState && again.bytesAvailable() == 0; };
    (void)QTest::qWaitFor([&] { return (heard.startsWith("HELO") && heard.endsWith("~")) || lost(); }, kEventDeadlineMs);
    QVERIFY2(heard.startsWith("HELO") && heard.endsWith("~"), heard.constData());
    QCOMPARE(t.server().draftState(), DraftPhase::Drafting);
    heard.clear();
    // Only with the key its first run kept.
    const ClientLink& link = t.bots.at(0)->client().link();
    const QString key = t.bots.at(0)->client().seatKeys().keyFor(link.host(), link.port(), QStringLiteral("B1"));
    QVERIFY(!key.isEmpty());
    again.write(Wire::back(QStringLiteral("B1"), key).toLatin1());
    (void)QTest::qWaitFor([&] { return heard.contains("INFOB~") || lost(); }, kEventDeadlineMs);
    QVERIFY2(heard.contains("INFOB~"), heard.constData());
    QVERIFY(heard.startsWith("HELO1~NAME0B1~NAME1B2~"));
    QVERIFY(QTest::qWaitFor([&] { return oldClosed; }, kEventDeadlineMs));
    QCOMPARE(link.statusText(), Rejoin::kSeatTakenBack);
    QVERIFY(!t.server().players().at(0).away);

    // This connection picks nothing; once it goes too, the seat drafts on to the end.
    again.abort();
    QTRY_COMPARE_WITH_TIMEOUT(t.server().draftState(), DraftPhase::Over, kEventDeadlineMs);
    QVERIFY(t.server().players().at(0).away);
    for (int i = 1; i < 8; ++i)
        QTRY_COMPARE_WITH_TIMEOUT(t.over[i], 1, kEventDeadlineMs);
    t.host.session->closeAll();
}

void TestAwayEndToEnd::lostRochesterPlayerIsPickedForAutomatically()
{
    const BuiltSets sets;
    QVERIFY(sets.entered());

    Table t;
    QVERIFY(t.seatEight(DraftType::Rochester));
    DraftClient& lost = t.bots.at(6)->client();
    QObject::connect(&lost.picked(), &PickedCards::cardDrafted, &lost, [&t, &lost] {
        if (t.drafted[6] == 3)
            QMetaObject::invokeMethod(&lost, [&lost] { lost.closeConnection(); }, Qt::QueuedConnection);
    });
    // Every pick as the first bot hears it relayed.
    QStringList relayed;
    QObject::connect(&t.bots.at(0)->client(), &DraftClient::rochesterPickAnnounced,
                     [&relayed](const QString& payload) { relayed.append(payload); });

    QTRY_COMPARE_WITH_TIMEOUT(t.server().draftState(), DraftPhase::Over, kEventDeadlineMs);
    const int seat = t.seatOf(6);
    QCOMPARE(t.record().taken(seat).size(), 45);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(t.closedOnCommand[i], 0);
        if (i != 6)
            QTRY_COMPARE_WITH_TIMEOUT(t.over[i], 1, kEventDeadlineMs);
    }
    // After its third pick every pick of the away seat went out as automatic.
    QStringList ofSeat;
    for (const QString& payload : relayed) {
        if (payload.startsWith(QString::number(seat)))
            ofSeat.append(payload);
    }
    QCOMPARE(ofSeat.size(), 45);
    for (int k = 3; k < ofSeat.size(); ++k)
        QVERIFY2(ofSeat.at(k).endsWith(QLatin1Char('!')), qPrintable(ofSeat.at(k)));
    QStringList dealt, taken;
    for (int s = 0; s < 8; ++s) {
        for (const DraftRecord::Pick& pick : t.record().picks(s)) {
            if (pick.pack.size() == 15)
                dealt += pick.pack;
        }
        taken += t.record().taken(s);
    }
    std::sort(dealt.begin(), dealt.end());
    std::sort(taken.begin(), taken.end());
    QCOMPARE(taken, dealt);
    t.host.session->closeAll();
}

// A stranger who knows the away player's name, from another address or from the player's own,
// with a wrong key or none, is refused while the seat drafts on; the real player then comes
// back with its key and finishes with all its picks and its deck's code.
void TestAwayEndToEnd::strangersCannotTakeAnAwaySeat()
{
    const BuiltSets sets;
    QVERIFY(sets.entered());

    Table t;
    QVERIFY(t.seatEight(DraftType::Booster, -1, 5));
    QTemporaryDir decks;
    Bot& victim = *t.bots.at(2);
    victim.setDeckFolder(decks.path());
    DraftClient& client = victim.client();
    QObject::connect(&client.picked(), &PickedCards::cardDrafted, &client, [&] {
        if (t.drafted[2] == 10)
            QMetaObject::invokeMethod(&client, [&] { t.server().slotTable().DropPlayer(3); }, Qt::QueuedConnection);
    });
    QTRY_VERIFY(client.canRejoin());
    QVERIFY(t.server().players().at(2).away);
    const int takenBefore = t.record().taken(t.seatOf(2)).size();

    // Nobody at the host answers a keyless return with yes.
    QObject::connect(&t.server().rejoin(), &Rejoin::consentRequested, &t.server(),
                     [&](int, const QString& name, const QString& address) { t.server().rejoin().deny(name, address); });
    QSignalSpy refused(&t.server().rejoin(), &Rejoin::returnRefused);
    struct Attempt {
        const char* address;
        QByteArray says;
    };
    const QList<Attempt> attempts{{"127.0.0.50", "BACKB3|0123456789abcdef0123456789abcdef~"},
                                  {"127.0.0.4", "BACKB3|0123456789abcdef0123456789abcdef~"},
                                  {"127.0.0.51", "BACKB3~"},
                                  {"127.0.0.4", "BACKB3~"}};
    for (const Attempt& attempt : attempts) {
        QTcpSocket stranger;
        QByteArray heard;
        QObject::connect(&stranger, &QTcpSocket::readyRead, [&] { heard += stranger.readAll(); });
        stranger.bind(QHostAddress(QString::fromLatin1(attempt.address)), 0);
        stranger.connectToHost(QHostAddress(QStringLiteral("127.0.0.4")), t.server().slotTable().port());
        QTRY_COMPARE(heard, QByteArray("HELO9~"));
        stranger.write(attempt.says);
        QTRY_VERIFY(stranger.state() == QAbstractSocket::UnconnectedState);
        heard += stranger.readAll();
        QCOMPARE(heard, QByteArray("HELO9~STATDraft in progress~CLOS~"));
        QVERIFY(t.server().players().at(2).away);
    }
    QCOMPARE(refused.count(), attempts.size());
    // The seat drafted on meanwhile.
    QTRY_VERIFY(t.record().taken(t.seatOf(2)).size() > takenBefore);

    client.rejoin();
    QTRY_VERIFY(!t.server().players().at(2).away);
    QTRY_COMPARE_WITH_TIMEOUT(t.server().draftState(), DraftPhase::Over, 60000);
    QCOMPARE(t.record().taken(t.seatOf(2)).size(), 45);
    QTRY_COMPARE(client.picked().pickOrderLines().size(), 45);
    QTRY_VERIFY(victim.code().has_value());
    for (const auto& bot : t.bots)
        QTRY_COMPARE(bot->session().draftInfo().row(DraftInfo::Codes, 2), QString::number(*victim.code()));
    t.host.session->closeAll();
}

// The sixth bot is lost at its tenth pick and only comes back once the draft is over: it is
// sent its 45 picks and OVER, builds and saves its deck, and its code reaches the table.
void TestAwayEndToEnd::awayAtTheEndComesBackForItsDeck()
{
    const BuiltSets sets;
    QVERIFY(sets.entered());

    Table t;
    QVERIFY(t.seatEight(DraftType::Booster));
    Bot& late = *t.bots.at(5);
    QTemporaryDir decks;
    late.setDeckFolder(decks.path());
    DraftClient& back = late.client();
    bool cut = false;
    QObject::connect(&back.picked(), &PickedCards::cardDrafted, &back, [&] {
        if (!cut && t.drafted[5] == 10) {
            cut = true;
            QMetaObject::invokeMethod(&back, [&] { t.server().slotTable().DropPlayer(6); }, Qt::QueuedConnection);
        }
    });
    QSignalSpy saved(&late, &Bot::deckSaved);

    QTRY_COMPARE_WITH_TIMEOUT(t.server().draftState(), DraftPhase::Over, kEventDeadlineMs);
    QVERIFY(cut);
    // The bot comes back once it has seen its connection go, whichever of the two came first.
    QTRY_VERIFY_WITH_TIMEOUT(back.canRejoin(), kEventDeadlineMs);
    back.rejoin();
    QVERIFY(saved.wait(kEventDeadlineMs));
    QCOMPARE(t.over[5], 1);
    QCOMPARE(t.closedOnCommand[5], 0);
    const QStringList record = t.record().taken(t.seatOf(5));
    QCOMPARE(record.size(), 45);
    QStringList names;
    for (const QString& entry : record)
        names.prepend(entry.mid(1));
    QCOMPARE(back.picked().pickOrderLines(), names);
    QVERIFY(QFileInfo(saved.at(0).at(0).toString()).size() > 0);

    const QString code = QString::number(saved.at(0).at(1).toInt());
    for (const auto& bot : t.bots)
        QTRY_COMPARE_WITH_TIMEOUT(bot->session().draftInfo().row(DraftInfo::Codes, 5), code, kEventDeadlineMs);
    // Nobody else is away: with its code in, nobody is awaited at the door.
    QTRY_VERIFY_WITH_TIMEOUT(!t.server().slotTable().isListening(), kEventDeadlineMs);
    t.host.session->closeAll();
}

QTEST_GUILESS_MAIN(TestAwayEndToEnd)
#include "tst_away_e2e.moc"
