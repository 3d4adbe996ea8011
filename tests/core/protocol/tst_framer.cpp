/*
 * Feeds bytes to a Framer and checks the messages that come back. The Framer cuts at "~", drops CR
 * and LF, ignores pieces under four characters, and keeps unfinished text for the next feed(), so
 * it does not matter where a read ends. The text it keeps is bounded by kMaxPending, and going
 * over that is reported next to the messages of the same read.
 */
#include "core/protocol/Framer.h"
#include "core/protocol/Message.h"
#include "core/protocol/Wire.h"

#include <QtTest>

class TestFramer : public QObject {
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void splitAtEveryPosition();
    void pendingSurvivesAndJoins();
    void overflowIsReported();
    void latin1PassesUnchanged();
};

void TestFramer::framing_data()
{
    // Each entry of arrivals is one call of feed(); messages is what all the calls return
    // together.
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("two messages in one read")
        << QList<QByteArray>{"VERS1.4~NAMEAnn~"} << QStringList{"VERS1.4", "NAMEAnn"};
    QTest::newRow("CR LF inside a command")
        << QList<QByteArray>{"PI\r\nNG~"} << QStringList{"PING"};
    QTest::newRow("lone CR and lone LF anywhere")
        << QList<QByteArray>{"\rNA\nME\rBob\n~\r\n"} << QStringList{"NAMEBob"};
    QTest::newRow("CR LF split over two reads")
        << QList<QByteArray>{"PI\r", "\nNG~"} << QStringList{"PING"};
    QTest::newRow("lone terminator") << QList<QByteArray>{"~"} << QStringList{};
    QTest::newRow("terminators in a row") << QList<QByteArray>{"~~~PONG~~"} << QStringList{"PONG"};
    // A command has four letters, so only ABCD is long enough to be a message.
    QTest::newRow("one to three characters")
        << QList<QByteArray>{"A~AB~ABC~ABCD~"} << QStringList{"ABCD"};
    QTest::newRow("ping pong keep-alive")
        << QList<QByteArray>{"PING~PONG~~"} << QStringList{"PING", "PONG"};
    QTest::newRow("last BPCK of a pack") << QList<QByteArray>{"BPCK~"} << QStringList{"BPCK"};
}

void TestFramer::framing()
{
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(QStringList, messages);
    // One Framer serves all arrivals of a row, because a message may begin in one and end in the
    // next.
    Framer framer;
    QStringList got;
    for (const QByteArray& a : arrivals) {
        const Framer::Result r = framer.feed(a);
        QVERIFY(!r.overflow);
        got += r.messages;
    }
    QCOMPARE(got, messages);
}

void TestFramer::splitAtEveryPosition()
{
    const QByteArray stream = "VERS1.4~NAMEAnn~MESG<Ann> hi there~";
    // The stream has 35 bytes, giving 36 cuts; the first and the last also feed an empty read.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        Framer framer;
        QStringList got = framer.feed(stream.left(cut)).messages;
        got += framer.feed(stream.mid(cut)).messages;
        QCOMPARE(got, (QStringList{"VERS1.4", "NAMEAnn", "MESG<Ann> hi there"}));
    }
}

void TestFramer::pendingSurvivesAndJoins()
{
    Framer framer;
    QVERIFY(framer.feed("NAMEAn").messages.isEmpty());
    QCOMPARE(framer.pending(), QStringLiteral("NAMEAn"));
    // A missing terminator joins the text to whatever follows, up to the next "~".
    QCOMPARE(framer.feed("nPING~").messages, QStringList{"NAMEAnnPING"});
    QVERIFY(framer.pending().isEmpty());
}

void TestFramer::overflowIsReported()
{
    Framer framer;
    // Exactly kMaxPending characters are still allowed; the one fed next is the first too many.
    QVERIFY(!framer.feed(QByteArray(Framer::kMaxPending, 'x')).overflow);
    const Framer::Result r = framer.feed("y");
    QVERIFY(r.overflow);
    QVERIFY(framer.pending().size() <= Framer::kMaxPending);

    // Messages completed before the overflow in the same read are still delivered.
    Framer second;
    // PING is complete and no longer counts, so the rest needs kMaxPending + 1 characters of its
    // own to overflow.
    const Framer::Result mixed = second.feed("PING~" + QByteArray(Framer::kMaxPending + 1, 'z'));
    QCOMPARE(mixed.messages, QStringList{"PING"});
    QVERIFY(mixed.overflow);
}

void TestFramer::latin1PassesUnchanged()
{
    Framer framer;
    // Each byte must become the character of the same value. Read as UTF-8, these two bytes would
    // be invalid and lost.
    const QStringList got = framer.feed("MESG\xe9\xff~").messages;
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().toLatin1(), QByteArray("MESG\xe9\xff"));
}

QTEST_GUILESS_MAIN(TestFramer)
#include "tst_framer.moc"
