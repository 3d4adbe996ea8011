/*
 * Checks the chat log without a window or a connection: received text is cut into list lines and
 * kept up to a limit, while typed text is checked, formatted and handed out through a signal. Each
 * test builds a fresh ChatLog, so the wrapping and trimming cases rest on its starting values of
 * 32 characters and 8 lines. Spies count the signals and have to be attached before the call that
 * emits them. A test with a _data partner runs once for each row added there.
 */
#include "core/chat/ChatLog.h"

#include <QSignalSpy>
#include <QTest>

class TestChatLog : public QObject {
    Q_OBJECT

private slots:
    // A list line ends just after the last space within its first 32 characters, and that space
    // stays on the line. With no space there, the cut falls at 32. The remainder is added last,
    // even when it is empty.
    void wrapsAtTheLastSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("short line") << "Ann has joined" << QStringList{"Ann has joined"};
        QTest::newRow("empty line") << "" << QStringList{""};
        const QString seventy = QStringLiteral("<Ann> the quick brown fox jumps over the lazy dog and then runs far away");
        // Both "jumps " and "runs " end exactly on the 32nd character of their line, so the 70
        // characters split as 32 + 32 + 6.
        QTest::newRow("70 with spaces") << seventy.left(70)
                                        << QStringList{"<Ann> the quick brown fox jumps ", "over the lazy dog and then runs ",
                                                       "far aw"};
        const QString x32(32, QLatin1Char('x'));
        // Reaching 32 characters already forces a cut, so a full line is followed by an empty
        // remainder.
        QTest::newRow("exactly 32 without a space") << x32 << QStringList{x32, ""};
        QTest::newRow("longer without a space")
            << QString(70, QLatin1Char('y')) << QStringList{QString(32, 'y'), QString(32, 'y'), QString(6, 'y')};
        QTest::newRow("space exactly at 32") << QString(31, 'a') + " bc" << QStringList{QString(31, 'a') + " ", "bc"};
        QTest::newRow("space at 33 is too late") << QString(32, 'a') + " bc" << QStringList{QString(32, 'a'), " bc"};
        // The only space is the first character, so the first line is that space alone and the 40
        // letters then split as 32 + 8.
        QTest::newRow("leading space only") << " " + QString(40, 'z') << QStringList{" ", QString(32, 'z'), QString(8, 'z')};
    }
    void wrapsAtTheLastSpace()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        ChatLog chat;
        QSignalSpy shown(&chat, &ChatLog::showRequested);
        chat.Receive(text);
        QCOMPARE(chat.lines(), lines);
        // One message asks for the window once, however many list lines it became.
        QCOMPARE(shown.count(), 1);
    }

    void keepsOnlyTheLineLimit()
    {
        ChatLog chat;
        for (int i = 1; i <= 8; ++i)
            chat.Receive(QStringLiteral("line %1").arg(i));
        QCOMPARE(chat.lines().size(), 8);
        chat.Receive(QStringLiteral("line 9"));
        QCOMPARE(chat.lines().size(), 8);
        QCOMPARE(chat.lines().first(), QStringLiteral("line 2"));
        QCOMPARE(chat.lines().last(), QStringLiteral("line 9"));

        // Each list line of a wrapped chat line pushes one out.
        chat.Receive(QString(40, QLatin1Char('w')));
        QCOMPARE(chat.lines().first(), QStringLiteral("line 4"));
        QCOMPARE(chat.lines().last(), QString(8, QLatin1Char('w')));
    }

    void limitsFromTheListSize_data()
    {
        QTest::addColumn<int>("listWidth");
        QTest::addColumn<int>("listHeight");
        QTest::addColumn<int>("wrap");
        QTest::addColumn<int>("limit");
        // Width and height are differences of edges, 4335 by 1620, and give the starting limits of
        // 32 and 8.
        QTest::newRow("design size") << 5895 - 1560 << 2385 - 765 << 32 << 8;
        QTest::newRow("one more pixel rounds down") << 4335 + 15 << 1620 + 15 << 32 << 8;
        // The results go to the nearest whole number: 15 more in either direction changes nothing,
        // while 75 more width gives 33 characters and 105 more height gives a ninth line.
        QTest::newRow("past the half rounds up") << 4335 + 75 << 1620 + 105 << 33 << 9;
        QTest::newRow("larger") << 4335 + 540 << 1620 + 780 << 36 << 12;
    }
    void limitsFromTheListSize()
    {
        QFETCH(int, listWidth);
        QFETCH(int, listHeight);
        QFETCH(int, wrap);
        QFETCH(int, limit);
        QCOMPARE(ChatLog::wrapWidthFor(listWidth), wrap);
        QCOMPARE(ChatLog::lineLimitFor(listHeight), limit);
    }

    void newLimitsTrimButDoNotRewrap()
    {
        ChatLog chat;
        // The 40 letters take two list lines and the six short messages fill the rest, so all 8
        // places are used and nothing has been pushed out yet.
        chat.Receive(QString(40, QLatin1Char('a')));
        for (int i = 0; i < 6; ++i)
            chat.Receive(QStringLiteral("x"));
        // The line limit is the first argument and the wrap width the second. The old text stays
        // split at 32, and only text received from now on uses 50.
        chat.setLimits(12, 50);
        QCOMPARE(chat.lines().first(), QString(32, QLatin1Char('a')));
        chat.Receive(QString(40, QLatin1Char('b')));
        QCOMPARE(chat.lines().last(), QString(40, QLatin1Char('b')));

        // A smaller limit drops the oldest lines at once, without waiting for the next message.
        chat.setLimits(3, 50);
        QCOMPARE(chat.lines(), (QStringList{"x", "x", QString(40, 'b')}));
    }

    void formatsTypedLines_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "hello" << "<Ann> hello";
        // An action needs "/me " in lower case with its space; the name then follows a star
        // instead of standing in angle brackets.
        QTest::newRow("action") << "/me waves" << "*Ann waves";
        QTest::newRow("capital Me is plain") << "/Me waves" << "<Ann> /Me waves";
        QTest::newRow("/me without its space") << "/me" << "<Ann> /me";
        QTest::newRow("empty") << "" << "<Ann> ";
    }
    void formatsTypedLines()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QCOMPARE(ChatLog::formatLine(QStringLiteral("Ann"), typed), line);
    }

    void submitting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        // The outcome travels as an int, so the enum needs no registration as a test data type.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("sent");
        QTest::newRow("line") << "Ann" << "hi all" << int(ChatLog::Outcome::Sent) << "MESG<Ann> hi all~";
        QTest::newRow("empty box") << "Ann" << "" << int(ChatLog::Outcome::Sent) << "MESG<Ann> ~";
        // Carriage returns and line feeds are taken out before sending, and the text on both sides
        // is joined without a space.
        QTest::newRow("line breaks removed") << "Ann" << "a\r\nb\n" << int(ChatLog::Outcome::Sent) << "MESG<Ann> ab~";
        // A tilde ends a message on the wire, so one in the text or in the player's name stops the
        // whole line from being sent.
        QTest::newRow("tilde in the text") << "Ann" << "a~b" << int(ChatLog::Outcome::Reserved) << "";
        QTest::newRow("tilde in the name") << "A~n" << "/me hi" << int(ChatLog::Outcome::Reserved) << "";
    }
    void submitting()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        QFETCH(QString, sent);
        ChatLog chat;
        chat.setPlayerName(name);
        QSignalSpy sends(&chat, &ChatLog::sendRequested);
        QCOMPARE(int(chat.submit(typed)), outcome);
        // An empty expected text stands for no signal at all; an empty box still sends, because
        // its line carries the name.
        QCOMPARE(sends.count(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(sends.at(0).at(0).toString(), sent);
        QCOMPARE(ChatLog::kTildeReserved, QStringLiteral("Character ~ reserved"));
    }

    void disabledInputSendsNothing()
    {
        ChatLog chat;
        chat.setPlayerName(QStringLiteral("Ann"));
        QSignalSpy sends(&chat, &ChatLog::sendRequested);
        chat.disableInput();
        QCOMPARE(chat.submit(QStringLiteral("hello")), ChatLog::Outcome::Ignored);
        QCOMPARE(sends.count(), 0);
        // Closing the window later does not bring the input back.
        chat.reset();
        QVERIFY(!chat.inputEnabled());
    }

    void nameRowsAndReset()
    {
        ChatLog chat;
        QCOMPARE(chat.names(), QStringList(8, QStringLiteral(" ")));
        chat.setNameRow(3, QStringLiteral("Cy"));
        // The rows run from 0 to 7, so row 8 is ignored: the list compared after the reset still
        // has eight entries and no "nobody".
        chat.setNameRow(8, QStringLiteral("nobody"));
        QCOMPARE(chat.names().at(3), QStringLiteral("Cy"));
        chat.setLimits(20, 40);
        chat.Receive(QStringLiteral("hello"));
        chat.reset();
        // The players are still there when the window comes back.
        QStringList names(8, QStringLiteral(" "));
        names[3] = QStringLiteral("Cy");
        QCOMPARE(chat.names(), names);
        QVERIFY(chat.lines().isEmpty());
        // A reset empties the list and puts back the starting limits in place of 20 and 40, but
        // leaves the name rows alone.
        QCOMPARE(chat.lineLimit(), 8);
        QCOMPARE(chat.wrapWidth(), 32);
    }
};

QTEST_GUILESS_MAIN(TestChatLog)
#include "tst_chatlog.moc"
