/*
 * Drives the chat window through a client desktop with a fake connection: text handed to deliver()
 * plays the server, keystrokes in the send box play the user, and the session's chat log stands
 * between the two. The window's size sets the log's wrap width and line limit, and a typed line
 * comes out as a sendRequested signal instead of appearing in the list. Position and size are read
 * from the Forms section of the settings when the window is made and written back on saving.
 */
#include "Widgets.h"
#include "ClientDesktop.h"

#include "core/chat/ChatLog.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "core/shell/Settings.h"
#include "gui/base/Twips.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

class TestChatWindow : public QObject {
    Q_OBJECT

    // A connected client window, greeted as slot 1, named `name`.
    struct Fixture : ClientDesktop {
        // The order is fixed: connect, open the link, then let the server greet. The final take()
        // empties what the client has sent so far, so it cannot mix with later output.
        explicit Fixture(const QString& name = QStringLiteral("Ann"))
        {
            desktop.get<ClientWindow>().startConnection(name, QStringLiteral("10.0.0.1"), 5252);
            connection->open();
            deliver(QStringLiteral("HELO1~"));
            connection->take();
        }
        ChatWindow& chat() { return desktop.get<ChatWindow>(); }
        QStringList shownLines()
        {
            QStringList lines;
            for (int i = 0; i < child<QListWidget>(&chat(), "lstMessage")->count(); ++i)
                lines.append(child<QListWidget>(&chat(), "lstMessage")->item(i)->text());
            return lines;
        }
        void type(const QString& text)
        {
            child<QLineEdit>(&chat(), "txtSend")->setText(text);
            QTest::keyClick(child<QLineEdit>(&chat(), "txtSend"), Qt::Key_Return);
        }
    };

private slots:
    void firstLineOpensTheWindow()
    {
        Fixture f;
        QVERIFY(!f.desktop.isShowing<ChatWindow>());
        // Ann and Bob are named before any line opens the window, so this also shows that a window
        // opening late fills its names from what came earlier. The digit counts from 0: NAME1
        // fills row 1.
        f.deliver(QStringLiteral("NAME0Ann~NAME1Bob~MESGAnn has joined~"));
        ChatWindow& chat = f.chat();
        QVERIFY(chat.isVisible());
        QCOMPARE(chat.windowTitle(), QStringLiteral("Not an IRC Client"));
        QCOMPARE(f.shownLines(), QStringList{"Ann has joined"});
        auto* lstNames = child<QListWidget>(&chat, "lstNames");
        // The list has eight rows however few players there are; a free one holds a single space,
        // and DROP1 turns row 1 back into that.
        QCOMPARE(lstNames->count(), 8);
        QCOMPARE(lstNames->item(1)->text(), QStringLiteral("Bob"));
        QCOMPARE(lstNames->item(2)->text(), QStringLiteral(" "));
        f.deliver(QStringLiteral("DROP1~"));
        QCOMPARE(lstNames->item(1)->text(), QStringLiteral(" "));
        auto* lstMessage = child<QListWidget>(&chat, "lstMessage");
        QVERIFY(lstMessage->font().bold());
        QCOMPARE(lstMessage->font().styleHint(), QFont::TypeWriter);
        QCOMPARE(lstMessage->focusPolicy(), Qt::NoFocus);
    }

    void designLayout()
    {
        Fixture f;
        ChatWindow& chat = f.chat();
        QCOMPARE(chat.outerSizeTwips(), QSize(5895, 2385));
        QCOMPARE(child<QLineEdit>(&chat, "txtSend")->geometry(), Twips::rect(0, 0, 5775, 285));
        QCOMPARE(child<QListWidget>(&chat, "lstMessage")->geometry(), Twips::rect(0, 360, 4335, 1620));
        QCOMPARE(child<QListWidget>(&chat, "lstNames")->geometry(), Twips::rect(4320, 360, 1455, 1620));
        // Both numbers come from the chat window's size; resizingSnapsAndRecomputes() shows that
        // they follow it.
        QCOMPARE(f.session->chatLog().lineLimit(), 8);
        QCOMPARE(f.session->chatLog().wrapWidth(), 32);
    }

