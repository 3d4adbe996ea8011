#include "KilledChild.h"
#include "ScratchFolder.h"
#include "core/shell/FileWriter.h"

#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <cstdio>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The n-th content the killed writer writes: sizes differ from one to the next, so a file
// cut short or mixed from two never passes for a whole one.
QByteArray version(int n)
{
    const QByteArray head = "version " + QByteArray::number(n) + '\n';
    return head + QByteArray(20000 + (n % 7) * 9000, char('a' + n % 26)) + "\nend " + QByteArray::number(n) + '\n';
}

// The child's side of the kill test: writes version 1, 2, 3, ... for ever, a line after each.
int writeForEver(const QString& path)
{
    for (int n = 1;; ++n) {
        if (!FileWriter::write(path, version(n)))
            return 1;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}

} // namespace

class TestFileWriter : public QObject {
    Q_OBJECT
private slots:
    void writesTheBytesAndReplacesTheOldFile();
    void aFailureLeavesTheOldFile_data();
    void aFailureLeavesTheOldFile();
    void aBatchReplacesAllOrNone();
    void aKilledWriterLeavesTheOldFileOrANewOne();
};

void TestFileWriter::writesTheBytesAndReplacesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("deck.dec");
    const QByteArray latin1("//NAME: x\r\n    1 \xC6ther\r\n");
    QVERIFY(FileWriter::write(path, latin1).ok());
    QCOMPARE(readAll(path), latin1);

    // A longer old file with its own permissions: the new bytes replace it whole, the
    // permissions stay, and nothing is left beside it.
    put(path, QByteArray(5000, 'x'));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    QVERIFY(FileWriter::write(path, "short\n").ok());
    QCOMPARE(readAll(path), QByteArray("short\n"));
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    QVERIFY(FileWriter::write(dir.filePath("empty"), QByteArray()).ok());
    QCOMPARE(QFileInfo(dir.filePath("empty")).size(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"deck.dec", "empty"}));

    // Written through a link, the file it points at changes and the link stays.
    QVERIFY(QFile::link(path, dir.filePath("link.dec")));
    QVERIFY(FileWriter::write(dir.filePath("link.dec"), "through the link\n").ok());
    QVERIFY(QFileInfo(dir.filePath("link.dec")).isSymLink());
    QCOMPARE(readAll(path), QByteArray("through the link\n"));
}

enum class Trouble { MissingFolder, AFolder, NoName, ReadOnlyFolder, ReadOnlyFile, FullDisk };
Q_DECLARE_METATYPE(Trouble)

void TestFileWriter::aFailureLeavesTheOldFile_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<QStringList>("reasons");  // what the report may say, by who runs it
    QTest::newRow("missing folder") << Trouble::MissingFolder << QStringList{qt_error_string(ENOENT)};
    QTest::newRow("a folder") << Trouble::AFolder << QStringList{"it is a folder"};
    QTest::newRow("no file name") << Trouble::NoName << QStringList{"no file name"};
    QTest::newRow("read-only folder") << Trouble::ReadOnlyFolder << QStringList{qt_error_string(EROFS), qt_error_string(EACCES)};
    QTest::newRow("read-only file") << Trouble::ReadOnlyFile << QStringList{qt_error_string(EPERM), qt_error_string(EACCES)};
    QTest::newRow("full filesystem") << Trouble::FullDisk << QStringList{qt_error_string(ENOSPC)};
}

void TestFileWriter::aFailureLeavesTheOldFile()
{
    QFETCH(Trouble, trouble);
    QFETCH(QStringList, reasons);
    ScratchFolder folder;
    const QByteArray old("the old file\n");
    put(folder.filePath("deck.dec"), old);
    QVERIFY(QDir(folder.path()).mkdir("sub"));

    QString path = folder.filePath("deck.dec");
    QString notHere;
    switch (trouble) {
    case Trouble::MissingFolder: path = folder.filePath("missing/deck.dec"); break;
    case Trouble::AFolder: path = folder.filePath("sub"); break;
    case Trouble::NoName: path = folder.path() + '/'; break;
    case Trouble::ReadOnlyFolder: notHere = folder.lock(); break;
    case Trouble::ReadOnlyFile: notHere = folder.lockFile("deck.dec"); break;
    case Trouble::FullDisk: notHere = folder.fill(); break;
    }
    if (!notHere.isEmpty())
        QSKIP(qPrintable(notHere));

    // Bigger than any buffer, so a write that fails part way is one that reports.
    const FileWriter::Outcome outcome = FileWriter::write(path, QByteArray(300000, 'n'));
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.path, path);
    QVERIFY2(reasons.contains(outcome.reason), qPrintable(outcome.reason));
    QCOMPARE(outcome.message(), path + ": cannot be written: " + outcome.reason);
    QCOMPARE(readAll(folder.filePath("deck.dec")), old);
    QCOMPARE(folder.entries(), QStringList({"deck.dec", "sub"}));
}

void TestFileWriter::aBatchReplacesAllOrNone()
{
    ScratchFolder folder(256);
    if (!folder.isOwnFilesystem())
        QSKIP("a filesystem too small for the batch needs a mount of its own (root)");
    put(folder.filePath("set.nd"), "old data\n");
    put(folder.filePath("set.ord"), "old sheets\n");

    // The first file fits, the second cannot: neither replaces its old one.
    const FileWriter::Outcome full = FileWriter::writeBatch(
        {{folder.filePath("set.nd"), QByteArray(8000, 'd')}, {folder.filePath("set.ord"), QByteArray(1 << 20, 's')}});
    QVERIFY(!full.ok());
    QCOMPARE(full.path, folder.filePath("set.ord"));
    QCOMPARE(full.reason, qt_error_string(ENOSPC));
    QCOMPARE(readAll(folder.filePath("set.nd")), QByteArray("old data\n"));
    QCOMPARE(readAll(folder.filePath("set.ord")), QByteArray("old sheets\n"));
    QCOMPARE(folder.entries(), QStringList({"set.nd", "set.ord"}));

    QVERIFY(FileWriter::writeBatch({{folder.filePath("set.nd"), "new data\n"}, {folder.filePath("set.ord"), "new sheets\n"}}).ok());
    QCOMPARE(readAll(folder.filePath("set.nd")), QByteArray("new data\n"));
    QCOMPARE(readAll(folder.filePath("set.ord")), QByteArray("new sheets\n"));
}

// A child process writes the same file over and over and is killed at a different moment each
// round; what it leaves is the old file or one of its versions, whole.
void TestFileWriter::aKilledWriterLeavesTheOldFileOrANewOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("deck.dec");
    QVERIFY(FileWriter::write(path, version(0)).ok());
    for (int round = 0; round < 30; ++round) {
        // Killed before its first write is done, then after more and more of them.
        const int writes = round == 0 ? 0 : 1 + (round * 5) % 17;
        const KilledChild child = killChildAfter({"--write-for-ever", path}, writes);
        QVERIFY2(child.failure.isEmpty(), qPrintable(child.failure));
        QCOMPARE(child.status, QProcess::CrashExit);

        const QByteArray left = readAll(path);
        QVERIFY2(left.startsWith("version "), left.left(40).constData());
        const int n = left.mid(8, left.indexOf('\n') - 8).toInt();
        QVERIFY2(left == version(n), qPrintable(QStringLiteral("round %1: version %2 is not whole").arg(round).arg(n)));
        QVERIFY2(n >= child.linesSeen, "a version the writer had finished was lost");
    }
}

QUILLMOOR_MAIN_WITH_CHILD(TestFileWriter, "--write-for-ever", writeForEver)

#include "tst_filewriter.moc"
