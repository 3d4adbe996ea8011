/*
 * Checks the rules that a typed host name, port and Run Client choice must pass, and how those
 * fields are kept in the settings file. Rows built in one function feed a single comparison, where
 * a row holds either the port to listen on or the kind, title and text of the refusal. The
 * remaining tests stand alone: one looks at the wording for a port that could not be taken, the
 * other stores fields and reads them back both through HostRequest and as raw keys.
 */
#include "TestSettings.h"

#include "core/server/HostRequest.h"
#include "core/shell/Settings.h"

#include <QSettings>
#include <QTest>

using Kind = HostRequest::Refusal::Kind;

class TestHostRequest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with check() by the _data suffix and runs check() once for each row, so
    // the two names must change together.
    void check_data();
    void check();
    void refusedListenIsABadPort();
    void storedAndStore();
};

void TestHostRequest::check_data()
{
    QTest::addColumn<bool>("runClient");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("accepted");  // the port, or 0 when refused
    // Accepted rows carry 0 and empty texts from here on, which check() never compares.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const int notice = int(Kind::Notice);
    const int error = int(Kind::Error);
    const QString tooLow = QStringLiteral("Use a port greater than 1000");
    QTest::newRow("blank name with Run Client") << true << "" << "5252" << 0 << notice << "Quillmoor 1.4"
                                                << "Name is blank.";
    // Both fields are bad here; the name's refusal is the one shown, as a Notice and not an Error.
    QTest::newRow("the name is checked before the port") << true << "" << "abc" << 0 << notice << "Quillmoor 1.4"
                                                         << "Name is blank.";
    QTest::newRow("a name of spaces is blank") << true << "   " << "5252" << 0 << notice << "Quillmoor 1.4"
                                               << "Name is blank.";
    QTest::newRow("a name with spaces around is one") << true << " Ann " << "5252" << 5252 << 0 << "" << "";
    QTest::newRow("blank name without Run Client") << false << "" << "5252" << 5252 << 0 << "" << "";
    // The two reserved characters have separate refusals, with different wording.
    QTest::newRow("name with ~") << true << "A~B" << "5252" << 0 << error << "Error" << "Character ~ reserved";
    QTest::newRow("name with |") << true << "A|B" << "5252" << 0 << error << "Error"
                                 << "Name refused: \"|\" and \"~\" are reserved";
    QTest::newRow("| without Run Client is not looked at") << false << "A|B" << "5252" << 5252 << 0 << "" << "";
    QTest::newRow("~ without Run Client is not looked at") << false << "A~B" << "5252" << 5252 << 0 << "" << "";
    QTest::newRow("abc") << true << "Host" << "abc" << 0 << error << "Error" << "Bad port";
    QTest::newRow("empty") << true << "Host" << "" << 0 << error << "Error" << "Bad port";
    // Qt's own text-to-double conversion takes "inf" as a number, so a port read that way needs a
    // check for it.
    QTest::newRow("inf") << true << "Host" << "inf" << 0 << error << "Error" << "Bad port";
    QTest::newRow("999") << true << "Host" << "999" << 0 << error << "Error" << tooLow;
    QTest::newRow("1000") << true << "Host" << "1000" << 0 << error << "Error" << tooLow;
    // A negative number is still a number: it is refused as too low, not as a bad port.
    QTest::newRow("-5") << true << "Host" << "-5" << 0 << error << "Error" << tooLow;
    QTest::newRow("1001") << true << "Host" << "1001" << 1001 << 0 << "" << "";
    QTest::newRow(" 1001 ") << true << "Host" << " 1001 " << 1001 << 0 << "" << "";
    QTest::newRow("1e4") << true << "Host" << "1e4" << 10000 << 0 << "" << "";
    // Rounding to nearest gives 1002, where cutting the fraction off would give 1001.
    QTest::newRow("1001.6 rounds") << true << "Host" << "1001.6" << 1002 << 0 << "" << "";
    // Rounded to 1000, which the rule refuses: the port listened on is what must be above 1000.
    QTest::newRow("1000.4") << true << "Host" << "1000.4" << 0 << error << "Error" << tooLow;
    // The other side of the same rule: 1000.6 becomes 1001 first and only then meets the limit, so
    // it passes.
    QTest::newRow("1000.6") << true << "Host" << "1000.6" << 1001 << 0 << "" << "";
    QTest::newRow("65535") << true << "Host" << "65535" << 65535 << 0 << "" << "";
    // One past the largest 16-bit port. It must be refused before it is narrowed, since 65536
    // would wrap to 0.
    QTest::newRow("65536") << true << "Host" << "65536" << 0 << error << "Error" << "Bad port";
}

void TestHostRequest::check()
{
    QFETCH(bool, runClient);
    QFETCH(QString, name);
    QFETCH(QString, port);
    QFETCH(int, accepted);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const HostRequest::Outcome outcome = HostRequest::check(runClient, name, port);
    // Zero can stand for a refusal because an accepted port is above 1000.
    if (accepted) {
        // QVERIFY returns from the test on failure, so the dereference below is reached only when
        // there is a port.
        QVERIFY(outcome.port);
        QCOMPARE(int(*outcome.port), accepted);
        return;
    }
    QVERIFY(!outcome.port);
    QCOMPARE(int(outcome.refusal.kind), kind);
    QCOMPARE(outcome.refusal.title, title);
    QCOMPARE(outcome.refusal.text, text);
}

void TestHostRequest::refusedListenIsABadPort()
{
    const HostRequest::Refusal r = HostRequest::listenRefused(7391);
    QCOMPARE(r.kind, Kind::Error);
    QCOMPARE(r.title, QStringLiteral("Error"));
    QCOMPARE(r.text, QStringLiteral("Bad port\nport 7391 cannot be taken (another program may be using it)"));
}

void TestHostRequest::storedAndStore()
{
    TestSettingsFile file;
    Settings settings(file.path());
    // Nothing has been stored by this test yet, so these are the defaults.
    const HostRequest::Typed first = HostRequest::stored(settings);
    QCOMPARE(first.portText, QStringLiteral("5252"));
    QVERIFY(first.runClient);
    QCOMPARE(first.name, QString());

    // Without the local client the name is not written.
    HostRequest::store(settings, {QStringLiteral(" 6000"), false, QStringLiteral("Hosty")});
    // Reads the keys past Settings, to show the stored form: the port as typed, leading space
    // included, and the flag as "0".
    QSettings raw(file.path(), QSettings::IniFormat);
    QCOMPARE(raw.value("Server/Port").toString(), QStringLiteral(" 6000"));
    QCOMPARE(raw.value("Server/RunClient").toString(), QStringLiteral("0"));
    QVERIFY(!raw.contains("Client/Name"));

    // The same name as before, now with the local client on, so this time it is written and comes
    // back.
    HostRequest::store(settings, {QStringLiteral("6001"), true, QStringLiteral("Hosty")});
    const HostRequest::Typed again = HostRequest::stored(settings);
    QCOMPARE(again.portText, QStringLiteral("6001"));
    QVERIFY(again.runClient);
    QCOMPARE(again.name, QStringLiteral("Hosty"));
}

// The guiless main makes a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestHostRequest)
#include "tst_hostrequest.moc"
