#include "ClientJoin.h"
#include "ClientSession.h"

#include "core/chat/ChatLog.h"
#include "core/deck/DeckBuilder.h"
#include "core/shell/Settings.h"
#include "core/table/DraftInfo.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Light = ClientLink::Light;

namespace {
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kOtherKey = QStringLiteral("fedcba9876543210fedcba9876543210");
} // namespace

class TestDraftClient : public QObject {
    Q_OBJECT

    // The seat key an earlier run of the program left in the settings store.
    static void keepSeatKey(ClientSession& s, const QString& host, const QString& port, const QString& name)
    {
        s.session->settings().write(Sections::kClient, {{QStringLiteral("SeatHost"), host},
                                                        {QStringLiteral("SeatPort"), port},
                                                        {QStringLiteral("SeatName"), name},
                                                        {QStringLiteral("SeatKey"), kKey}});
    }

    // Everything a message could change, to show that a message changed nothing.
    struct Snapshot {
        QStringList names, chatNames, infoNames, infoAddresses, infoCodes, packSets, seatNames;
        QString status, round;
        std::optional<DraftType> draftType;
        int slot, seat, count, seconds;
        TableModel::Layout layout;
        bool wide, cw, ccw;
        QList<int> lamps;
        QList<bool> rochester;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot snapshot(ClientSession& s)
    {
        const TableModel& t = s.table();
        Snapshot shot{t.playerNames(), s.session->chatLog().names(), s.session->draftInfo().rows(DraftInfo::Names),
                      s.session->draftInfo().rows(DraftInfo::Addresses), s.session->draftInfo().rows(DraftInfo::Codes),
                      s.session->deckBuilder().packSets(), {}, s.clientLink().statusText(), t.roundText(),
                      t.draftType(), t.mySlot(), t.mySeat(), t.playerCount(), t.pickSeconds(), t.layout(), t.wide(),
                      t.clockwiseShown(), t.counterClockwiseShown(), {}, {}};
        for (int seat = 0; seat < 8; ++seat) {
            shot.seatNames.append(t.seatName(seat));
            shot.lamps.append(int(t.lamp(seat)) * 2 + (t.hasOwnBorder(seat) ? 1 : 0));
            shot.rochester.append(t.rochesterNameEnabled(seat));
        }
        return shot;
    }

private slots:
    void greetingAnswersVersionThenName()
    {
        ClientSession s;
        s.client().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.5"), 5300);
        QCOMPARE(s.connection->connectHost, QStringLiteral("10.0.0.5"));
        QCOMPARE(s.connection->connectPort, quint16(5300));
        QCOMPARE(s.clientLink().statusText(), QStringLiteral("Connecting..."));
        QCOMPARE(s.clientLink().light(), Light::Red);

        s.connection->open();
        s.deliver(QStringLiteral("HELO3~"));
        QCOMPARE(s.connection->written(), ClientJoin::text(QStringLiteral("Ann")));
        QCOMPARE(s.clientLink().statusText(), QStringLiteral("Connected as 3"));
        QCOMPARE(s.clientLink().light(), Light::Green);
        QCOMPARE(s.table().mySlot(), 3);
    }

