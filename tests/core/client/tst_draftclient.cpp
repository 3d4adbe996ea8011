#include "ClientSession.h"

#include "core/chat/ChatLog.h"
#include "core/deck/DeckBuilder.h"
#include "core/server/DraftInfo.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Light = DraftClient::Light;
using Lamp = DraftClient::Lamp;

class TestDraftClient : public QObject {
    Q_OBJECT

    // Everything a message could change, to show that a message changed nothing.
    struct Snapshot {
        QStringList names, chatNames, infoNames, infoAddresses, infoCodes, packSets, seatNames;
        QString status, draftType, round;
        int slot, seat, count, seconds;
        DraftClient::Layout layout;
        bool wide, cw, ccw;
        QList<int> lamps;
        QList<bool> rochester;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot snapshot(ClientSession& s)
    {
        DraftClient& c = s.client();
        Snapshot shot{c.playerNames(), s.session->chatLog().names(), s.session->draftInfo().rows(DraftInfo::Names),
                      s.session->draftInfo().rows(DraftInfo::Addresses), s.session->draftInfo().rows(DraftInfo::Codes),
                      s.session->deckBuilder().packSets(), {}, c.statusText(), c.draftType(), c.roundText(),
                      c.mySlot(), c.mySeat(), c.playerCount(), c.pickSeconds(), c.layout(), c.wide(),
                      c.clockwiseShown(), c.counterClockwiseShown(), {}, {}};
        for (int seat = 0; seat < 8; ++seat) {
            shot.seatNames.append(c.seatName(seat));
            shot.lamps.append(int(c.lamp(seat)) * 2 + (c.hasOwnBorder(seat) ? 1 : 0));
            shot.rochester.append(c.rochesterNameEnabled(seat));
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
        QCOMPARE(s.client().statusText(), QStringLiteral("Connecting..."));
        QCOMPARE(s.client().light(), Light::Red);

        s.connection->open();
        s.deliver(QStringLiteral("HELO3~"));
        QCOMPARE(s.connection->written(), QStringLiteral("VERS1.4~NAMEAnn~"));
        QCOMPARE(s.client().statusText(), QStringLiteral("Connected as 3"));
        QCOMPARE(s.client().light(), Light::Green);
        QCOMPARE(s.client().mySlot(), 3);
    }

    void pingGoesOutOnlyWhileConnected()
    {
        ClientSession s;
        QVERIFY(s.client().tmrMisc().isActive());
        QCOMPARE(s.client().tmrMisc().interval(), 1000);
        s.client().miscTick();
        s.client().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.5"), 5252);
        s.client().miscTick();
        QCOMPARE(s.connection->written(), QString());

        s.connection->open();
        s.client().miscTick();
        QCOMPARE(s.connection->take(), QStringLiteral("PING~"));

        s.connection->closeFromPeer();
        s.client().miscTick();
        QCOMPARE(s.connection->written(), QString());
    }

    void answersPingAndTest()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("PING~TEST~"));
        QCOMPARE(s.connection->written(), QStringLiteral("PONG~TEST~"));
    }

    void framingAcrossChunksAndLineBreaks()
    {
        ClientSession s;
        s.connectAs();
        s.deliver(QStringLiteral("HE"));
        s.deliver(QStringLiteral("LO2~PI\r\n"));
        QCOMPARE(s.connection->take(), QStringLiteral("VERS1.4~NAMEAnn~"));
        s.deliver(QStringLiteral("NG~~PONG~"));
        QCOMPARE(s.connection->take(), QStringLiteral("PONG~"));
    }

    void lightBlinksOnEveryMessage()
    {
        ClientSession s;
        s.greetAs(1);
        const Snapshot before = snapshot(s);
        s.deliver(QStringLiteral("PONG~"));
        QCOMPARE(s.client().light(), Light::DarkGreen);
        s.deliver(QStringLiteral("VERS1.4~"));
        QCOMPARE(s.client().light(), Light::Green);
        QCOMPARE(snapshot(s), before);
        QCOMPARE(s.connection->written(), QString());

        // Shorter than four characters: not even the light.
        s.deliver(QStringLiteral("PON~~"));
        QCOMPARE(s.client().light(), Light::Green);
        QCOMPARE(snapshot(s), before);
    }

