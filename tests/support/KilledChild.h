#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

// What came of a child killed part way through its work.
struct KilledChild {
    QString failure;  // why it could not be run and killed as asked; empty when it was
    int linesSeen = 0;  // the lines it had printed, one per finished piece of work
    QProcess::ExitStatus status = QProcess::NormalExit;
};

// Runs this test program again in its child's part (see QUILLMOOR_MAIN_WITH_CHILD), which
// prints a line after each piece of work it finishes, and kills it once it has printed at least
// `lines` of them: the kill lands at a moment the test steers but does not choose exactly.
inline KilledChild killChildAfter(const QStringList& arguments, int lines)
{
    KilledChild result;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted()) {
        result.failure = QStringLiteral("the child did not start");
        return result;
    }
    while (result.linesSeen < lines) {
        if (!child.canReadLine() && !child.waitForReadyRead(30000)) {
            result.failure = QStringLiteral("the writer said nothing");
            return result;
        }
        while (child.canReadLine()) {
            child.readLine();
            ++result.linesSeen;
        }
    }
    child.kill();
    if (!child.waitForFinished(30000))
        result.failure = QStringLiteral("the killed child did not end");
    result.status = child.exitStatus();
    return result;
}

// The main() of a test program with a child's part: "FLAG PATH" runs child(PATH) in place of
// the tests.
#define QUILLMOOR_MAIN_WITH_CHILD(TestObject, flag, child)          \
    int main(int argc, char** argv)                                  \
    {                                                                \
        if (argc == 3 && qstrcmp(argv[1], flag) == 0)                \
            return child(QFile::decodeName(argv[2]));                \
        QCoreApplication app(argc, argv);                            \
        TestObject test;                                             \
        return QTest::qExec(&test, argc, argv);                      \
    }