    void answersPingAndTest()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("PING~TEST~"));
        QCOMPARE(s.connection->written(), QStringLiteral("PONG~TEST~"));
    }

    void lightBlinksOnEveryMessage()
    {
        ClientSession s;
        s.greetAs(1);
        const Snapshot before = snapshot(s);
        s.deliver(QStringLiteral("PONG~"));
        QCOMPARE(s.clientLink().light(), Light::DarkGreen);
        s.deliver(QStringLiteral("VERS1.4~"));
        QCOMPARE(s.clientLink().light(), Light::Green);
        QCOMPARE(snapshot(s), before);
        QCOMPARE(s.connection->written(), QString());

        // Shorter than four characters: not even the light.
        s.deliver(QStringLiteral("PON~~"));
        QCOMPARE(s.clientLink().light(), Light::Green);
        QCOMPARE(snapshot(s), before);
    }

    void addressOfTheHost_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("row");
        QTest::newRow("remote client sees the server's address") << "192.168.1.5" << "0127.0.0.1" << "192.168.1.5";
        QTest::newRow("host's own client keeps loopback") << "127.0.0.1" << "0127.0.0.1" << "127.0.0.1";
        QTest::newRow("other players as sent") << "192.168.1.5" << "210.0.0.9" << "10.0.0.9";
    }

    void addressOfTheHost()
    {
        QFETCH(QString, server);
        QFETCH(QString, payload);
        QFETCH(QString, row);
        ClientSession s;
        s.greetAs(2, QStringLiteral("Ann"), server);
        s.deliver(QStringLiteral("ADDR") + payload + QStringLiteral("~"));
        QCOMPARE(s.session->draftInfo().row(DraftInfo::Addresses, payload.left(1).toInt()), row);
    }

    void snowReachesTheDeckBuilder()
    {
        ClientSession s;
        s.greetAs(1);
        QVERIFY(!s.session->deckBuilder().snowEnabled());
        s.deliver(QStringLiteral("SNOW~"));
        QVERIFY(s.session->deckBuilder().snowEnabled());
    }

    void draftOverHandsOverTheGroups()
    {
        ClientSession s;
        s.greetAs(2);
        const QStringList picked{"Grim Tutor|", "", "Bear|Elk|", "", "", "Rod|", "", "Swamp Road|"};
        for (const char* entry : {"BGrim Tutor", "GBear", "GElk", "ARod", "LSwamp Road"})
            s.client().picked().AddPickedCard(QLatin1String(entry));
        QSignalSpy over(&s.client(), &DraftClient::draftOver);
        QSignalSpy cards(&s.session->deckBuilder(), &DeckBuilder::cardsChanged);
        s.deliver(QStringLiteral("OVER~"));
        QCOMPARE(over.count(), 1);
        QCOMPARE(cards.count(), 8);
        for (int group = 0; group < 8; ++group) {
            QCOMPARE(cards.at(group).at(0).toInt(), group);
            QCOMPARE(s.session->deckBuilder().cards(group), picked.at(group));
        }

        // The connection stays: chat, codes and the ping go on.
        s.deliver(QStringLiteral("MESGgg all~CODE1-12345~"));
        QCOMPARE(s.session->chatLog().lines().last(), QStringLiteral("gg all"));
        QCOMPARE(s.session->draftInfo().row(DraftInfo::Codes, 1), QStringLiteral("-12345"));
        s.clientLink().miscTick();
        QCOMPARE(s.connection->take(), QStringLiteral("PING~"));
    }

    void chatLinesAreShownAndSent()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy shown(&s.session->chatLog(), &ChatLog::showRequested);
        s.deliver(QStringLiteral("MESGAnn has joined~"));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(s.session->chatLog().lines(), QStringList{"Ann has joined"});
        QCOMPARE(s.session->chatLog().submit(QStringLiteral("hello")), ChatLog::Outcome::Sent);
        QCOMPARE(s.connection->take(), QStringLiteral("MESG<Ann> hello~"));
    }

    void routesThePackCommands()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy packs(&s.client(), &DraftClient::packReceived);
        QSignalSpy turns(&s.client(), &DraftClient::turnAnnounced);
        QSignalSpy picks(&s.client(), &DraftClient::rochesterPickAnnounced);
        QSignalSpy reviews(&s.client(), &DraftClient::reviewStarted);
        QSignalSpy pauses(&s.client(), &DraftClient::packFinished);
        s.deliver(QStringLiteral("BOOSGBear|RBolt|~TURN3~RPCK21!~REVW~RPAU~"));
        QCOMPARE(packs.count(), 1);
        QCOMPARE(packs.at(0).at(0).toString(), QStringLiteral("GBear|RBolt|"));
        QCOMPARE(turns.at(0).at(0).toString(), QStringLiteral("3"));
        QCOMPARE(picks.at(0).at(0).toString(), QStringLiteral("21!"));
        QCOMPARE(reviews.count(), 1);
        QCOMPARE(pauses.count(), 1);
    }

    // A timed Booster table: the countdown shows the server's clock, the selection goes to the
    // server as it changes, and the card taken when time ran out is filed as a pick of our own.
    void boosterCountdownSelectionAndTakenCard()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("SEAT00~SEAT11~INFOB160~ROUN1~BTIM20~BOOSBAsh|UBog|GCap|~"));
        BoosterPicking& booster = s.client().booster();
        QCOMPARE(booster.tickText(), QStringLiteral(":20"));
        QVERIFY(booster.tickEnabled());
        QVERIFY(booster.tmrBooster().isActive());
        for (int i = 0; i < 3; ++i)
            booster.pickTick();
        QCOMPARE(booster.tickText(), QStringLiteral(":17"));

        s.pack().setSelectedRow(1);
        s.pack().setSelectedRow(1);
        s.pack().setSelectedRow(2);
        QCOMPARE(s.connection->take(), QStringLiteral("BSELUBog~BSELGCap~"));

        for (int i = 0; i < 30; ++i)
            booster.pickTick();
        // At ":00" the countdown waits for the server; it picks nothing itself.
        QCOMPARE(booster.tickText(), QStringLiteral(":00"));
        QCOMPARE(s.connection->take(), QString());
        QVERIFY(s.pack().pickOpen());

        s.deliver(QStringLiteral("BTAKGCap~"));
        QCOMPARE(s.pack().entries(), (QStringList{"BAsh", "UBog"}));
        QVERIFY(!s.pack().pickOpen());
        QCOMPARE(s.client().picked().pickOrderLines(), QStringList{"Cap"});
        QVERIFY(!booster.tickEnabled());
        QCOMPARE(s.connection->take(), QString());
        // A second word of the same card finds no open pick: nothing is filed twice.
        s.deliver(QStringLiteral("BTAKUBog~"));
        QCOMPARE(s.client().picked().pickOrderLines(), QStringList{"Cap"});

        // The next pack's clock, and a pick of our own stops it.
        s.deliver(QStringLiteral("BTIM13~BOOSWDawn|~"));
        QCOMPARE(booster.tickText(), QStringLiteral(":13"));
        s.pack().setSelectedRow(0);
        s.connection->take();
        s.client().MakePick(false);
        QCOMPARE(s.connection->take(), QStringLiteral("CARDWDawn~BPCK~"));
        QVERIFY(!booster.tmrBooster().isActive());
        QCOMPARE(s.client().picked().pickOrderLines(), (QStringList{"Dawn", "Cap"}));  // newest first
    }

    // An untimed table hears the old bytes and sends them: no clock, no selection.
    void untimedBoosterSendsNoSelection()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("SEAT00~INFOB~ROUN1~BOOSBAsh|UBog|~"));
        QVERIFY(!s.client().booster().tickEnabled());
        s.pack().setSelectedRow(1);
        s.client().MakePick(false);
        QCOMPARE(s.connection->take(), QStringLiteral("CARDUBog~BPCKBAsh|~"));
    }

    void malformedPayloadsChangeNothing_data()
    {
        QTest::addColumn<QString>("message");
        for (const char* m : {"HELOx", "HELO9", "HELO", "DROPx", "DROP8", "DROP12", "NAME", "NAME9Zed", "ADDR",
                              "ADDRx1.2.3.4", "SEAT", "SEAT2", "SEAT28", "SEATx1", "SEAT123", "INFOR", "INFOR1",
                              "INFOR1xx", "INFOR2", "INFOBX", "PAKSa|b|c|d|e|", "PAKSa|b|c|d|e|f|g|",
                              "PAKSa|b|c|d|e|f", "BSTA8", "BSTAx", "BSTA", "RSTA9", "CODE", "CODEx5", "CODE3abc",
                              "CODE3", "CODE399999999999"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }

    void malformedPayloadsChangeNothing()
    {
        QFETCH(QString, message);
        ClientSession s;
        s.greetAs(2);
        s.deliver(QStringLiteral("NAME0Bob~NAME1Ann~"));
        s.connection->take();
        const Snapshot before = snapshot(s);
        s.deliver(message + QStringLiteral("~"));
        QCOMPARE(snapshot(s), before);
        QCOMPARE(s.connection->written(), QString());
    }
    // A connection lost while the draft runs offers to rejoin: the same address, port and
    // name, BACK with the seat's key to whatever greeting comes (the overflow's too). The picks
    // stay until the seat is given back; then PICK rebuilds them as if made here.
    void rejoinRebuildsThePicks_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("server disconnect") << false;
        QTest::newRow("connection error") << true;
    }
    void rejoinRebuildsThePicks()
    {
        QFETCH(bool, failed);
        ClientSession s;
        s.greetAs(2, QStringLiteral("Ann"), QStringLiteral("10.0.0.5"));
        s.deliver(QStringLiteral("NAME0Bob~NAME1Ann~SKEY") + kKey + QStringLiteral("~SEAT00~SEAT11~INFOB~ROUN1~"
                                                                                     "BOOSBBlack Knight|UTidings|~"));
        s.pack().setSelectedRow(0);
        s.client().MakePick(false);
        const DeckBuilder& deck = s.session->deckBuilder();
        QCOMPARE(deck.sideboardCount(), 1);
        QVERIFY(!s.client().canRejoin());

        QSignalSpy offer(&s.client(), &DraftClient::rejoinOfferChanged);
        if (failed)
            s.connection->fail();
        else
            s.connection->closeFromPeer();
        QVERIFY(s.client().canRejoin());
        QCOMPARE(offer.count(), 1);

        s.connection->take();
        s.client().rejoin();
        QCOMPARE(s.connection->connectHost, QStringLiteral("10.0.0.5"));
        QCOMPARE(s.connection->connectPort, quint16(5252));
        QVERIFY(!s.client().canRejoin());
        QCOMPARE(s.client().picked().pickOrderLines(), QStringList{"Black Knight"});

        s.connection->open();
        s.deliver(QStringLiteral("HELO9~"));
        QCOMPARE(s.connection->take(), QStringLiteral("BACKAnn|") + kKey + QStringLiteral("~"));
        QCOMPARE(deck.sideboardCount(), 1);
        s.deliver(QStringLiteral("HELO2~NAME0Bob~NAME1Ann~SKEY") + kOtherKey
                  + QStringLiteral("~SEAT00~SEAT11~PAKSMirage|Mirage|Mirage||||~INFOB~ROUN1~"
                                   "PICKBBlack Knight~PICKGGiant Growth~PICKUTidings~BOOSRShock|WPlains Guard|~"));
        // Back on its seat's slot, the client says what it understands.
        QCOMPARE(s.connection->take(), QStringLiteral("CAPSBTIM|~"));
        QCOMPARE(s.clientLink().statusText(), QStringLiteral("Connected as 2"));
        QCOMPARE(s.table().mySlot(), 2);
        QCOMPARE(s.table().mySeat(), 1);
        QCOMPARE(s.client().pickedGroups(),
                 (QStringList{"Black Knight|", "Tidings|", "Giant Growth|", "", "", "", "", ""}));
        QCOMPARE(s.client().picked().groupCounts(), (std::array<int, 8>{1, 1, 1, 0, 0, 0, 0, 0}));
        QCOMPARE(s.client().picked().pickOrderLines(), (QStringList{"Tidings", "Giant Growth", "Black Knight"}));
        QCOMPARE(s.client().picked().sortedLines(),
                 (QStringList{"---BLACK---", "Black Knight", " ", "---BLUE---", "Tidings", " ", "---GREEN---",
                              "Giant Growth", " "}));
        QCOMPARE(deck.sideboardCount(), 3);
        QVERIFY(s.pack().pickOpen());
        // The fresh key replaces the one used.
        QCOMPARE(s.client().seatKeys().keyFor(QStringLiteral("10.0.0.5"), 5252, QStringLiteral("Ann")), kOtherKey);

        // It picks on from here as before.
        s.pack().setSelectedRow(1);
        s.client().MakePick(false);
        QCOMPARE(s.connection->take(), QStringLiteral("CARDWPlains Guard~BPCKRShock|~"));
    }

    // Turned away on its return, the player keeps its picks and its pack, is told why, and may
    // try again.
    void refusedReturnKeepsThePicks()
    {
        ClientSession s;
        s.greetAs(2);
        s.deliver(QStringLiteral("SEAT00~SEAT11~INFOB~ROUN1~BOOSBElk|UJay|GOwl|~"));
        s.pack().setSelectedRow(0);
        s.client().MakePick(false);
        s.deliver(QStringLiteral("BOOSRBat|~"));
        s.connection->closeFromPeer();
        s.connection->take();
        s.client().rejoin();
        s.connection->open();
        s.deliver(QStringLiteral("HELO9~"));
        QCOMPARE(s.connection->take(), QStringLiteral("BACKAnn~"));  // no key was ever given
        s.deliver(QStringLiteral("STATDraft in progress~CLOS~"));

        QCOMPARE(s.client().picked().pickOrderLines(), QStringList{"Elk"});
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 1);
        QCOMPARE(s.pack().entries(), QStringList{"RBat"});
        QCOMPARE(s.clientLink().statusText(), DraftClient::kReturnRefused);
        QVERIFY(s.client().canRejoin());
    }

    // The key is on disk as soon as it comes, beside the server and the name, and gone when
    // the draft ends or the player leaves; a key of the wrong shape is not kept.
    void keyIsKeptInTheSettingsUntilTheDraftEnds_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("draft over") << QStringLiteral("OVER~") << false;
        QTest::newRow("left by choice") << QString() << true;
        QTest::newRow("malformed key") << QStringLiteral("SKEY0123~SKEY") + kOtherKey.toUpper() + QStringLiteral("~")
                                       << false;
    }
    void keyIsKeptInTheSettingsUntilTheDraftEnds()
    {
        QFETCH(QString, then);
        QFETCH(bool, leaves);
        ClientSession s;
        s.greetAs(3, QStringLiteral("Ann"), QStringLiteral("host.example"));
        s.deliver(QStringLiteral("SKEY") + kKey + QStringLiteral("~INFOB~"));
        const auto stored = [&] {
            return Settings(s.settingsFile.path()).read(Sections::kClient, QStringLiteral("SeatKey"), QString());
        };
        QCOMPARE(stored(), kKey);
        QCOMPARE(Settings(s.settingsFile.path()).read(Sections::kClient, QStringLiteral("SeatHost"), QString()),
                 QStringLiteral("host.example"));
        s.deliver(then);
        if (leaves)
            s.client().quit();
        const bool kept = then.startsWith(QLatin1String("SKEY"));
        QCOMPARE(stored(), kept ? kKey : QString());
        QCOMPARE(s.client().seatKeys().keyFor(QStringLiteral("host.example"), 5252, QStringLiteral("Ann")),
                 kept ? kKey : QString());
    }

    // A program closed mid-draft and started again finds its key: turned away as a newcomer,
    // it rejoins with it. Another server, port or name has no key of its own.
    void programStartedAgainRejoinsWithTheKeptKey()
    {
        ClientSession before;
        before.greetAs(2, QStringLiteral("Ann"), QStringLiteral("10.0.0.5"));
        before.deliver(QStringLiteral("SKEY") + kKey + QStringLiteral("~INFOB~"));
        before.session.reset();  // closed without leaving

        Session::Options options;
        options.settingsPath = before.settingsFile.path();
        FakeConnection* connection = nullptr;
        options.makeConnection = [&connection] {
            auto c = std::make_unique<FakeConnection>();
            c->setState(Connection::State::Closed);
            connection = c.get();
            return c;
        };
        options.random = std::make_unique<ScriptedRandom>();
        Session again(std::move(options));
        DraftClient& client = again.client();
        QCOMPARE(client.seatKeys().keyFor(QStringLiteral("10.0.0.5"), 5253, QStringLiteral("Ann")), QString());
        QCOMPARE(client.seatKeys().keyFor(QStringLiteral("10.0.0.6"), 5252, QStringLiteral("Ann")), QString());
        QCOMPARE(client.seatKeys().keyFor(QStringLiteral("10.0.0.5"), 5252, QStringLiteral("Bob")), QString());
        client.startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.5"), 5252);
        connection->open();
        connection->deliver(QStringLiteral("HELO9~"));
        QCOMPARE(connection->take(), QStringLiteral("VERS1.4~NAMEAnn~"));
        connection->deliver(QStringLiteral("STATDraft in progress~CLOS~"));
        QVERIFY(client.canRejoin());
        client.rejoin();
        connection->open();
        connection->deliver(QStringLiteral("HELO9~"));
        QCOMPARE(connection->take(), QStringLiteral("BACKAnn|") + kKey + QStringLiteral("~"));
    }

    // Back in a Rochester draft: the replay's open pack and turn let the player pick on.
    void rochesterRejoinPicksOnItsTurn()
    {
        ClientSession s;
        s.greetAs(2);
        s.deliver(QStringLiteral("SEAT00~SEAT11~INFOR05~ROUN1:1~BOOSBAsh|UBog|GCap|~REVW~"));
        s.connection->closeFromPeer();
        QVERIFY(s.client().canRejoin());
        s.client().rejoin();
        s.connection->open();
        s.deliver(QStringLiteral("HELO9~"));
        QCOMPARE(s.connection->take(), QStringLiteral("BACKAnn~"));
        s.deliver(QStringLiteral("HELO2~SEAT00~SEAT11~PAKSMirage|Mirage|Mirage||||~INFOR05~ROUN1:1~PICKBAsh~"
                                 "BOOSUBog|GCap|~TURN2~"));
        QCOMPARE(s.client().picked().pickOrderLines(), QStringList{"Ash"});
        QCOMPARE(s.pack().entries(), (QStringList{"UBog", "GCap"}));
        QVERIFY(s.pack().pickOpen());
        QCOMPARE(s.connection->take(), QStringLiteral("CAPSBTIM|~"));
        s.pack().setSelectedRow(1);
        s.client().MakePick(false);
        QCOMPARE(s.connection->take(), QStringLiteral("CARDGCap~RPCK1~"));
    }

    // A program started afresh and turned away because a draft runs keeps the server's reason
    // on screen. Only a player holding a seat key for this very server, port and name (kept by
    // an earlier run) is offered to rejoin, and its ping runs again on the new connection.
    void freshJoinTurnedAwayOffersRejoinOnlyWithAKey_data()
    {
        QTest::addColumn<QString>("keyHost");
        QTest::addColumn<QString>("keyPort");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<bool>("offered");
        QTest::newRow("a newcomer") << QString() << QString() << QString() << false;
        QTest::newRow("a key for another server") << "10.0.0.9" << "5252" << "Ann" << false;
        QTest::newRow("a key for another port") << "10.0.0.1" << "5253" << "Ann" << false;
        QTest::newRow("a key for another name") << "10.0.0.1" << "5252" << "Bob" << false;
        QTest::newRow("a key for this seat") << "10.0.0.1" << "5252" << "Ann" << true;
    }
    void freshJoinTurnedAwayOffersRejoinOnlyWithAKey()
    {
        QFETCH(QString, keyHost);
        QFETCH(QString, keyPort);
        QFETCH(QString, keyName);
        QFETCH(bool, offered);
        ClientSession s;
        if (!keyHost.isEmpty())
            keepSeatKey(s, keyHost, keyPort, keyName);
        s.greetAs(4);
        s.deliver(QStringLiteral("STATDraft in progress~CLOS~"));
        QCOMPARE(s.clientLink().statusText(), DraftClient::kDraftInProgress);
        QVERIFY(!s.clientLink().tmrMisc().isActive());
        QCOMPARE(s.client().canRejoin(), offered);
        s.connection->take();
        s.client().rejoin();
        QCOMPARE(s.clientLink().tmrMisc().isActive(), offered);
        if (!offered) {
            QCOMPARE(s.connection->state(), Connection::State::Closed);
            QCOMPARE(s.clientLink().statusText(), DraftClient::kDraftInProgress);
            return;
        }
        s.connection->open();
        s.deliver(QStringLiteral("HELO5~"));
        QCOMPARE(s.connection->take(), QStringLiteral("BACKAnn|") + kKey + QStringLiteral("~"));
        // No such seat: turned away again, and offered again.
        s.deliver(QStringLiteral("STATDraft in progress~CLOS~"));
        QVERIFY(s.client().canRejoin());
        QVERIFY(!s.session->chatLog().inputEnabled());
        // Taken back, the seat's player may chat again.
        s.client().rejoin();
        s.connection->open();
        s.deliver(QStringLiteral("HELO5~HELO2~"));
        QCOMPARE(s.connection->take(), QStringLiteral("BACKAnn|") + kKey + QStringLiteral("~CAPSBTIM|~"));
        QVERIFY(s.session->chatLog().inputEnabled());
    }

    // Started afresh at a table whose every slot is kept, the program is greeted on the
    // overflow socket: it says who it is, so that the server can turn it away with "Draft in
    // progress" and, holding its seat's key, it is offered to rejoin. A second overflow
    // greeting is not answered.
    void freshJoinAtAFullTableSaysWhoItIs()
    {
        ClientSession s;
        keepSeatKey(s, QStringLiteral("10.0.0.1"), QStringLiteral("5252"), QStringLiteral("Ann"));
        s.connectAs();
        s.deliver(QStringLiteral("HELO9~"));
        QCOMPARE(s.connection->take(), QStringLiteral("VERS1.4~NAMEAnn~"));
        QCOMPARE(s.table().mySlot(), 0);
        s.deliver(QStringLiteral("HELO9~"));
        QCOMPARE(s.connection->take(), QString());
        s.deliver(QStringLiteral("STATDraft in progress~CLOS~"));
        QVERIFY(s.client().canRejoin());
    }

    // A taken name is told as such, not as a draft to rejoin.
    void takenNameIsTold()
    {
        ClientSession s;
        s.greetAs(2);
        QSignalSpy taken(&s.client(), &DraftClient::nameTaken);
        s.deliver(QStringLiteral("STATName taken~CLOS~"));
        QCOMPARE(taken.count(), 1);
        QVERIFY(!s.client().canRejoin());
    }

    // The host starts another draft at the same table: the last draft's picks and deck go.
    void aNewDraftAfterTheEndStartsAfresh()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy begun(&s.client(), &DraftClient::newDraftBegun);
        s.deliver(QStringLiteral("INFOB~PICKBElk~PICKBBat~OVER~"));
        QCOMPARE(s.session->deckBuilder().sideboardLines().mid(0, 3), (QStringList{"---BLACK---", "Elk", "Bat"}));
        QCOMPARE(begun.count(), 0);
        s.deliver(QStringLiteral("STATDraft in progress~SEAT00~INFOB~"));
        QCOMPARE(begun.count(), 1);
        QVERIFY(s.client().picked().pickOrderLines().isEmpty());
        QVERIFY(s.session->deckBuilder().sideboardLines().isEmpty());
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 0);
        QVERIFY(!s.session->deckBuilder().isSaved());
        QVERIFY(s.client().inDraft());
    }

    // A picked card replayed with the pack text's bar in it is no card entry: nothing is filed.
    void pickHoldingABarIsNoCard()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("INFOB~PICKBElk~PICKGOwl|UJay|~PICKBBat~"));
        QCOMPARE(s.client().picked().pickOrderLines(), (QStringList{"Bat", "Elk"}));
        QCOMPARE(s.client().picked().pickedGroup(0), QStringLiteral("Elk|Bat|"));
        QCOMPARE(s.session->deckBuilder().sideboardCount(), 2);
    }

    // No offer outside a running draft, nor after the server's own CLOS; a plain client never
    // answers with BACK.
    void noRejoinOutsideARunningDraft_data()
    {
        QTest::addColumn<QString>("heard");
        QTest::addColumn<bool>("byPeer");
        QTest::newRow("before the draft") << QStringLiteral("NAME0Ann~") << true;
        QTest::newRow("after the draft") << QStringLiteral("INFOB~OVER~") << true;
        QTest::newRow("closed by the server's CLOS") << QStringLiteral("INFOB~CLOS~") << false;
        QTest::newRow("the table closed after the draft")
            << QStringLiteral("STATDraft in progress~INFOB~OVER~CLOS~") << false;
    }
    void noRejoinOutsideARunningDraft()
    {
        QFETCH(QString, heard);
        QFETCH(bool, byPeer);
        ClientSession s;
        s.greetAs(1);
        s.deliver(heard);
        if (byPeer)
            s.connection->closeFromPeer();
        QVERIFY(!s.client().canRejoin());
        s.client().rejoin();
        QCOMPARE(s.connection->connectHost, QStringLiteral("10.0.0.1"));
        QCOMPARE(s.connection->state(), Connection::State::Closed);
    }
};

QTEST_GUILESS_MAIN(TestDraftClient)
#include "tst_draftclient.moc"