    void statusFromServer()
    {
        ClientSession s;
        s.greetAs(4);
        s.deliver(QStringLiteral("STATDraft in progress~"));
        QCOMPARE(s.client().statusText(), QStringLiteral("Draft in progress"));
    }

    void namesAndDrops()
    {
        ClientSession s;
        s.greetAs(2);
        s.deliver(QStringLiteral("NAME0Bob~NAME1Ann~NAME3Cy~"));
        QCOMPARE(s.client().playerCount(), 3);
        QCOMPARE(s.session->chatLog().names().at(1), QStringLiteral("Ann"));
        QCOMPARE(s.session->draftInfo().row(DraftInfo::Names, 3), QStringLiteral("Cy"));

        s.deliver(QStringLiteral("NAME3~"));
        QCOMPARE(s.client().playerNames().at(3), QString());
        QCOMPARE(s.session->chatLog().names().at(3), QString());
        QCOMPARE(s.client().playerCount(), 2);

        s.deliver(QStringLiteral("ADDR010.0.0.7~DROP0~"));
        QCOMPARE(s.client().playerNames().at(0), QString());
        QCOMPARE(s.session->chatLog().names().at(0), QStringLiteral(" "));
        QCOMPARE(s.session->draftInfo().row(DraftInfo::Names, 0), QStringLiteral(" "));
        QCOMPARE(s.session->draftInfo().row(DraftInfo::Addresses, 0), QStringLiteral(" "));
        QCOMPARE(s.client().playerCount(), 1);

        // A slot that never had a name leaves the count alone.
        s.deliver(QStringLiteral("DROP5~"));
        QCOMPARE(s.client().playerCount(), 1);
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

    void seating_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("own");
        QTest::newRow("own slot") << 3 << true;
        QTest::newRow("another slot") << 1 << false;
    }
    void seating()
    {
        QFETCH(int, slot);
        QFETCH(bool, own);
        ClientSession s;
        s.greetAs(slot);
        s.deliver(QStringLiteral("NAME2Cy~SEAT25~"));
        QCOMPARE(s.client().lamp(5), Lamp::Waiting);
        QCOMPARE(s.client().seatName(5), QStringLiteral("Cy"));
        QCOMPARE(s.client().hasOwnBorder(5), own);
        QCOMPARE(s.client().mySeat(), own ? 5 : 0);
        QCOMPARE(s.client().lamp(4), Lamp::Empty);
    }