    void resizingSnapsAndRecomputes()
    {
        Fixture f;
        ChatWindow& chat = f.chat();
        chat.show();
        f.deliver(QStringLiteral("MESG") + QString(40, QLatin1Char('a')) + QStringLiteral("~"));
        // The design size is also the smallest: 3000 by 1000 is pulled up to 5895 by 2385.
        chat.setOuterSizeTwips(3000, 1000);
        QCOMPARE(chat.outerSizeTwips(), QSize(5895, 2385));

        // 540 twips are 36 pixels and buy 4 more characters, 32 to 36; 780 are 52 pixels and buy 4
        // more lines, 8 to 12. The names list keeps its width, moves right by the 540 and grows by
        // the 780.
        chat.setOuterSizeTwips(5895 + 540, 2385 + 780);
        QCOMPARE(f.session->chatLog().wrapWidth(), 36);
        QCOMPARE(f.session->chatLog().lineLimit(), 12);
        QCOMPARE(child<QListWidget>(&chat, "lstNames")->geometry(),
            Twips::rect(4335 + 540 - 15, 360, 1455, 1620 + 780));
        // Older lines keep their wrap; new ones use the new width.
        f.deliver(QStringLiteral("MESG") + QString(40, QLatin1Char('b')) + QStringLiteral("~"));
        QCOMPARE(f.shownLines(), (QStringList{QString(32, 'a'), QString(8, 'a'), QString(36, 'b'), QString(4, 'b')}));

        // Shrinking drops the oldest lines beyond the new limit.
        chat.setOuterSizeTwips(5895, 2385);
        for (int i = 0; i < 10; ++i)
            f.deliver(QStringLiteral("MESGline %1~").arg(i));
        auto* lstMessage = child<QListWidget>(&chat, "lstMessage");
        QCOMPARE(lstMessage->count(), 8);
        // All eight lines it keeps are on view, each whole, and tall enough for its font.
        for (int i = 0; i < lstMessage->count(); ++i) {
            // Row rectangles are in viewport coordinates, so contains() fails when a row is cut by
            // an edge or scrolled out.
            const QRect row = lstMessage->visualItemRect(lstMessage->item(i));
            QVERIFY2(lstMessage->viewport()->rect().contains(row), qPrintable(lstMessage->item(i)->text()));
            QVERIFY(QFontMetrics(lstMessage->font()).height() <= row.height());
        }
    }

