#include "FreePort.h"
#include "SetFixtures.h"

#include "core/protocol/Wire.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// Whole eight-seat drafts between separate programs, as a host with no screen runs them:
// quillmoor-host and eight quillmoor-bot processes from 127.0.0.2 to 127.0.0.9, every bot
// saving a deck, and quillmoor-deck recomputing each deck's code from its file.
class TestFullSizeDrafts : public QObject {
    Q_OBJECT

    static constexpr int kSeats = 8;
    static constexpr int kPicks = 45;
    static constexpr int kDeadlineMs = 30000;

    static QString binary(const QString& relative)
    {
        return qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QLatin1Char('/') + relative;
    }
    static QString hostProgram() { return binary(QStringLiteral("tools/host/quillmoor-host")); }
    static QString botProgram() { return binary(QStringLiteral("tools/bot/quillmoor-bot")); }
    static QString deckProgram() { return binary(QStringLiteral("tools/deck/quillmoor-deck")); }
    static QString setsFolder() { return binary(QStringLiteral("sets")); }

    static QList<QHostAddress> addresses()
    {
        QList<QHostAddress> list;
        for (int i = 1; i <= kSeats + 1; ++i)
            list.append(QHostAddress(QStringLiteral("127.0.0.%1").arg(i)));
        return list;
    }
    static QString listenList()
    {
        QStringList texts;
        for (const QHostAddress& a : addresses())
            texts.append(a.toString());
        return texts.join(QLatin1Char(','));
    }

