/*
 * Feeds server messages to a client session as text and checks what the table model, chat log,
 * draft info and deck builder hold afterwards. Each test greets the session first, which fixes the
 * player's own slot, and then delivers messages made of a four-letter keyword, its data and a
 * closing tilde. Where signals matter, the spy is attached after the greeting, so it counts just
 * what the message under test causes.
 */
#include "ClientSession.h"

#include "core/chat/ChatLog.h"
#include "core/deck/DeckBuilder.h"
#include "core/table/DraftInfo.h"

#include <QSignalSpy>
#include <QTest>

using Lamp = TableModel::Lamp;

namespace {
// An absent type becomes an empty string, so a test can compare it with a QString column without
// dereferencing an empty optional.
QString letterOf(std::optional<DraftType> type) { return type ? QString(typeLetter(*type)) : QString(); }
} // namespace

// Who sits where, as the server's messages tell the client.
class TestTableModel : public QObject {
    Q_OBJECT

private slots:
    void namesAndDrops()
    {
        ClientSession s;
        s.greetAs(2);
        s.deliver(QStringLiteral("NAME0Bob~NAME1Ann~NAME3Cy~"));
        QCOMPARE(s.table().playerCount(), 3);
        QCOMPARE(s.session->chatLog().names().at(1), QStringLiteral("Ann"));
        QCOMPARE(s.session->draftInfo().row(DraftInfo::Names, 3), QStringLiteral("Cy"));

        // A NAME with a slot but no text clears that slot, and the count falls from 3 to 2.
        s.deliver(QStringLiteral("NAME3~"));
        QCOMPARE(s.table().playerNames().at(3), QString());
        QCOMPARE(s.session->chatLog().names().at(3), QString());
        QCOMPARE(s.table().playerCount(), 2);

        // DROP leaves an empty name in the table but a single space in the chat log and the draft
        // info, unlike the empty NAME above, which leaves the chat log's entry empty. The address
        // is set first so that the drop has something to blank.
        s.deliver(QStringLiteral("ADDR010.0.0.7~DROP0~"));
        QCOMPARE(s.table().playerNames().at(0), QString());
        QCOMPARE(s.session->chatLog().names().at(0), QStringLiteral(" "));
        QCOMPARE(s.session->draftInfo().row(DraftInfo::Names, 0), QStringLiteral(" "));
        QCOMPARE(s.session->draftInfo().row(DraftInfo::Addresses, 0), QStringLiteral(" "));
        QCOMPARE(s.table().playerCount(), 1);

        // A slot that never had a name leaves the count alone.
        s.deliver(QStringLiteral("DROP5~"));
        QCOMPARE(s.table().playerCount(), 1);
    }