    void boosterStatusTurnsLampGreen()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("SEAT01~BSTA1~"));
        QCOMPARE(s.client().lamp(1), Lamp::Picked);
    }

    void roundsFlipTheArrows()
    {
        ClientSession s;
        s.greetAs(1);
        QVERIFY(s.client().counterClockwiseShown());
        QVERIFY(!s.client().clockwiseShown());
        const QList<bool> clockwise{true, false, true};
        for (int pack = 1; pack <= 3; ++pack) {
            s.deliver(QStringLiteral("ROUN%1~").arg(pack));
            QCOMPARE(s.client().roundText(), QString::number(pack));
            QCOMPARE(s.client().clockwiseShown(), clockwise.at(pack - 1));
            QCOMPARE(s.client().counterClockwiseShown(), !clockwise.at(pack - 1));
        }
        s.deliver(QStringLiteral("ROUN2:3~"));
        QCOMPARE(s.client().roundText(), QStringLiteral("2:3"));
    }

    void draftDescription_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("countdown");
        QTest::newRow("booster") << "B" << int(DraftClient::Layout::Booster) << "B" << 0 << true;
        QTest::newRow("timed rochester") << "R125" << int(DraftClient::Layout::Rochester) << "R" << 25 << true;
        QTest::newRow("untimed rochester") << "R025" << int(DraftClient::Layout::Rochester) << "R" << 0 << false;
    }
    void draftDescription()
    {
        QFETCH(QString, payload);
        QFETCH(int, layout);
        QFETCH(QString, type);
        QFETCH(int, seconds);
        QFETCH(bool, countdown);
        ClientSession s;
        s.greetAs(1);
        QSignalSpy layouts(&s.client(), &DraftClient::layoutChanged);
        s.deliver(QStringLiteral("INFO") + payload + QStringLiteral("~"));
        QCOMPARE(layouts.count(), 1);
        QVERIFY(s.client().wide());
        QCOMPARE(int(s.client().layout()), layout);
        QCOMPARE(s.client().draftType(), type);
        QCOMPARE(s.client().pickSeconds(), seconds);
        QCOMPARE(s.client().countdownShown(), countdown);
        for (int seat = 0; seat < 8; ++seat)
            QCOMPARE(s.client().rochesterNameEnabled(seat), type == QLatin1String("B"));
    }

    void unknownDraftTypeOnlyWidens()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("INFOX~"));
        QVERIFY(s.client().wide());
        QCOMPARE(s.client().layout(), DraftClient::Layout::Status);
        QCOMPARE(s.client().draftType(), QString());
    }

    void readyRochesterSeatsAreEnabled()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("INFOR120~RSTA6~"));
        QVERIFY(s.client().rochesterNameEnabled(6));
        QVERIFY(!s.client().rochesterNameEnabled(5));
    }

    void packSetsGoToTheDeckBuilder()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy packs(&s.session->deckBuilder(), &DeckBuilder::packChanged);
        s.deliver(QStringLiteral("PAKSIce Age|Alliances|Ice Age||||~"));
        QCOMPARE(packs.count(), 6);
        const QStringList expected{"Ice Age", "Alliances", "Ice Age", "", "", ""};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(packs.at(i).at(0).toInt(), i);
            QCOMPARE(packs.at(i).at(1).toString(), expected.at(i));
        }
        QCOMPARE(s.client().packSets(), expected);
        QCOMPARE(s.session->deckBuilder().packSets(), expected);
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
        s.client().pickedGroups = [picked] { return picked; };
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
        s.client().miscTick();
        QCOMPARE(s.connection->take(), QStringLiteral("PING~"));
    }

    void serverCloseCommand()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("CLOS~"));
        QCOMPARE(s.connection->closes, 1);
        QVERIFY(s.client().isClosed());
        QCOMPARE(s.client().statusText(), QStringLiteral("Connection closed"));
        QCOMPARE(s.client().light(), Light::Red);
        QVERIFY(!s.client().tmrMisc().isActive());
        QVERIFY(!s.session->chatLog().inputEnabled());
        QCOMPARE(s.session->chatLog().submit(QStringLiteral("hello")), ChatLog::Outcome::Ignored);
        QCOMPARE(s.connection->written(), QString());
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

    void serverDisconnect()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy closed(&s.client(), &DraftClient::serverClosed);
        s.connection->closeFromPeer();
        QCOMPARE(closed.count(), 1);
        QVERIFY(s.client().isClosed());
        QCOMPARE(s.client().statusText(), QStringLiteral("Server disconnect."));
        QCOMPARE(s.client().light(), Light::Red);
    }

    void endlessMessageCountsAsDisconnect()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy closed(&s.client(), &DraftClient::serverClosed);
        s.deliver(QStringLiteral("STATfine~MESG") + QString(70 * 1024, QLatin1Char('x')));
        QCOMPARE(s.client().statusText(), QStringLiteral("Server disconnect."));
        QCOMPARE(closed.count(), 1);
        QVERIFY(s.client().isClosed());
        QCOMPARE(s.client().pendingMessage(), QString());
    }

    void socketErrorIsReported()
    {
        ClientSession s;
        s.client().startConnection(QStringLiteral("Ann"), QStringLiteral("10.0.0.5"), 5252);
        QSignalSpy errors(&s.client(), &DraftClient::connectionError);
        s.connection->fail();
        QCOMPARE(errors.count(), 1);
        QVERIFY(s.client().isClosed());
    }

    void leavingSendsDropThenCloses()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy finished(&s.client(), &DraftClient::quitFinished);
        s.client().quit();
        QCOMPARE(s.connection->take(), QStringLiteral("DROP~"));
        QVERIFY(s.client().tmrClose().isActive());
        QCOMPARE(s.client().tmrClose().interval(), 500);
        QVERIFY(!s.client().isClosed());
        s.client().closeTick();
        QVERIFY(s.client().isClosed());
        QCOMPARE(finished.count(), 1);
        QVERIFY(!s.client().tmrClose().isActive());
    }

    void closeAllClosesTheClient()
    {
        ClientSession s;
        s.greetAs(1);
        s.session->closeAll();
        QVERIFY(s.client().isClosed());
    }
};

QTEST_GUILESS_MAIN(TestDraftClient)
#include "tst_draftclient.moc"