    static QStringList lines(QProcess& p)
    {
        return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // What one bot printed: its packs as first opened (by round), its picks and the codes it heard.
    struct BotRecord {
        QMap<QString, QStringList> opened;  // round -> the pack's entries
        QStringList picks;
        QMap<int, QString> codes;            // slot number -> code
    };
    static BotRecord parseBot(const QString& name, const QStringList& output)
    {
        BotRecord r;
        const QString prefix = name + QStringLiteral(": ");
        for (const QString& line : output) {
            if (!line.startsWith(prefix))
                continue;
            const QString rest = line.mid(prefix.size());
            if (rest.startsWith(QLatin1String("opened "))) {
                const QString body = rest.mid(7);
                const qsizetype space = body.indexOf(QLatin1Char(' '));
                QStringList entries = body.mid(space + 1).split(QLatin1Char('|'));
                entries.removeLast();  // after the last bar
                // A returning player is shown its pack as it lies now: the first sight is the deal.
                if (!r.opened.contains(body.left(space)))
                    r.opened.insert(body.left(space), entries);
            } else if (rest.startsWith(QLatin1String("picks cleared"))) {
                r.picks.clear();  // back after a lost connection: the server's record follows
            } else if (rest.startsWith(QLatin1String("picked "))) {
                r.picks.append(rest.mid(7));
            } else if (rest.startsWith(QLatin1String("code "))) {
                const QStringList parts = rest.split(QLatin1Char(' '));
                r.codes.insert(parts.value(1).toInt(), parts.value(2));
            }
        }
        return r;
    }

    // Starts the host for eight players on a free port; the port it took, or 0 with the
    // host's words in `output`. The port is free when probed; another program may still take
    // it first, so it tries again.
    static quint16 startHost(QProcess& host, const QTemporaryDir& work, const QStringList& draftOptions,
                             QStringList& output, quint16 port = 0)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const quint16 candidate = port ? port : freePort(addresses());
            if (candidate == 0)
                return 0;
            host.start(hostProgram(), QStringList{QStringLiteral("--port"), QString::number(candidate),
                                                  QStringLiteral("--packs"), QStringLiteral("Marrowdeep,Saltglass Coast,Marrowdeep"),
                                                  QStringLiteral("--start-at"), QString::number(kSeats),
                                                  QStringLiteral("--sets"), setsFolder(),
                                                  QStringLiteral("--settings"), work.filePath(QStringLiteral("host.ini")),
                                                  QStringLiteral("--listen"), listenList(),
                                                  QStringLiteral("--logs"), work.filePath(QStringLiteral("logs"))}
                                          + draftOptions);
            if (!host.waitForStarted())
                return 0;
            output.clear();
            if (!readLineUntil(host, output, QRegularExpression(QStringLiteral("^listening on port "))))
                host.waitForFinished(kDeadlineMs);
            else if (output.last() == QStringLiteral("listening on port %1").arg(candidate))
                return candidate;
        }
        return 0;
    }

    // Waits for the program's end; one that has already ended counts (waitForFinished says no).
    static bool ended(QProcess& p) { return p.state() == QProcess::NotRunning || p.waitForFinished(kDeadlineMs); }

    static std::unique_ptr<QProcess> startBot(const QString& name, int seat, quint16 port, const QString& decks, int delayMs,
                                              const QStringList& extra = {})
    {
        auto bot = std::make_unique<QProcess>();
        // Each keeps its seat key beside the decks, as the program keeps it in the user's settings.
        const QString settings = QFileInfo(decks).dir().filePath(name + QStringLiteral(".ini"));
        bot->start(botProgram(), QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--delay"),
                                             QString::number(delayMs), QStringLiteral("--decks"), decks,
                                             QStringLiteral("--record"), QStringLiteral("--settings"), settings,
                                             name + QStringLiteral("@127.0.0.%1").arg(seat + 2)}
                                     + extra);
        return bot;
    }

    // Reads whole lines of the program's output into `output` until one matches; false when
    // the program ends (or says nothing for the deadline) first.
    static bool readLineUntil(QProcess& p, QStringList& output, const QRegularExpression& wanted)
    {
        for (;;) {
            while (p.canReadLine()) {
                output.append(QString::fromLatin1(p.readLine()).trimmed());
                if (wanted.match(output.last()).hasMatch())
                    return true;
            }
            if (p.state() == QProcess::NotRunning || !p.waitForReadyRead(kDeadlineMs)) {
                if (p.state() != QProcess::NotRunning || !p.canReadLine())
                    return false;
            }
        }
    }

    // The host's code line of every slot, and the slot of every name that joined.
    static QMap<int, QString> hostCodes(const QStringList& hostOutput, QHash<QString, int>& slotOf)
    {
        QMap<int, QString> codes;
        const QRegularExpression joined(QStringLiteral("^joined (\\d) (\\S+) "));
        const QRegularExpression code(QStringLiteral("^code (\\d) (\\S+) (-?\\d+)$"));
        for (const QString& line : hostOutput) {
            if (const auto m = joined.match(line); m.hasMatch())
                slotOf.insert(m.captured(2), m.captured(1).toInt());
            if (const auto m = code.match(line); m.hasMatch())
                codes.insert(m.captured(1).toInt(), m.captured(3));
        }
        return codes;
    }

    static QString fileCode(const QString& path)
    {
        QProcess deck;
        deck.start(deckProgram(), {QStringLiteral("code"), path});
        if (!deck.waitForFinished(kDeadlineMs) || deck.exitCode() != 0)
            return QString();
        return QString::fromLatin1(deck.readAllStandardOutput()).trimmed();
    }

    // The cards a player's draft log says it took, in pick order.
    static QStringList loggedPicks(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList taken;
        bool inPick = false;
        for (const QString& line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"))) {
            if (line.startsWith(QLatin1String("Pack ")))
                inPick = true;
            else if (line.isEmpty())
                inPick = false;
            else if (inPick && line.startsWith(QLatin1String("--> ")))
                taken.append(line.mid(4));
        }
        return taken;
    }

    // The card names of pack entries, their colour letters left out.
    static QStringList cardNames(const QStringList& entries)
    {
        QStringList names;
        for (const QString& entry : entries)
            names.append(entry.mid(1));
        return names;
    }

    // The host's seat lines in the order printed: each seat number and the name at it.
    static QList<std::pair<int, QString>> seatLines(const QStringList& hostOutput)
    {
        QList<std::pair<int, QString>> seats;
        const QRegularExpression seat(QStringLiteral("^seat (\\d) (\\S+)$"));
        for (const QString& line : hostOutput) {
            if (const auto m = seat.match(line); m.hasMatch())
                seats.append({m.captured(1).toInt(), m.captured(2)});
        }
        return seats;
    }

    // The packs a journal promises: every whole PACK line, in the order they were drawn.
    static QList<QStringList> journalPacks(QByteArray journal)
    {
        QList<QStringList> packs;
        journal.truncate(journal.lastIndexOf('\n') + 1);
        for (const QByteArray& line : journal.split('\n')) {
            if (!line.startsWith("PACK|"))
                continue;
            QStringList entries = QString::fromLatin1(line).split(QLatin1Char('|')).mid(3);
            entries.removeLast();
            packs.append(entries);
        }
        return packs;
    }

    // Waits for the program's end and adds the rest of what it printed to `output`. What went
    // wrong (no end, a crash, another status than `status`) with all it said, or nothing.
    static QString finish(QProcess& p, QStringList& output, int status = 0)
    {
        const bool done = ended(p);
        output += lines(p);
        const QString text = output.join(QLatin1Char('\n')) + QString::fromLatin1(p.readAllStandardError());
        if (!done)
            return QStringLiteral("still running:\n") + text;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != status)
            return QStringLiteral("ended with status %1:\n").arg(p.exitCode()) + text;
        return QString();
    }

    // One draft: a work folder with a decks folder in it, quillmoor-host on a free port, and
    // the eight bots Bot1 to Bot8 from 127.0.0.2 onwards saving their decks there.
    struct Table {
        QTemporaryDir work;
        const QString decks = work.filePath(QStringLiteral("decks"));
        const QDir logs{work.filePath(QStringLiteral("logs"))};
        QProcess host;
        QStringList hostOutput;
        quint16 port = 0;
        std::vector<std::unique_ptr<QProcess>> bots;
        QStringList names;

        // False when the folders, the host or a bot could not be had; hostText() says why.
        bool start(const QStringList& draftOptions, int delayMs, const QStringList& botOptions = {})
        {
            if (!work.isValid() || !QDir().mkpath(decks))
                return false;
            port = startHost(host, work, draftOptions, hostOutput);
            if (port == 0)
                return false;
            for (int i = 0; i < kSeats; ++i) {
                names.append(QStringLiteral("Bot%1").arg(i + 1));
                bots.push_back(startBot(names.last(), i, port, decks, delayMs, botOptions));
                if (!bots.back()->waitForStarted())
                    return false;
            }
            return true;
        }
        // Reads the host's lines until one matches `pattern`.
        bool hostSays(const QString& pattern) { return readLineUntil(host, hostOutput, QRegularExpression(pattern)); }
        QString hostText() const { return hostOutput.join(QLatin1Char('\n')); }
        QString finishHost() { return finish(host, hostOutput); }
        // The one draft log of the bot of that name, or nothing.
        QString logOf(const QString& name) const
        {
            const QStringList files = logs.entryList({QStringLiteral("* ") + name + QStringLiteral(".txt")}, QDir::Files);
            return files.size() == 1 ? logs.filePath(files.first()) : QString();
        }
    };

    // Each player's draft log holds the cards that player took, as its bot told them, and all
    // the cards taken are the cards dealt, each once. A helper of a test: its failures return
    // from here alone.
    static void logsHoldThePicks(const Table& t, const QHash<QString, BotRecord>& records, const QStringList& dealt)
    {
        const QStringList files = t.logs.entryList({QStringLiteral("*.txt")}, QDir::Files);
        QCOMPARE(files.size(), qsizetype(kSeats));
        QStringList loggedTaken;
        for (const QString& fileName : files) {
            const QString path = t.logs.filePath(fileName);
            QVERIFY2(QFileInfo(path).isReadable(), qPrintable(path));
            QStringList taken = loggedPicks(path);
            QCOMPARE(taken.size(), qsizetype(kPicks));
            const QString name = fileName.section(QLatin1Char(' '), -1).chopped(4);  // "... seat 3 Bot5.txt"
            QVERIFY2(t.names.contains(name), qPrintable(fileName));
            QStringList botTook = cardNames(records.value(name).picks);
            loggedTaken += taken;
            std::sort(taken.begin(), taken.end());
            std::sort(botTook.begin(), botTook.end());
            QCOMPARE(taken, botTook);
        }
        QStringList dealtNames = cardNames(dealt);
        std::sort(dealtNames.begin(), dealtNames.end());
        std::sort(loggedTaken.begin(), loggedTaken.end());
        QCOMPARE(loggedTaken, dealtNames);
    }

    // Kills the host mid-draft and reads what it left: the seats it had drawn, and the packs its
    // journal promises (the journal's last line cut short first when asked). A helper of a
    // test: its failures return from here alone.
    static void killHost(Table& t, bool cutLastLine, QMap<int, QString>& nameAtSeat, QList<QStringList>& promised)
    {
        t.host.kill();
        QVERIFY(ended(t.host));
        t.hostOutput += lines(t.host);
        QVERIFY2(!t.hostOutput.contains(QStringLiteral("over")), qPrintable(t.hostText()));
        for (const auto& [seatNumber, name] : seatLines(t.hostOutput))
            nameAtSeat.insert(seatNumber, name);
        QCOMPARE(nameAtSeat.size(), kSeats);

        // The journal beside the logs, the only file there yet.
        const QStringList journals = t.logs.entryList({QStringLiteral("*.journal")}, QDir::Files);
        QCOMPARE(journals.size(), qsizetype(1));
        QVERIFY(t.logs.entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());
        QFile journal(t.logs.filePath(journals.first()));
        QVERIFY(journal.open(QIODevice::ReadWrite));
        QVERIFY(journal.permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
        if (cutLastLine)
            QVERIFY(journal.resize(journal.size() - 2));  // its end and a character before it
        promised = journalPacks(journal.readAll());
        QVERIFY(!promised.isEmpty());
    }

private slots:
    // The host at its console, with Booster picks timed: "waiting" names the seats awaited,
    // "kick N" closes slot N's connection and its seat drafts on until its player is back.
    void kickOnTheConsoleMovesTheSeatOn()
    {
        Table t;
        // Slow enough that the draft is still running when the host types.
        QVERIFY2(t.start({QStringLiteral("--pick-seconds"), QStringLiteral("30")}, 40), qPrintable(t.hostText()));
        QVERIFY2(t.hostSays(QStringLiteral("^pack 1: ")), qPrintable(t.hostText()));

        t.host.write("waiting\n");
        QVERIFY2(t.hostSays(QStringLiteral("^Waiting for ")), qPrintable(t.hostText()));
        t.host.write("kick 3\n");
        QVERIFY2(t.hostSays(QStringLiteral("^away 3 ")), qPrintable(t.hostText()));

        const QString hostEnd = t.finishHost();
        QVERIFY2(hostEnd.isEmpty(), qPrintable(hostEnd));
        QVERIFY2(t.hostOutput.contains(QStringLiteral("over")), qPrintable(t.hostText()));
        // The bot whose connection was closed comes back with its seat.
        QVERIFY2(t.hostOutput.filter(QRegularExpression(QStringLiteral("^back 3 "))).size() == 1, qPrintable(t.hostText()));
        for (auto& bot : t.bots)
            QVERIFY(ended(*bot));
    }

    void eightSeatDraftToTheLastCode_data()
    {
        QTest::addColumn<QStringList>("draftOptions");
        QTest::addColumn<bool>("rochester");
        QTest::addColumn<bool>("seatsBySlot");
        QTest::newRow("booster") << QStringList{} << false << false;
        QTest::newRow("booster, fixed seats, real packs")
            << QStringList{QStringLiteral("--fix-seats"), QStringLiteral("--real")} << false << true;
        QTest::newRow("rochester") << QStringList{QStringLiteral("--rochester"), QStringLiteral("--untimed")} << true
                                   << false;
        // With no unfinished journal to take, the table is a new one.
        QTest::newRow("booster, resume if any, no journal") << QStringList{QStringLiteral("--resume-if-any")} << false << false;
    }
    void eightSeatDraftToTheLastCode()
    {
        QFETCH(QStringList, draftOptions);
        QFETCH(bool, rochester);
        QFETCH(bool, seatsBySlot);

        Table t;
        QVERIFY2(t.start(draftOptions, 0), qPrintable(t.hostText()));
        const QString hostEnd = t.finishHost();
        QVERIFY2(hostEnd.isEmpty(), qPrintable(hostEnd));
        const QString hostText = t.hostText();
        QVERIFY2(t.hostOutput.contains(QStringLiteral("over")), qPrintable(hostText));
        QCOMPARE(t.hostOutput.last(), QStringLiteral("done"));

        // Slots and codes as the host saw them.
        QHash<QString, int> slotOf;
        const QMap<int, QString> codes = hostCodes(t.hostOutput, slotOf);
        QStringList seatNames;
        for (const auto& [seatNumber, name] : seatLines(t.hostOutput)) {
            QCOMPARE(seatNumber, seatNames.size());
            seatNames.append(name);
        }
        QCOMPARE(slotOf.size(), kSeats);
        QCOMPARE(codes.size(), kSeats);
        QCOMPARE(seatNames.size(), kSeats);
        if (seatsBySlot) {
            for (int s = 0; s < kSeats; ++s)
                QCOMPARE(slotOf.value(seatNames.at(s)), s + 1);
        }

        // Each deck file's code, recomputed from the file.
        QMap<int, QString> fileCodes;
        for (const QString& name : std::as_const(t.names)) {
            const QString path = QDir(t.decks).filePath(name + QStringLiteral(".dec"));
            const QString code = fileCode(path);
            QVERIFY2(!code.isEmpty(), qPrintable(path));
            fileCodes.insert(slotOf.value(name), code);
        }
        QCOMPARE(codes, fileCodes);

        QStringList dealt;
        QStringList picked;
        QMap<QString, QStringList> rochesterPacks;
        QHash<QString, BotRecord> records;
        for (int i = 0; i < kSeats; ++i) {
            QStringList output;
            const QString botEnd = finish(*t.bots[size_t(i)], output);
            QVERIFY2(botEnd.isEmpty(), qPrintable(botEnd));
            const BotRecord r = parseBot(t.names.at(i), output);
            records.insert(t.names.at(i), r);
            QCOMPARE(r.picks.size(), qsizetype(kPicks));
            // Every player heard every deck's code, and each is the code of that slot's file.
            QCOMPARE(r.codes, fileCodes);
            picked += r.picks;
            for (auto it = r.opened.cbegin(); it != r.opened.cend(); ++it) {
                if (!rochester) {
                    dealt += it.value();
                } else if (rochesterPacks.contains(it.key())) {
                    // The open pack lies before everybody: every player saw the same cards.
                    QCOMPARE(it.value(), rochesterPacks.value(it.key()));
                } else {
                    rochesterPacks.insert(it.key(), it.value());
                }
            }
        }
        for (const QStringList& pack : std::as_const(rochesterPacks))
            dealt += pack;
        if (rochester)
            QCOMPARE(rochesterPacks.size(), qsizetype(3 * kSeats));  // every pack number opened by every seat

        // Every card dealt was taken exactly once, as the bots tell it.
        std::sort(dealt.begin(), dealt.end());
        std::sort(picked.begin(), picked.end());
        QCOMPARE(picked.size(), qsizetype(kSeats * kPicks));
        QCOMPARE(picked, dealt);

        // And as the draft logs tell it.
        QVERIFY2(t.hostOutput.contains(QStringLiteral("logs ") + t.logs.absolutePath()), qPrintable(hostText));
        logsHoldThePicks(t, records, dealt);
    }

    // Two drafts in a row with the same table: the players stay, the lobby opens again, and
    // every code of each draft is in before the next starts.
    void twoDraftsWithTheSameTable()
    {
        Table t;
        QVERIFY2(t.start({QStringLiteral("--drafts"), QStringLiteral("2")}, 0), qPrintable(t.hostText()));
        const QString hostEnd = t.finishHost();
        QVERIFY2(hostEnd.isEmpty(), qPrintable(hostEnd));
        const QStringList& hostOutput = t.hostOutput;
        QCOMPARE(hostOutput.count(QStringLiteral("over")), 2);
        const qsizetype second = hostOutput.indexOf(QStringLiteral("new draft 2 of 2"));
        QVERIFY2(second > 0, qPrintable(t.hostText()));
        QCOMPARE(hostOutput.last(), QStringLiteral("done"));
        const QRegularExpression code(QStringLiteral("^code \\d "));
        const auto codesIn = [&](qsizetype from, qsizetype to) {
            int n = 0;
            for (qsizetype i = from; i < to; ++i)
                n += code.match(hostOutput.at(i)).hasMatch() ? 1 : 0;
            return n;
        };
        QCOMPARE(codesIn(0, second), kSeats);
        QCOMPARE(codesIn(second, hostOutput.size()), kSeats);
        // Nobody joined twice: the same eight players drafted again.
        int joins = 0;
        for (const QString& line : hostOutput)
            joins += line.startsWith(QLatin1String("joined ")) ? 1 : 0;
        QCOMPARE(joins, kSeats);
        for (const auto& bot : t.bots)
            QVERIFY(ended(*bot));
    }

    // A player's program killed outright in the second pack: the other seven draft on to the
    // end and save their decks; the same player started again takes its seat back, ends with
    // all 45 picks and its deck's code reaches everyone.
    void killedBotComesBackAndFinishes_data()
    {
        QTest::addColumn<QStringList>("draftOptions");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("booster") << QStringList{} << 100;
        QTest::newRow("rochester") << QStringList{QStringLiteral("--rochester"), QStringLiteral("--untimed")} << 15;
    }
    void killedBotComesBackAndFinishes()
    {
        QFETCH(QStringList, draftOptions);
        QFETCH(int, delayMs);
        Table t;
        QVERIFY2(t.start(draftOptions, delayMs), qPrintable(t.hostText()));
        const int victim = 2;
        const QString victimName = t.names.at(victim);
        // Mid-draft: the host has opened the second pack.
        QVERIFY2(t.hostSays(QStringLiteral("^pack 2[: ]")), qPrintable(t.hostText()));
        t.bots[size_t(victim)]->kill();
        QVERIFY(ended(*t.bots[size_t(victim)]));
        QVERIFY2(t.hostSays(QStringLiteral("^away \\d ") + victimName + QLatin1Char('$')), qPrintable(t.hostText()));

        // A stranger with a wrong key is refused and the host says so; one without a key waits
        // for the host, who allows nobody of that name.
        QTcpSocket thief;
        thief.bind(QHostAddress(QStringLiteral("127.0.0.50")), 0);
        thief.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), t.port);
        QVERIFY(thief.waitForConnected(kDeadlineMs));
        thief.write(Wire::back(victimName, QStringLiteral("0123456789abcdef0123456789abcdef")).toLatin1());
        QVERIFY(thief.waitForBytesWritten(kDeadlineMs));
        QVERIFY2(t.hostSays(QStringLiteral("^refused \\d ") + victimName + QStringLiteral(" 127\\.0\\.0\\.50$")),
                 qPrintable(t.hostText()));
        QTcpSocket asker;
        asker.bind(QHostAddress(QStringLiteral("127.0.0.51")), 0);
        asker.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), t.port);
        QVERIFY(asker.waitForConnected(kDeadlineMs));
        asker.write(Wire::back(victimName).toLatin1());
        QVERIFY(asker.waitForBytesWritten(kDeadlineMs));
        QVERIFY2(t.hostSays(QStringLiteral("^wants \\d ") + victimName + QStringLiteral(" 127\\.0\\.0\\.51 ")), qPrintable(t.hostText()));
        t.host.write("allow Nobody\n");
        QVERIFY(t.host.waitForBytesWritten(kDeadlineMs));
        QVERIFY2(t.hostSays(QStringLiteral("^nobody waits for Nobody$")), qPrintable(t.hostText()));

        // Started again with the same name from the same address, it rejoins on its own with the
        // key its first run kept; the one still asking is refused then.
        t.bots[size_t(victim)] = startBot(victimName, victim, t.port, t.decks, delayMs);
        QVERIFY(t.bots[size_t(victim)]->waitForStarted());
        QVERIFY2(t.hostSays(QStringLiteral("^back \\d ") + victimName + QLatin1Char('$')), qPrintable(t.hostText()));

        const QString hostEnd = t.finishHost();
        const QString hostText = t.hostText();
        QVERIFY2(hostText.contains(QRegularExpression(QStringLiteral("\\nrefused \\d ") + victimName + QStringLiteral(" 127\\.0\\.0\\.51\\n"))),
                 qPrintable(hostText));
        // No seat key ever reaches the host's terminal, nor the one a stranger made up.
        QVERIFY2(!hostText.contains(QRegularExpression(QStringLiteral("[0-9a-f]{32}"))), qPrintable(hostText));
        QVERIFY2(hostEnd.isEmpty(), qPrintable(hostEnd));
        QVERIFY2(t.hostOutput.contains(QStringLiteral("over")), qPrintable(hostText));
        QCOMPARE(t.hostOutput.last(), QStringLiteral("done"));

        QHash<QString, int> slotOf;
        const QMap<int, QString> codes = hostCodes(t.hostOutput, slotOf);
        QCOMPARE(codes.size(), kSeats);  // the rejoined player's code too
        QMap<int, QString> fileCodes;
        for (const QString& name : std::as_const(t.names))
            fileCodes.insert(slotOf.value(name), fileCode(QDir(t.decks).filePath(name + QStringLiteral(".dec"))));
        QCOMPARE(codes, fileCodes);

        for (int i = 0; i < kSeats; ++i) {
            QStringList output;
            const QString botEnd = finish(*t.bots[size_t(i)], output);
            QVERIFY2(botEnd.isEmpty(), qPrintable(botEnd));
            const BotRecord r = parseBot(t.names.at(i), output);
            // Every player holds 45 picks and heard every deck's code; the one who came back
            // holds the server's record of its seat, its own picks and those made for it.
            QCOMPARE(r.picks.size(), qsizetype(kPicks));
            QCOMPARE(r.codes, fileCodes);
            const QString log = t.logOf(t.names.at(i));
            QVERIFY2(!log.isEmpty(), qPrintable(t.names.at(i) + QStringLiteral(" has not one log")));
            QCOMPARE(cardNames(r.picks), loggedPicks(log));
        }
    }

    // The host's program killed in the second pack: every player is told the server is lost,
    // tries to come back a few times, and ends with a line saying so and status 1.
    void killedHostEndsEveryBot_data()
    {
        QTest::addColumn<QStringList>("draftOptions");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("booster") << QStringList{} << 50;
        QTest::newRow("rochester") << QStringList{QStringLiteral("--rochester"), QStringLiteral("--untimed")} << 10;
    }
    void killedHostEndsEveryBot()
    {
        QFETCH(QStringList, draftOptions);
        QFETCH(int, delayMs);
        Table t;
        QVERIFY2(t.start(draftOptions, delayMs), qPrintable(t.hostText()));
        QVERIFY2(t.hostSays(QStringLiteral("^pack 2[: ]")), qPrintable(t.hostText()));
        t.host.kill();
        QVERIFY(ended(t.host));

        for (int i = 0; i < kSeats; ++i) {
            QStringList output;
            const QString botEnd = finish(*t.bots[size_t(i)], output, 1);
            QVERIFY2(botEnd.isEmpty(), qPrintable(QStringLiteral("Bot%1: ").arg(i + 1) + botEnd));
            QVERIFY2(output.last().startsWith(QStringLiteral("Bot%1: server lost").arg(i + 1)), qPrintable(output.join(QLatin1Char('\n'))));
            QVERIFY(!QFile::exists(QDir(t.decks).filePath(QStringLiteral("Bot%1.dec").arg(i + 1))));
        }
    }

    // The host's program killed outright at a seeded point of the draft and started again with
    // --resume: the bots come back to the same table, the same packs in the same hands, and the
    // draft ends as if nothing had happened. A journal whose last line the kill cut short is
    // taken up to its last whole line.
    void killedHostResumesTheDraft_data()
    {
        QTest::addColumn<QStringList>("draftOptions");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("killAfter");  // Bot1's picks before the host is killed
        QTest::addColumn<bool>("cutLastLine");
        QTest::addColumn<QString>("resumeOption");
        const QString resume = QStringLiteral("--resume");
        QRandomGenerator seeded(2026);
        const QStringList rochester{QStringLiteral("--rochester"), QStringLiteral("--untimed")};
        for (int i = 0; i < 2; ++i) {
            const int booster = 1 + int(seeded.bounded(40));
            const int rochesterAt = 1 + int(seeded.bounded(40));
            QTest::addRow("booster, killed after pick %d", booster) << QStringList{} << 20 << booster << false << resume;
            QTest::addRow("rochester, killed after pick %d", rochesterAt) << rochester << 5 << rochesterAt << false << resume;
        }
        QTest::newRow("booster, last line cut") << QStringList{} << 20 << 1 + int(seeded.bounded(40)) << true << resume;
        QTest::newRow("rochester, last line cut") << rochester << 5 << 1 + int(seeded.bounded(40)) << true << resume;
        // As a service is started again after a crash: the journal is found without being named.
        QTest::newRow("booster, resumed if any") << QStringList{} << 20 << 1 + int(seeded.bounded(40)) << false
                                                 << QStringLiteral("--resume-if-any");
    }
    void killedHostResumesTheDraft()
    {
        QFETCH(QStringList, draftOptions);
        QFETCH(int, delayMs);
        QFETCH(int, killAfter);
        QFETCH(bool, cutLastLine);
        QFETCH(QString, resumeOption);
        const bool rochester = draftOptions.contains(QStringLiteral("--rochester"));
        Table t;
        QVERIFY2(t.start(draftOptions, delayMs, {QStringLiteral("--rejoin-for"), QStringLiteral("60")}), qPrintable(t.hostText()));

        QStringList firstBotLines;
        for (int picks = 0; picks < killAfter; ++picks)
            QVERIFY2(readLineUntil(*t.bots[0], firstBotLines, QRegularExpression(QStringLiteral("^Bot1: picked "))),
                     qPrintable(firstBotLines.join(QLatin1Char('\n'))));
        QMap<int, QString> nameAtSeat;
        QList<QStringList> promised;
        killHost(t, cutLastLine, nameAtSeat, promised);
        if (QTest::currentTestFailed())
            return;

        QProcess resumed;
        QStringList resumedOutput;
        QVERIFY2(startHost(resumed, t.work, {resumeOption}, resumedOutput, t.port) == t.port,
                 qPrintable(resumedOutput.join(QLatin1Char('\n')) + QString::fromLatin1(resumed.readAllStandardError())));
        QCOMPARE(resumedOutput.contains(QStringLiteral("the journal's last line was incomplete and is left out")),
                 cutLastLine);
        QVERIFY2(std::any_of(resumedOutput.cbegin(), resumedOutput.cend(),
                             [](const QString& l) { return l.startsWith(QLatin1String("resumed at pack ")); }),
                 qPrintable(resumedOutput.join(QLatin1Char('\n'))));
        const QString resumedEnd = finish(resumed, resumedOutput);
        QVERIFY2(resumedEnd.isEmpty(), qPrintable(resumedEnd));
        QVERIFY2(resumedOutput.contains(QStringLiteral("going on")), qPrintable(resumedOutput.join(QLatin1Char('\n'))));
        QCOMPARE(resumedOutput.last(), QStringLiteral("done"));
        // The same seats as before the kill.
        for (const auto& [seatNumber, name] : seatLines(resumedOutput))
            QCOMPARE(name, nameAtSeat.value(seatNumber));
        // A finished draft's journal goes once its logs are written.
        QVERIFY(t.logs.entryList({QStringLiteral("*.journal")}, QDir::Files).isEmpty());

        // What every bot opened first in each round: the packs as dealt.
        QMap<QString, QStringList> opened;  // "<name> <round>" (Booster) or "<round>" (Rochester)
        QStringList picked;
        for (int i = 0; i < kSeats; ++i) {
            QStringList output = i == 0 ? firstBotLines : QStringList();
            const QString botEnd = finish(*t.bots[size_t(i)], output);
            QVERIFY2(botEnd.isEmpty(), qPrintable(botEnd));
            const BotRecord r = parseBot(t.names.at(i), output);
            QCOMPARE(r.picks.size(), qsizetype(kPicks));
            const QString log = t.logOf(t.names.at(i));
            QVERIFY2(!log.isEmpty(), qPrintable(t.names.at(i) + QStringLiteral(" has not one log")));
            QCOMPARE(cardNames(r.picks), loggedPicks(log));
            picked += r.picks;
            for (auto it = r.opened.cbegin(); it != r.opened.cend(); ++it) {
                const QString key = rochester ? it.key() : t.names.at(i) + QLatin1Char(' ') + it.key();
                if (!opened.contains(key))
                    opened.insert(key, it.value());
            }
        }
        QCOMPARE(opened.size(), qsizetype(3 * kSeats));
        // The packs of the journal are the ones the seats were handed, after the resume as before.
        for (qsizetype k = 0; k < promised.size(); ++k) {
            const int packNumber = int(k / kSeats) + 1;
            const QString key = rochester ? QStringLiteral("%1:%2").arg(packNumber).arg(k % kSeats + 1)
                                          : nameAtSeat.value(int(k % kSeats)) + QLatin1Char(' ') + QString::number(packNumber);
            QCOMPARE(opened.value(key), promised.at(k));
        }
        // Every card dealt was taken exactly once.
        QStringList dealt;
        for (const QStringList& pack : std::as_const(opened))
            dealt += pack;
        std::sort(dealt.begin(), dealt.end());
        std::sort(picked.begin(), picked.end());
        QCOMPARE(picked.size(), qsizetype(kSeats * kPicks));
        QCOMPARE(picked, dealt);
    }

    // A service started again finds a journal it cannot take (its set is gone): it says why,
    // leaves the journal for a look, and opens a new table.
    void resumeIfAnyPassesOverAJournalItCannotTake()
    {
        QTemporaryDir work;
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("logs"))));
        const QString journal = work.filePath(QStringLiteral("logs/draft 2026-12-19 000000.journal"));
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("QUILLMOOR JOURNAL 1\nOPTS|B|3|0|0|0|0|15|0|60\nSETS|Nowhere|Nowhere|Nowhere|||\n"
                   "SEAT|0|1|Ann\nSEAT|1|2|Bob\n");
        file.close();
        QProcess host;
        QStringList output;
        QVERIFY2(startHost(host, work, {QStringLiteral("--resume-if-any")}, output) != 0, qPrintable(output.join(QLatin1Char('\n'))));
        const QStringList refused = output.filter(QStringLiteral("not resumed: ") + journal + QStringLiteral(": Pack 1: Nowhere"));
        QCOMPARE(refused.size(), 1);
        QVERIFY(output.filter(QStringLiteral("resumed at pack")).isEmpty());
        QVERIFY(QFile::exists(journal));
        host.kill();
        QVERIFY(ended(host));
    }

    // Arguments the host cannot run with: a message naming the fault and a non-zero status.
    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString packs = QStringLiteral("Marrowdeep,Saltglass Coast,Marrowdeep");
        QTest::newRow("port not a number") << QStringList{"--port", "abc", "--packs", packs} << "--port abc: Bad port";
        QTest::newRow("port too low") << QStringList{"--port", "1000", "--packs", packs}
                                      << "--port 1000: Use a port greater than 1000";
        QTest::newRow("no packs") << QStringList{"--port", "5999"} << "--packs is required";
        QTest::newRow("two packs") << QStringList{"--port", "5999", "--packs", "Marrowdeep,Marrowdeep"}
                                   << "--packs takes 3 to 6 set names, got 2";
        QTest::newRow("unknown set") << QStringList{"--port", "5999", "--packs", "Marrowdeep,Nowhere,Marrowdeep"}
                                     << "--packs: no set data file";
        QTest::newRow("seconds for a booster draft") << QStringList{"--port", "5999", "--packs", packs, "--seconds", "10"}
                                                     << "--seconds and --untimed are for a Rochester draft";
        QTest::newRow("seconds out of range")
            << QStringList{"--port", "5999", "--packs", packs, "--rochester", "--seconds", "31"} << "--seconds takes 1 to 30, got 31";
        QTest::newRow("start at nine") << QStringList{"--port", "5999", "--packs", packs, "--start-at", "9"}
                                       << "--start-at takes 1 to 8 players, got 9";
        QTest::newRow("listen on a name") << QStringList{"--port", "5999", "--packs", packs, "--listen", "localhost"}
                                          << "--listen: \"localhost\" is not an IPv4 address";
        QTest::newRow("wait without resume") << QStringList{"--port", "5999", "--packs", packs, "--wait", "5"}
                                             << "--wait is for a resumed draft (--resume)";
        QTest::newRow("both resumes") << QStringList{"--port", "5999", "--resume", "--resume-if-any"}
                                      << "--resume and --resume-if-any are one or the other";
        QTest::newRow("resume a missing journal") << QStringList{"--port", "5999", "--resume", "nowhere.journal"}
                                                  << "--resume nowhere.journal: no such file";
        QTest::newRow("pack size out of range") << QStringList{"--port", "5999", "--packs", packs, "--pack-size", "8"}
                                                << "--pack-size takes 9 to 15, got 8";
        QTest::newRow("pack size without a cube") << QStringList{"--port", "5999", "--packs", packs, "--pack-size", "12"}
                                                  << "--pack-size is for a cube's packs, and none of --packs is a cube";
        QTest::newRow("unknown option") << QStringList{"--port", "5999", "--packs", packs, "--colour"} << "Unknown option 'colour'";
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir work;
        QProcess host;
        host.start(hostProgram(), arguments + QStringList{"--sets", setsFolder(), "--settings", work.filePath("host.ini")});
        QVERIFY(ended(host));
        QCOMPARE(host.exitCode(), 2);
        const QString err = QString::fromLatin1(host.readAllStandardError());
        QVERIFY2(err.startsWith("quillmoor-host: " + message), qPrintable(err));
        QVERIFY(host.readAllStandardOutput().isEmpty());
        // Nothing was stored.
        QVERIFY(!QFile::exists(work.filePath("host.ini")));
    }

    // The start check refuses a set that cannot fill a pack: its reason, and status 1.
    void stopsWhenTheStartCheckRefuses()
    {
        QTemporaryDir work;
        const QString sets = work.filePath("sets");
        QVERIFY(QDir().mkpath(sets));
        // One rare a pack, and no rare to be had.
        SetFixtures::write(sets, "Hollow.nd",
                           SetFixtures::dataFile(1, 1, 1, SetFixtures::pool("Hollow C", 3, "-", "G")
                                                              + SetFixtures::pool("Hollow U", 3, "=", "U")));
        const quint16 port = freePort(addresses());
        QProcess host;
        host.start(hostProgram(), {"--port", QString::number(port), "--packs", "Hollow,Hollow,Hollow", "--start-at", "1",
                                   "--listen", "127.0.0.1,127.0.0.2", "--sets", sets, "--settings", work.filePath("host.ini")});
        QVERIFY(host.waitForStarted());
        QProcess bot;
        QVERIFY(host.waitForReadyRead(kDeadlineMs));
        bot.start(botProgram(), {"--port", QString::number(port), "--delay", "0", "--decks", work.path(), "Ann@127.0.0.2"});
        QVERIFY(ended(host));
        const QString err = QString::fromLatin1(host.readAllStandardError());
        QCOMPARE(host.exitCode(), 1);
        QVERIFY2(err.startsWith("quillmoor-host: Pack 1: Hollow"), qPrintable(err));
        // The player was told the table is closed and left on its own.
        QVERIFY(ended(bot));
        QCOMPARE(bot.exitCode(), 0);
    }

    // A port another program holds: the window's "Bad port", and status 1.
    void refusesAPortInUse()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost));
        QTemporaryDir work;
        QProcess host;
        host.start(hostProgram(), {"--port", QString::number(holder.serverPort()), "--packs",
                                   "Marrowdeep,Saltglass Coast,Marrowdeep", "--listen", "127.0.0.1", "--sets",
                                   setsFolder(), "--settings", work.filePath("host.ini")});
        QVERIFY(ended(host));
        QCOMPARE(host.exitCode(), 1);
        QVERIFY(QString::fromLatin1(host.readAllStandardError()).startsWith("quillmoor-host: Bad port: port "));
    }
};

QTEST_GUILESS_MAIN(TestFullSizeDrafts)
#include "tst_fullsize_drafts.moc"
