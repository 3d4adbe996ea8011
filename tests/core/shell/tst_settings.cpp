/*
 * Checks that the settings store answers with defaults, keeps changes in memory until they are on
 * disk, and leaves an INI file that QSettings would have written itself; window placement texts
 * are parsed at the end. A value is often read back through a second Settings or as raw bytes,
 * because the object that wrote it would answer from memory even if nothing had reached the file.
 * The failure tests make the folder or file unwritable, or fill the disk, between two writes.
 */
#include "ScratchFolder.h"
#include "TestSettings.h"
#include "core/shell/Placement.h"
#include "core/shell/Settings.h"

#include <QSettings>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstRunDefaults_data();
    void firstRunDefaults();
    void writeReadAndSectionOrder();
    void survivesReopen();
    void severalKeysReachTheFileAtOnce();
    void keptBackUntilSaved();
    void theFileIsTheIniQSettingsWrites();
    void aFailedWriteIsReportedOnce_data();
    void aFailedWriteIsReportedOnce();
    void anUnreadableFileIsKeptAside_data();
    void anUnreadableFileIsKeptAside();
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
    // Section and key name the row, so a wrong default shows up in the report as, say,
    // Server/Port.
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
    // This default depends on where the test runs, so it cannot stand in the table of fixed rows.
    QCOMPARE(settings.read("Client", "SavePath"), QDir::currentPath());
    // The built-in default of this key is empty, yet a fallback given by the caller wins while
    // nothing is stored.
    QCOMPARE(settings.read("Client", "Name", "fallback"), QStringLiteral("fallback"));
    settings.write("Client", "Name", "Ann, the Bold");
    QCOMPARE(settings.read("Client", "Name"), QStringLiteral("Ann, the Bold"));

    QVERIFY(settings.readAll("Sets").isEmpty());
    // Written in reverse on purpose: readAll() must return the entries by key, 001 before 002, and
    // not by time of writing.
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
        // The block ends this store's life before the next one opens, so 6000 can only come from
        // the file.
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
    // Stored on its own first: the batch that follows must add to the section and not replace it,
    // so Port is looked for again below.
    settings.write("Server", "Port", "6000");
    settings.write("Server", {{"DraftType", "R"}, {"PackCount", "4"}, {"Pack1", "Ice Age"}});

    // Read while the store is still alive, so no clean-up in its destructor can have put the lines
    // there.
    QFile ini(file.path());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    for (const char* line : {"DraftType=R", "PackCount=4", "Pack1=Ice Age", "Port=6000"})
        QVERIFY2(text.contains(line), line);
    QCOMPARE(Settings(file.path()).read("Server", "PackCount"), QStringLiteral("4"));
}

// What is kept back reads back at once, reaches the file only with save() or the next write,
// and is merged into the file as it is then.
void TestSettings::keptBackUntilSaved()
{
    TestSettingsFile file;
    Settings settings(file.path());
    settings.write("Server", "Port", "6000");
    settings.writeLater("Server", {{"DraftType", "R"}, {"PackCount", "4"}});
    QCOMPARE(settings.read("Server", "DraftType"), QStringLiteral("R"));
    QVERIFY(!settings.isSaved());
    // A second store knows only the file, and still gets the default B where the first already
    // answers R.
    QCOMPARE(Settings(file.path()).read("Server", "DraftType"), QStringLiteral("B"));

    // The first store has never seen this name. If save() wrote back only what it knew, the name
    // would be gone; the check on Client/Name below guards against that.
    Settings(file.path()).write("Client", "Name", "Ann");  // another program's write meanwhile
    QVERIFY(settings.save().ok());
    QVERIFY(settings.isSaved());
    const Settings after(file.path());
    QCOMPARE(after.read("Server", "DraftType"), QStringLiteral("R"));
    QCOMPARE(after.read("Server", "PackCount"), QStringLiteral("4"));
    QCOMPARE(after.read("Server", "Port"), QStringLiteral("6000"));
    QCOMPARE(after.read("Client", "Name"), QStringLiteral("Ann"));
    QVERIFY(settings.save().ok());  // nothing left: no trip to the disk

    settings.writeLater("Server", {{"Time", "40"}});
    settings.write("Server", "Silence", "1");
    QCOMPARE(Settings(file.path()).read("Server", "Time"), QStringLiteral("40"));
}