    void enterSendsTheFormattedLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "hello" << "MESG<Ann> hello~";
        // The action form drops the brackets and the command, and the match is case-sensitive: /Me
        // goes out as plain text. Return on an empty box still sends a line with the name alone.
        QTest::newRow("action") << "/me waves" << "MESG*Ann waves~";
        QTest::newRow("capital Me") << "/Me waves" << "MESG<Ann> /Me waves~";
        QTest::newRow("empty box") << "" << "MESG<Ann> ~";
    }
    void enterSendsTheFormattedLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        Fixture f;
        f.chat().show();
        QSignalSpy sends(&f.session->chatLog(), &ChatLog::sendRequested);
        f.type(typed);
        QCOMPARE(sends.count(), 1);
        QCOMPARE(sends.at(0).at(0).toString(), sent);
        QCOMPARE(child<QLineEdit>(&f.chat(), "txtSend")->text(), QString());
        QVERIFY(f.prompter.shown.isEmpty());
        // The line shows only when the server relays it.
        QCOMPARE(f.shownLines(), QStringList());
    }

    void tildeIsReserved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::newRow("in the text") << "Ann" << "a~b";
        // The name goes into each formatted line, here <A~n> hello, so a tilde in it blocks text
        // that has none. A tilde ends a message on the wire and would cut the line in two.
        QTest::newRow("in the name") << "A~n" << "hello";
    }
    void tildeIsReserved()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        Fixture f(name);
        f.chat().show();
        QSignalSpy sends(&f.session->chatLog(), &ChatLog::sendRequested);
        f.type(typed);
        QCOMPARE(sends.count(), 0);
        QCOMPARE(f.prompter.texts(), QStringList{"Character ~ reserved"});
        QCOMPARE(f.prompter.shown.first().title, QStringLiteral("Error"));
        QCOMPARE(f.prompter.shown.first().kind, FakePrompter::Kind::Warn);
        QCOMPARE(child<QLineEdit>(&f.chat(), "txtSend")->text(), QString());
    }

    void nothingAfterTheServerCloses()
    {
        Fixture f;
        f.chat().show();
        auto* txtSend = child<QLineEdit>(&f.chat(), "txtSend");
        txtSend->setText(QStringLiteral("still here"));
        // CLOS ends the session from the server's side. The text staying in the box is the sign
        // that Return did nothing, since both a sent and a refused line empty it.
        f.deliver(QStringLiteral("CLOS~"));
        QVERIFY(!txtSend->isEnabled());
        QSignalSpy sends(&f.session->chatLog(), &ChatLog::sendRequested);
        QTest::keyClick(txtSend, Qt::Key_Return);
        QCOMPARE(txtSend->text(), QStringLiteral("still here"));
        QCOMPARE(sends.count(), 0);
        QVERIFY(f.prompter.shown.isEmpty());
    }

    void closeRule()
    {
        Fixture f;
        f.deliver(QStringLiteral("NAME0Ann~MESGhello~"));
        ChatWindow& chat = f.chat();
        // The fixture's startConnection() has put the client window on screen, and while that
        // shows, close() is turned down.
        chat.close();
        QVERIFY(chat.isVisible());

        // After the draft the client window is hidden: the chat may go, and starts afresh.
        f.desktop.get<ClientWindow>().hide();
        chat.close();
        QVERIFY(!chat.isVisible());
        QVERIFY(!f.desktop.hasEnded());
        f.deliver(QStringLiteral("MESGagain~"));
        QVERIFY(chat.isVisible());
        QCOMPARE(f.shownLines(), QStringList{"again"});
        // The players are still at the table: their names come back with the window.
        QCOMPARE(child<QListWidget>(&chat, "lstNames")->item(0)->text(), QStringLiteral("Ann"));
        f.deliver(QStringLiteral("DROP0~"));
        QCOMPARE(child<QListWidget>(&chat, "lstNames")->item(0)->text(), QStringLiteral(" "));
    }

    void placementFromTheStore_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("outer");
        // The stored position is top before left, so 150 300 gives x 20 and y 10 at 15 twips a
        // pixel. Stored sizes are width before height; 7000 is 466.67 pixels and is shown as 467,
        // which reads back as 7005.
        QTest::newRow("both") << "150 300" << "7000 3000" << QPoint(20, 10) << QSize(7005, 3000);
        QTest::newRow("bad position, size still") << "abc" << "7500 2700" << QPoint(0, 0) << QSize(7500, 2700);
        QTest::newRow("too small") << "0 0" << "100 100" << QPoint(0, 0) << QSize(5895, 2385);
        // One number is no size, so both dimensions fall back to the design size, although 6000
        // alone would be wide enough.
        QTest::newRow("width only") << "0 0" << "6000" << QPoint(0, 0) << QSize(5895, 2385);
    }
    void placementFromTheStore()
    {
        QFETCH(QString, position);
        QFETCH(QString, size);
        QFETCH(QPoint, pos);
        QFETCH(QSize, outer);
        ClientDesktop d;
        d.session->settings().write(QStringLiteral("Forms"), QStringLiteral("Message"), position);
        d.session->settings().write(QStringLiteral("Forms"), QStringLiteral("MessageSize"), size);
        ChatWindow& chat = d.desktop.get<ChatWindow>();
        QCOMPARE(chat.pos(), pos);
        QCOMPARE(chat.outerSizeTwips(), outer);
    }

    void savesPositionAndSize()
    {
        ClientDesktop d;
        ChatWindow& chat = d.desktop.get<ChatWindow>();
        chat.move(30, 45);
        chat.setOuterSizeTwips(6000 + 15, 3000);
        chat.savePlacement();
        // y 45 makes 675 and x 30 makes 450, top first. The width 6015 is exactly 401 pixels and
        // so survives the trip unrounded.
        QCOMPARE(d.session->settings().read(QStringLiteral("Forms"), QStringLiteral("Message")), QStringLiteral("675 450"));
        QCOMPARE(d.session->settings().read(QStringLiteral("Forms"), QStringLiteral("MessageSize")), QStringLiteral("6015 3000"));
    }

    // A size between two pixels is written back as stored by a window nobody resized, and a
    // chat window closed after the draft writes the stored size, not the one it had.
    void untouchedOrClosedKeepsTheStoredSize_data()
    {
        QTest::addColumn<bool>("closeAfterResize");
        QTest::newRow("never opened") << false;
        QTest::newRow("resized, then closed") << true;
    }
    void untouchedOrClosedKeepsTheStoredSize()
    {
        QFETCH(bool, closeAfterResize);
        ClientDesktop d;
        d.session->settings().write(QStringLiteral("Forms"), QStringLiteral("MessageSize"), QStringLiteral("7000 3000"));
        ChatWindow& chat = d.desktop.get<ChatWindow>();
        if (closeAfterResize) {
            chat.show();
            chat.setOuterSizeTwips(9000, 4500);
            // No connection was started here, so the client window is not showing and the chat may
            // close.
            chat.close();
            QVERIFY(!chat.isVisible());
        }
        // 7000 would come back as 7005 if it were recomputed from pixels, so the exact text shows
        // that the stored value was kept.
        d.desktop.saveForms();
        QCOMPARE(d.session->settings().read(QStringLiteral("Forms"), QStringLiteral("MessageSize")), QStringLiteral("7000 3000"));
    }
};

QTEST_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
