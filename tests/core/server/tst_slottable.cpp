/*
 * Puts a SlotTable on top of a fake listener, so that connections, split reads and dead sockets
 * happen on the test's command and without a network. Each test gives the listener to the table
 * but keeps a raw pointer, brings players in with knock() after listen(), and counts with signal
 * spies what the table reports.
 */
#include "FakeListener.h"

#include "core/server/SlotTable.h"

#include <QSignalSpy>
#include <QTest>

// The table on its own: what the lobby hears from it, and when.
class TestSlotTable : public QObject {
    Q_OBJECT
private slots:
    void messagesArriveInOrderPerSlot();
    void aDepartureIsReportedOnce();
    void theOverflowIsNoPlayer();
    void listeningIsReported();
};

void TestSlotTable::messagesArriveInOrderPerSlot()
{
    // The unique_ptr built on the next line makes the table the owner: the raw pointer is good
    // only while the table lives and must not be deleted here.
    auto* listener = new FakeListener;
    SlotTable table{std::unique_ptr<Listener>(listener)};
    table.listen(5252);
    QSignalSpy messages(&table, &SlotTable::messageReceived);
    FakeConnection* ann = listener->knock(QStringLiteral("10.0.0.1"));
    FakeConnection* bob = listener->knock(QStringLiteral("10.0.0.2"));
    // The greeting carries the slot number: ann is 1 and bob is 2, which the expected signals
    // below rely on.
    QCOMPARE(ann->take(), QStringLiteral("HELO1~"));
    QCOMPARE(bob->take(), QStringLiteral("HELO2~"));

    // A message ends at '~', and a read may stop anywhere. This one holds "MESGa", an empty
    // message that is not reported, and the start "MES", which waits in slot 1 until "Gb~"
    // completes it. Bob's PING in between must not mix with it, so three signals come, not four.
    ann->deliver(QByteArray("MESGa~~MES"));
    bob->deliver(QByteArray("PING~"));
    ann->deliver(QByteArray("Gb~"));
    QCOMPARE(messages.count(), 3);
    QCOMPARE(messages.at(0), (QVariantList{1, QStringLiteral("MESGa")}));
    QCOMPARE(messages.at(1), (QVariantList{2, QStringLiteral("PING")}));
    QCOMPARE(messages.at(2), (QVariantList{1, QStringLiteral("MESGb")}));
    QCOMPARE(table.peerAddress(2), QStringLiteral("10.0.0.2"));
}

void TestSlotTable::aDepartureIsReportedOnce()
{
    auto* listener = new FakeListener;
    SlotTable table{std::unique_ptr<Listener>(listener)};
    table.listen(5252);
    QSignalSpy freed(&table, &SlotTable::slotFreed);
    FakeConnection* ann = listener->knock(QStringLiteral("10.0.0.1"));
    // Taken before the drop, so that still() can be asked afterwards about this very occupant and
    // not just about slot 1.
    const unsigned generation = table.generation(1);

    table.DropPlayer(1);
    ann->closeFromPeer();  // the closed socket's own event comes too late to count
    table.DropPlayer(1);
    QCOMPARE(freed.count(), 1);
    QCOMPARE(freed.at(0).at(0).toInt(), 1);
    QVERIFY(!table.still(1, generation));
    QCOMPARE(table.slotState(1), Connection::State::Closed);

    // A socket that went bad is found by the next send to it.
    FakeConnection* bob = listener->knock(QStringLiteral("10.0.0.2"));
    // The freed number is given out again, so bob is greeted as 1.
    QCOMPARE(bob->take(), QStringLiteral("HELO1~"));
    bob->setState(Connection::State::Other);
    table.Broadcast(QStringLiteral("~"));
    QCOMPARE(freed.count(), 2);
    QCOMPARE(bob->written(), QString());
}

void TestSlotTable::theOverflowIsNoPlayer()
{
    auto* listener = new FakeListener;
    SlotTable table{std::unique_ptr<Listener>(listener)};
    table.listen(5252);
    for (int i = 1; i <= 8; ++i)
        listener->knock(QStringLiteral("10.0.0.%1").arg(i));
    QSignalSpy freed(&table, &SlotTable::slotFreed);
    FakeConnection* ninth = listener->knock(QStringLiteral("10.0.0.9"));
    // The ninth is told why and closed once. It held no player's slot, so slotFreed stays silent.
    QCOMPARE(ninth->written(), QStringLiteral("STATServer is full~"));
    QCOMPARE(ninth->closes, 1);
    QCOMPARE(freed.count(), 0);
}

void TestSlotTable::listeningIsReported()
{
    auto* listener = new FakeListener;
    SlotTable table{std::unique_ptr<Listener>(listener)};
    QSignalSpy listening(&table, &SlotTable::listeningChanged);
    // The refused port gives false and no signal, and the second closeListener() finds nothing to
    // close: two signals in all, true and then false.
    listener->refusePort = 5252;
    QVERIFY(!table.listen(5252));
    QVERIFY(table.listen(5253));
    QCOMPARE(table.port(), quint16(5253));
    table.closeListener();
    table.closeListener();
    QCOMPARE(table.port(), quint16(0));
    QCOMPARE(listening.count(), 2);
    QCOMPARE(listening.at(0).at(0).toBool(), true);
    QCOMPARE(listening.at(1).at(0).toBool(), false);
}

QTEST_GUILESS_MAIN(TestSlotTable)
#include "tst_slottable.moc"
