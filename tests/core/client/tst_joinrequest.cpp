/*
 * Runs JoinRequest::check over a table of names, addresses and ports, and compares either the
 * refusal it returns or the accepted request. Rows with several faults at once pin the order of
 * the checks: name first, then address, then port. The data method and the test method share
 * columns by name, so a column added to one must be fetched in the other.
 */
#include "core/client/JoinRequest.h"
#include "core/protocol/Limits.h"

#include <QTest>

// The checks behind Connect: which box a player's input earns, in which order, and the port
// that a usable request connects to.
class TestJoinRequest : public QObject {
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("refusal");  // empty: the request goes ahead
        // A refused row carries 0 here, which is not compared, because check() returns before it
        // looks at the port.
        QTest::addColumn<int>("connectsTo");
        QTest::newRow("everything") << "Ann" << "10.0.0.1" << "5252" << "" << 5252;
        QTest::newRow("blanks around the port") << "Ann" << "10.0.0.1" << " 6001 " << "" << 6001;
        QTest::newRow("leading zeros") << "Ann" << "10.0.0.1" << "00080" << "" << 80;
        QTest::newRow("lowest port") << "Ann" << "10.0.0.1" << "1" << "" << 1;
        QTest::newRow("highest port") << "Ann" << "10.0.0.1" << "65535" << "" << 65535;
        // Name, address and port are all bad, and only the name is reported.
        QTest::newRow("name before all") << "" << "" << "x" << "Name required" << 0;
        QTest::newRow("a blank is no name") << " " << "10.0.0.1" << "5252" << "Name required" << 0;
        QTest::newRow("blanks are no name") << "     " << "" << "x" << "Name required" << 0;
        // Blanks inside the field count as part of the name: check() later expects join.name to
        // equal " Ann " untrimmed, unlike the port, whose blanks are dropped.
        QTest::newRow("blanks around a name travel") << " Ann " << "10.0.0.1" << "5252" << "" << 5252;
        QTest::newRow("tilde before the address") << "A~n" << "" << "x" << "Character ~ reserved" << 0;
        // What the server would refuse is said before anything is sent.
        const QString reserved = QStringLiteral("Name refused: \"|\" and \"~\" are reserved");
        QTest::newRow("bar before the address") << "A|n" << "" << "x" << reserved << 0;
        QTest::newRow("control character") << "A\tn" << "10.0.0.1" << "5252" << "Name refused: control character" << 0;
        // The longest name and the one below it stand on either side of the limit, so an
        // off-by-one in the comparison fails one of them.
        QTest::newRow("longest name") << QString(Limits::kNameChars, QLatin1Char('A')) << "10.0.0.1" << "5252" << "" << 5252;
        QTest::newRow("a name too long") << QString(Limits::kNameChars + 1, QLatin1Char('A')) << "10.0.0.1" << "5252"
                                         << QStringLiteral("Name refused: longer than %1 characters").arg(Limits::kNameChars) << 0;
        QTest::newRow("address before the port") << "Ann" << "" << "x" << "Server IP address required" << 0;
        QTest::newRow("letters") << "Ann" << "10.0.0.1" << "abc" << "Bad port" << 0;
        QTest::newRow("empty port") << "Ann" << "10.0.0.1" << "" << "Bad port" << 0;
        QTest::newRow("zero") << "Ann" << "10.0.0.1" << "0" << "Bad port" << 0;
        QTest::newRow("negative") << "Ann" << "10.0.0.1" << "-5" << "Bad port" << 0;
        // A sign is refused even when the digits after it would make a usable port.
        QTest::newRow("plus sign") << "Ann" << "10.0.0.1" << "+5252" << "Bad port" << 0;
        QTest::newRow("exponent") << "Ann" << "10.0.0.1" << "1e4" << "Bad port" << 0;
        QTest::newRow("fraction") << "Ann" << "10.0.0.1" << "5252.5" << "Bad port" << 0;
        // One above the largest 16-bit value; narrowed without a range check it would wrap to 0.
        QTest::newRow("beyond a port") << "Ann" << "10.0.0.1" << "65536" << "Bad port" << 0;
        QTest::newRow("beyond 32 bits") << "Ann" << "10.0.0.1" << "99999999999" << "Bad port" << 0;
    }
    void check()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, refusal);
        QFETCH(int, connectsTo);
        const auto checked = JoinRequest::check(name, address, port);
        if (const auto* refused = std::get_if<JoinRequest::Refusal>(&checked)) {
            QCOMPARE(refused->text, refusal);
            QCOMPARE(refused->title, QStringLiteral("Error"));
            return;
        }
        // Without this a row that expects a refusal could pass by being accepted.
        QVERIFY(refusal.isEmpty());
        const JoinRequest& join = std::get<JoinRequest>(checked);
        QCOMPARE(join.name, name);
        QCOMPARE(join.address, address);
        QCOMPARE(int(join.port), connectsTo);
    }
};

QTEST_GUILESS_MAIN(TestJoinRequest)
#include "tst_joinrequest.moc"
