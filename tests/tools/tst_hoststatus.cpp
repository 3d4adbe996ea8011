/*
 * Starts the host and one bot as child processes on loopback addresses, lets them draft, and
 * checks what the host reports: its exit status, its standard output and its error text. Each data
 * row names a trouble, which is set up in a scratch folder before the host starts. Both programs
 * are found through QUILLMOOR_BINARY_DIR, so that variable must be set.
 */
#include "FreePort.h"
#include "ScratchFolder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// quillmoor-host's exit status tells whether the draft is on disk: a one-player draft to the
// end, with its logs or its settings where they cannot be written.
class TestHostStatus : public QObject {
    Q_OBJECT

    static constexpr int kDeadlineMs = 60000;

    static QString binary(const QString& relative)
    {
        return qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QLatin1Char('/') + relative;
    }

private slots:
    void statusSaysWhetherTheDraftIsOnDisk_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("all written") << "" << 0 << "";
        QTest::newRow("logs in a read-only folder") << "logs read-only" << 3
                                                    << "the draft logs could not be written: LOGS: " + qt_error_string(EROFS);
        QTest::newRow("logs on a full disk") << "logs full" << 3
                                             << "the draft logs could not be written: LOGS: " + qt_error_string(ENOSPC);
        QTest::newRow("settings in a read-only folder") << "settings read-only" << 3
                                                        << "the settings could not be saved: SETTINGS: " + qt_error_string(EROFS);
    }
    void statusSaysWhetherTheDraftIsOnDisk()
    {
        QFETCH(QString, trouble);
        QFETCH(int, status);
        QFETCH(QString, said);
        QTemporaryDir work;
        ScratchFolder scratch(1024);
        if (!trouble.isEmpty() && !scratch.isOwnFilesystem())
            QSKIP("a full or read-only filesystem needs a mount of its own (root)");
        QString logs = work.filePath("logs");
        QString settings = work.filePath("host.ini");
        // The first word of the trouble picks the path that moves to the scratch folder, and its
        // ending picks what is done there: "logs full" moves the logs and then fills the folder,
        // "settings read-only" moves host.ini and then locks it.
        if (trouble.startsWith("logs")) {
            logs = scratch.filePath("logs");
            // Made now, since nothing can be created here once the folder is locked.
            QVERIFY(QDir().mkpath(logs));
        } else if (trouble.startsWith("settings")) {
            settings = scratch.filePath("host.ini");
        }
        const QString notHere = trouble.endsWith("full") ? scratch.fill() : trouble.isEmpty() ? QString() : scratch.lock();
        if (!notHere.isEmpty())
            QSKIP(qPrintable(notHere));

        const QList<QHostAddress> addresses{QHostAddress("127.0.0.1"), QHostAddress("127.0.0.2")};
        // The host listens on both addresses with one port number, so the port has to be free on
        // each of them.
        const quint16 port = freePort(addresses);
        QVERIFY(port > 0);
        QProcess host;
        host.start(binary("tools/host/quillmoor-host"),
                   {"--port", QString::number(port), "--packs", "Marrowdeep,Saltglass Coast,Marrowdeep", "--start-at", "1",
                    "--sets", binary("sets"), "--settings", settings, "--listen", "127.0.0.1,127.0.0.2", "--logs", logs});
        QVERIFY(host.waitForStarted());
        // Wait for a whole line, not just for some bytes. A timeout or an early exit of the host
        // ends the loop too, and the check below then fails on the line it reads.
        while (!host.canReadLine() && host.waitForReadyRead(kDeadlineMs)) {
        }
        QVERIFY2(host.readLine().startsWith("listening on port"), "the host did not listen");

        QProcess bot;
        bot.start(binary("tools/bot/quillmoor-bot"),
                  {"--port", QString::number(port), "--delay", "0", "--decks", work.path(), "Ann@127.0.0.2"});
        QVERIFY(bot.waitForStarted());
        QVERIFY(host.waitForFinished(kDeadlineMs));
        QVERIFY(bot.waitForFinished(kDeadlineMs));

        // The line about listening was read above and is no longer in this text.
        const QString out = QString::fromLatin1(host.readAllStandardOutput());
        const QString err = QString::fromLatin1(host.readAllStandardError());
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QVERIFY2(host.exitCode() == status, qPrintable(out + err));
        QVERIFY2(out.contains("\nover\n") && out.endsWith("done\n"), qPrintable(out));
        said.replace("LOGS", QDir(logs).absolutePath()).replace("SETTINGS", settings);
        QVERIFY2(err.contains(said), qPrintable(err));
        // The trouble has to be reported exactly once, however many writes it spoils.
        if (status != 0)
            QCOMPARE(err.count("could not be"), 1);
    }
};

QTEST_GUILESS_MAIN(TestHostStatus)
#include "tst_hoststatus.moc"
