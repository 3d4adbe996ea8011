#include "TestSettings.h"
#include "core/shell/Placement.h"
#include "core/shell/Settings.h"

#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstRunDefaults_data();
    void firstRunDefaults();
    void writeReadAndSectionOrder();
    void survivesReopen();
    void severalKeysReachTheFileAtOnce();
    void placementParse_data();
    void placementParse();
};

void TestSettings::firstRunDefaults_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QList<std::tuple<const char*, const char*, const char*>> rows = {
        {"Forms", "Server", "0 0"},      {"Forms", "Client", "0 0"},   {"Forms", "Message", "0 0"},
        {"Forms", "MessageSize", "5895 2385"}, {"Forms", "Security", "0 0"}, {"Server", "Port", "5252"},
        {"Server", "RunClient", "1"},    {"Server", "DraftType", "B"}, {"Server", "Timed", "1"},
        {"Server", "Time", "25"},        {"Server", "FixSeats", "0"},  {"Server", "Silence", "0"},
        {"Server", "Reality", "0"},      {"Server", "PackCount", "3"}, {"Server", "Pack1", ""},
        {"Server", "Pack6", ""},         {"Client", "Name", ""},       {"Client", "Port", "5252"},
        {"Client", "ShowInfo", "1"},
    };
    for (const auto& [s, k, v] : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(s, k))) << QString(s) << QString(k) << QString(v);
}

void TestSettings::firstRunDefaults()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestSettingsFile file;
    Settings settings(file.path());
    QCOMPARE(settings.read(section, key), value);
}

void TestSettings::writeReadAndSectionOrder()
{
    TestSettingsFile file;
    Settings settings(file.path());
    QCOMPARE(settings.read("Client", "SavePath"), QDir::currentPath());
    QCOMPARE(settings.read("Client", "Name", "fallback"), QStringLiteral("fallback"));
    settings.write("Client", "Name", "Ann, the Bold");
    QCOMPARE(settings.read("Client", "Name"), QStringLiteral("Ann, the Bold"));

    QVERIFY(settings.readAll("Sets").isEmpty());
    settings.write("Sets", "002", "Alliances");
    settings.write("Sets", "001", "Ice Age");
    const auto entries = settings.readAll("Sets");
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).second, QStringLiteral("Ice Age"));
    QCOMPARE(entries.at(1).second, QStringLiteral("Alliances"));
}

void TestSettings::survivesReopen()
{
    TestSettingsFile file;
    {
        Settings settings(file.path());
        settings.write("Server", "Port", "6000");
    }
    Settings again(file.path());
    QCOMPARE(again.read("Server", "Port"), QStringLiteral("6000"));
}

// The draft's start stores its options in one go; they are on disk before anything else runs.
void TestSettings::severalKeysReachTheFileAtOnce()
{
    TestSettingsFile file;
    Settings settings(file.path());
    settings.write("Server", "Port", "6000");
    settings.write("Server", {{"DraftType", "R"}, {"PackCount", "4"}, {"Pack1", "Ice Age"}});

    QFile ini(file.path());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    for (const char* line : {"DraftType=R", "PackCount=4", "Pack1=Ice Age", "Port=6000"})
        QVERIFY2(text.contains(line), line);
    QCOMPARE(Settings(file.path()).read("Server", "PackCount"), QStringLiteral("4"));
}

void TestSettings::placementParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::newRow("both") << "100 200" << QVariant(100.0) << QVariant(200.0);
    QTest::newRow("no space") << "100" << QVariant() << QVariant();
    QTest::newRow("first not a number") << "x 200" << QVariant() << QVariant();
    QTest::newRow("second not a number") << "100 y" << QVariant(100.0) << QVariant();
    QTest::newRow("fractional parts") << "100.5 200.25" << QVariant(100.5) << QVariant(200.25);
    QTest::newRow("empty") << "" << QVariant() << QVariant();
    QTest::newRow("trailing text") << "100 200 300" << QVariant(100.0) << QVariant();
    // Read as numbers by the locale, but no place a window can be put.
    QTest::newRow("infinite") << "inf 200" << QVariant() << QVariant();
    QTest::newRow("not a number") << "100 nan" << QVariant(100.0) << QVariant();
    QTest::newRow("beyond any screen") << "100 1e300" << QVariant(100.0) << QVariant();
    QTest::newRow("negative") << "-150 -30" << QVariant(-150.0) << QVariant(-30.0);
}

void TestSettings::placementParse()
{
    QFETCH(QString, text);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    const Placement p = Placement::parse(text);
    QCOMPARE(p.first.has_value(), first.isValid());
    if (p.first)
        QCOMPARE(*p.first, first.toDouble());
    QCOMPARE(p.second.has_value(), second.isValid());
    if (p.second)
        QCOMPARE(*p.second, second.toDouble());
    QCOMPARE(Placement::format(1500, 3000), QStringLiteral("1500 3000"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
