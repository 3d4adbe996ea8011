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
    void messageSplit();
    void builders_data();
    void builders();
    void parsers();
};

void TestFramer::framing_data()
{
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
    QVERIFY(!framer.feed(QByteArray(Framer::kMaxPending, 'x')).overflow);
    const Framer::Result r = framer.feed("y");
    QVERIFY(r.overflow);
    QVERIFY(framer.pending().size() <= Framer::kMaxPending);

    // Messages completed before the overflow in the same read are still delivered.
    Framer second;
    const Framer::Result mixed = second.feed("PING~" + QByteArray(Framer::kMaxPending + 1, 'z'));
    QCOMPARE(mixed.messages, QStringList{"PING"});
    QVERIFY(mixed.overflow);
}

void TestFramer::latin1PassesUnchanged()
{
    Framer framer;
    const QStringList got = framer.feed("MESG\xe9\xff~").messages;
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().toLatin1(), QByteArray("MESG\xe9\xff"));
}

void TestFramer::messageSplit()
{
    const Message m = Message::split(QStringLiteral("NAME3Ann"));
    QCOMPARE(m.letters, QStringLiteral("NAME"));
    QCOMPARE(m.command, Command::Name);
    QCOMPARE(m.payload, QStringLiteral("3Ann"));
}

void TestFramer::builders_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("helo") << Wire::helo(3) << "HELO3~";
    QTest::newRow("vers") << Wire::vers() << "VERS1.4~";
    QTest::newRow("paks for three packs")
        << Wire::paksPieces({"Ice Age", "Alliances", "Alliances"}).join(QString())
        << "PAKSIce Age|Alliances|Alliances||||~";
    QTest::newRow("paks in eight pieces") << QString::number(Wire::paksPieces({"A"}).size()) << "8";
    QTest::newRow("info rochester") << Wire::infoRochester(true, "5") << "INFOR15~";
    QTest::newRow("roun rochester") << Wire::rounRochester(2, 3) << "ROUN2:3~";
    QTest::newRow("turn carries seat plus one") << Wire::turn(0) << "TURN1~";
    QTest::newRow("automatic rpck") << Wire::rpckPieces(2, 4, true).join(QString()) << "RPCK24!~";
    QTest::newRow("negative code") << Wire::codeOf(3, -12345) << "CODE3-12345~";
    QTest::newRow("empty bpck") << Wire::bpck(QString()) << "BPCK~";
    QTest::newRow("poke") << Wire::poke() << "~";
}

void TestFramer::builders()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestFramer::parsers()
{
    QCOMPARE(Wire::digit("7", 0, 7), std::optional<int>(7));
    QVERIFY(!Wire::digit("8", 0, 7));
    QVERIFY(!Wire::digit("x", 0, 7));
    QVERIFY(!Wire::digit("", 0, 7));
    QVERIFY(!Wire::digit("12", 0, 9));

    QCOMPARE(Wire::parsePaks("A|B|C||||")->size(), 6);
    QVERIFY(!Wire::parsePaks("A|B|C|"));
    QVERIFY(!Wire::parsePaks("A|B|C|||||"));

    QVERIFY(!Wire::parseInfo("B")->rochester);
    const auto r = Wire::parseInfo("R025");
    QVERIFY(r && r->rochester && !r->timed && r->seconds == 25);
    QVERIFY(!Wire::parseInfo("R2x"));
    QVERIFY(!Wire::parseInfo("R1"));

    const auto pick = Wire::parseRpck("312!");
    QVERIFY(pick && pick->seat == 3 && pick->index == 12 && pick->automatic);
    QVERIFY(!Wire::parseRpck("9!"));

    const auto code = Wire::parseCode("3-2147483648");
    QVERIFY(code && code->slotIndex == 3 && code->code == INT32_MIN);
    QVERIFY(!Wire::parseCode("32147483648"));
    QVERIFY(!Wire::parseCode("3-"));

    QCOMPARE(Wire::packEntries("UIsland|RBolt|"), (QStringList{"UIsland", "RBolt"}));
    QVERIFY(Wire::packEntries(QString()).isEmpty());
    QCOMPARE(Wire::packText({"UIsland", "RBolt"}), QStringLiteral("UIsland|RBolt|"));
}

QTEST_GUILESS_MAIN(TestFramer)
#include "tst_framer.moc"