namespace {
// Gives empty bytes for a missing file as well as for an empty one; where the difference matters,
// ask QFile::exists().
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Hand-edited files, other tools and older runs read the store with QSettings: the text is
// byte for byte what it writes. A change made by another program meanwhile (the set
// installer) is kept.
void TestSettings::theFileIsTheIniQSettingsWrites()
{
    TestSettingsFile file;
    Settings settings(file.path());
    QVERIFY(settings.write("Client", "Name", "Ann, the Bold").ok());
    {
        // QSettings writes at the latest when it is destroyed, so the block must close before the
        // store's next write for that write to meet the new key.
        QSettings installer(file.path(), QSettings::IniFormat);
        installer.setValue("Sets/001", "Ice Age");
    }
    // Spaces at both ends, a backslash and quotes cannot stand bare in an INI value, so this one
    // shows whether the store quotes and escapes as QSettings does. The key with a space and the
    // non-ASCII letter below do the same for their cases.
    QVERIFY(settings.write("Server", {{"Port", "6000"}, {"Pack1", " @odd\\\"text\" "}}).ok());
    // Name was the only key in its section. The reference file never has a Client section, so an
    // empty header left behind would break the comparison.
    QVERIFY(settings.remove("Client", "Name").ok());
    QVERIFY(settings.write("Forms", "Message Size", QString::fromLatin1("1 2 \xE9")).ok());
    QCOMPARE(settings.readAll("Sets"), (QList<QPair<QString, QString>>{{"001", "Ice Age"}}));

    // The reference gets the final state directly, its keys in the order in which they entered the
    // first file, without the name that was written and removed.
    TestSettingsFile same;
    {
        QSettings ini(same.path(), QSettings::IniFormat);
        ini.setValue("Sets/001", "Ice Age");
        ini.setValue("Server/Port", "6000");
        ini.setValue("Server/Pack1", " @odd\\\"text\" ");
        ini.setValue("Forms/Message Size", QString::fromLatin1("1 2 \xE9"));
    }
    QCOMPARE(fileBytes(file.path()), fileBytes(same.path()));
    QCOMPARE(Settings(file.path()).read("Server", "Pack1"), QStringLiteral(" @odd\\\"text\" "));
}

enum class Trouble { ReadOnlyFolder, ReadOnlyFile, FullDisk };
Q_DECLARE_METATYPE(Trouble)

void TestSettings::aFailedWriteIsReportedOnce_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::newRow("read-only folder") << Trouble::ReadOnlyFolder;
    QTest::newRow("read-only file") << Trouble::ReadOnlyFile;
    QTest::newRow("full filesystem") << Trouble::FullDisk;
}

// The host's options and the window places must not vanish without a word: the first failure
// is reported, the changes stay in memory and reach the file with the next write that can.
void TestSettings::aFailedWriteIsReportedOnce()
{
    QFETCH(Trouble, trouble);
    ScratchFolder folder;
    const QString path = folder.filePath("Quillmoor.ini");
    Settings settings(path);
    QCOMPARE(settings.path(), path);
    // This write has to succeed: it leaves a good file whose bytes the failed writes must not
    // touch.
    QVERIFY(settings.write(Keys::kServerPort, "6000").ok());
    const QByteArray before = fileBytes(path);

    // Called twice, for the first failure and for the one after recovery. An empty result means
    // the trouble is in place; other text says why it cannot be made on this machine, and the test
    // is then skipped. Each branch must return a QString, since the lambda's type is deduced from
    // them.
    const auto makeTrouble = [&] {
        switch (trouble) {
        case Trouble::ReadOnlyFolder: return folder.lock();
        case Trouble::ReadOnlyFile: return folder.lockFile("Quillmoor.ini");
        case Trouble::FullDisk: return folder.fill();
        }
        return QString();
    };
    if (const QString notHere = makeTrouble(); !notHere.isEmpty())
        QSKIP(qPrintable(notHere));

    QSignalSpy failed(&settings, &Settings::writeFailed);
    // Three writes fail from here on but only this one is signalled. The signal carries the file's
    // path and the same reason as the returned outcome.
    const FileWriter::Outcome first = settings.write(Keys::kServerPort, "7000");
    QVERIFY(!first.ok());
    settings.write(Keys::kClientName, "Ann");
    settings.writeFlag(Keys::kTimed, false);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), path);
    QCOMPARE(failed.at(0).at(1).toString(), first.reason);
    QVERIFY(!first.reason.isEmpty());
    QCOMPARE(fileBytes(path), before);
    QVERIFY(!settings.isSaved());
    // This run goes on with what the user chose.
    QCOMPARE(settings.read(Keys::kServerPort), QStringLiteral("7000"));

    if (trouble == Trouble::ReadOnlyFile)
        return;  // the file stays read-only: nothing more to write there
    // Both are called whichever trouble was made, so the way back needs no second switch.
    folder.unlock();
    folder.release();
    // Only Silence is written here, yet Port, Name and Timed must reach the file with it: they
    // were still waiting in memory from the failed writes.
    QVERIFY(settings.write(Keys::kSilence, "1").ok());
    QVERIFY(settings.isSaved());
    QCOMPARE(failed.count(), 1);
    Settings again(path);
    QCOMPARE(again.read(Keys::kServerPort), QStringLiteral("7000"));
    QCOMPARE(again.read(Keys::kClientName), QStringLiteral("Ann"));
    // A flag is stored as text, false as "0".
    QCOMPARE(again.read(Keys::kTimed), QStringLiteral("0"));
    QCOMPARE(again.read(Keys::kSilence), QStringLiteral("1"));

    // After a success, the next failure is news again.
    QVERIFY(makeTrouble().isEmpty());
    QVERIFY(!settings.write(Keys::kSilence, "0").ok());
    QCOMPARE(failed.count(), 2);
}