    void seating_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("own");
        // The greeting counts from one and the messages count slots from zero: after greetAs(3),
        // slot 2 in SEAT25 is the player's own, and after greetAs(1) it is not.
        QTest::newRow("own slot") << 3 << true;
        QTest::newRow("another slot") << 1 << false;
    }

    void seating()
    {
        QFETCH(int, slot);
        QFETCH(bool, own);
        ClientSession s;
        s.greetAs(slot);
        // SEAT25 reads as slot 2, seat 5. Another player's seating must leave mySeat at 0.
        s.deliver(QStringLiteral("NAME2Cy~SEAT25~"));
        QCOMPARE(s.table().lamp(5), Lamp::Waiting);
        QCOMPARE(s.table().seatName(5), QStringLiteral("Cy"));
        QCOMPARE(s.table().hasOwnBorder(5), own);
        QCOMPARE(s.table().mySeat(), own ? 5 : 0);
        QCOMPARE(s.table().lamp(4), Lamp::Empty);
    }

    void boosterStatusTurnsLampGreen()
    {
        ClientSession s;
        s.greetAs(1);
        // The digit in BSTA1 is a seat, not a slot: slot 0 sits on seat 1, and no slot 1 is seated
        // here.
        s.deliver(QStringLiteral("SEAT01~BSTA1~"));
        QCOMPARE(s.table().lamp(1), Lamp::Picked);
    }

    void roundsFlipTheArrows()
    {
        ClientSession s;
        s.greetAs(1);
        QVERIFY(s.table().counterClockwiseShown());
        QVERIFY(!s.table().clockwiseShown());
        // The counter-clockwise arrow shows before the first round, so pack 1 already has to flip
        // both arrows.
        const QList<bool> clockwise{true, false, true};
        for (int pack = 1; pack <= 3; ++pack) {
            s.deliver(QStringLiteral("ROUN%1~").arg(pack));
            QCOMPARE(s.table().roundText(), QString::number(pack));
            QCOMPARE(s.table().clockwiseShown(), clockwise.at(pack - 1));
            QCOMPARE(s.table().counterClockwiseShown(), !clockwise.at(pack - 1));
        }
        // The text after ROUN is shown whole, even when it is more than a pack number.
        s.deliver(QStringLiteral("ROUN2:3~"));
        QCOMPARE(s.table().roundText(), QStringLiteral("2:3"));
    }

    void draftDescription_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("countdown");
        QTest::newRow("booster") << "B" << int(TableModel::Layout::Booster) << "B" << 0 << true;
        // The digit after R switches the timer and the rest are seconds, so R025 gives 0 seconds
        // and no countdown despite its 25.
        QTest::newRow("timed rochester") << "R125" << int(TableModel::Layout::Rochester) << "R" << 25 << true;
        QTest::newRow("untimed rochester") << "R025" << int(TableModel::Layout::Rochester) << "R" << 0 << false;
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
        QSignalSpy layouts(&s.table(), &TableModel::layoutChanged);
        s.deliver(QStringLiteral("INFO") + payload + QStringLiteral("~"));
        QCOMPARE(layouts.count(), 1);
        QVERIFY(s.table().wide());
        QCOMPARE(int(s.table().layout()), layout);
        QCOMPARE(letterOf(s.client().draftType()), type);
        QCOMPARE(s.table().pickSeconds(), seconds);
        QCOMPARE(s.table().countdownShown(), countdown);
        // A booster draft enables all eight names at once; in a Rochester draft they wait for
        // RSTA.
        for (int seat = 0; seat < 8; ++seat)
            QCOMPARE(s.table().rochesterNameEnabled(seat), type == QLatin1String("B"));
    }

    void unknownDraftTypeOnlyWidens()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("INFOX~"));
        QVERIFY(s.table().wide());
        QCOMPARE(s.table().layout(), TableModel::Layout::Status);
        QCOMPARE(s.client().draftType(), std::nullopt);
    }

    void readyRochesterSeatsAreEnabled()
    {
        ClientSession s;
        s.greetAs(1);
        s.deliver(QStringLiteral("INFOR120~RSTA6~"));
        QVERIFY(s.table().rochesterNameEnabled(6));
        QVERIFY(!s.table().rochesterNameEnabled(5));
    }

    void packSetsGoToTheDeckBuilder()
    {
        ClientSession s;
        s.greetAs(1);
        QSignalSpy packs(&s.session->deckBuilder(), &DeckBuilder::packChanged);
        s.deliver(QStringLiteral("PAKSIce Age|Alliances|Ice Age||||~"));
        // Each of the six fields ends in a bar, and the three empty ones are announced too, in
        // index order.
        QCOMPARE(packs.count(), 6);
        const QStringList expected{"Ice Age", "Alliances", "Ice Age", "", "", ""};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(packs.at(i).at(0).toInt(), i);
            QCOMPARE(packs.at(i).at(1).toString(), expected.at(i));
        }
        QCOMPARE(s.table().packSets(), expected);
        QCOMPARE(s.session->deckBuilder().packSets(), expected);
    }
};

QTEST_GUILESS_MAIN(TestTableModel)
#include "tst_tablemodel.moc"