void TestSettings::anUnreadableFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("an unclosed section") << QByteArray("[Server\nPort=6000\n");
    QTest::newRow("a line without a value") << QByteArray("[Server]\nPort\n");
    QTest::newRow("a line of prose") << QByteArray("Port is 6000, name is Ann\n");
    // 2 << 20 is 2,097,152 semicolons, which INI reads as one long comment. The syntax is fine, so
    // size alone must make the store give up on this file.
    QTest::newRow("far too large") << QByteArray("[Server]\n") + QByteArray(2 << 20, ';');
}

// A hand-made file the store cannot read is not thrown away: it moves to Quillmoor.ini.bad
// when the first change is written, and a fresh store takes its place.
void TestSettings::anUnreadableFileIsKeptAside()
{
    QFETCH(QByteArray, bytes);
    TestSettingsFile file;
    {
        QFile ini(file.path());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(bytes);
    }
    Settings settings(file.path());
    // Two of the rows mention port 6000, but nothing is salvaged from a file that fails to read:
    // the default answers.
    QCOMPARE(settings.read(Keys::kServerPort), QStringLiteral("5252"));
    QCOMPARE(fileBytes(file.path()), bytes);  // reading alone changes nothing
    QVERIFY(!QFile::exists(file.folder() + "/Quillmoor.ini.bad"));

    QVERIFY(settings.write(Keys::kClientName, "Ann").ok());
    QCOMPARE(fileBytes(file.folder() + "/Quillmoor.ini.bad"), bytes);
    // Opened with QSettings so that the new file is not judged by the code that wrote it. The
    // single key shows that neither old content nor defaults were written along.
    QSettings fresh(file.path(), QSettings::IniFormat);
    QCOMPARE(fresh.status(), QSettings::NoError);
    QCOMPARE(fresh.allKeys(), QStringList{"Client/Name"});
    QCOMPARE(fresh.value("Client/Name").toString(), QStringLiteral("Ann"));
}

void TestSettings::placementParse_data()
{
    QTest::addColumn<QString>("text");
    // A QVariant column can be left invalid to mean "no number", which a plain double could not
    // tell from 0.
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::newRow("both") << "100 200" << QVariant(100.0) << QVariant(200.0);
    // The space is required: without it even a good first number is dropped.
    QTest::newRow("no space") << "100" << QVariant() << QVariant();
    QTest::newRow("first not a number") << "x 200" << QVariant() << QVariant();
    // The two parts do not fail alike. A bad second leaves the first standing, while a bad first,
    // as in the row above, takes the second with it.
    QTest::newRow("second not a number") << "100 y" << QVariant(100.0) << QVariant();
    QTest::newRow("fractional parts") << "100.5 200.25" << QVariant(100.5) << QVariant(200.25);
    QTest::newRow("empty") << "" << QVariant() << QVariant();
    // Text after the second number spoils that number but not the first.
    QTest::newRow("trailing text") << "100 200 300" << QVariant(100.0) << QVariant();
    // Read as numbers by the locale, but no place a window can be put.
    QTest::newRow("infinite") << "inf 200" << QVariant() << QVariant();
    QTest::newRow("not a number") << "100 nan" << QVariant(100.0) << QVariant();
    // 1e300 is a finite double, so a check for infinity alone would let it through; the range has
    // to be limited too.
    QTest::newRow("beyond any screen") << "100 1e300" << QVariant(100.0) << QVariant();
    QTest::newRow("negative") << "-150 -30" << QVariant(-150.0) << QVariant(-30.0);
}

void TestSettings::placementParse()
{
    QFETCH(QString, text);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    const Placement p = Placement::parse(text);
    // Presence is compared before the value, because an empty optional must not be dereferenced
    // and an invalid QVariant would turn into 0.
    QCOMPARE(p.first.has_value(), first.isValid());
    if (p.first)
        QCOMPARE(*p.first, first.toDouble());
    QCOMPARE(p.second.has_value(), second.isValid());
    if (p.second)
        QCOMPARE(*p.second, second.toDouble());
    // The way back: whole numbers come out without decimals, parted by the one space that parse()
    // needs.
    QCOMPARE(Placement::format(1500, 3000), QStringLiteral("1500 3000"));
}

// No window system is needed: placements are handled here as text and numbers only.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
