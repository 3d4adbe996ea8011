/*
 * Drives a chat session through the real windows: text is typed into named fields, buttons are
 * clicked, and the outcome is read back from each program's chat log, draft information and
 * prompter. The host opens a port, two players connect to it in turn, lines are exchanged, and one
 * player quits. What crosses the sockets arrives later, so checks that depend on it poll with the
 * QTRY macros, and plain checks follow once a poll has shown that the event got through. The joins
 * must stay in order, because the expected rows and connection numbers follow from it.
 */
#include "Widgets.h"
#include "FakePrompter.h"
#include "FreePort.h"
#include "TestSettings.h"

#include "core/Session.h"
#include "core/server/TcpListener.h"
#include "core/chat/ChatLog.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "gui/client/ConnectDialog.h"
#include "core/client/DraftClient.h"
#include "core/table/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "gui/server/ServerWindow.h"
#include "gui/app/Desktop.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <memory>

// Three copies of the program in one process, over real loopback TCP: the host's, with its
// own client, and two players joining from 127.0.0.2 and 127.0.0.3.
class TestChatEndToEnd : public QObject {
    Q_OBJECT

    struct Program {
        // Both initializers use members declared before them: options() reads settingsFile, and
        // the desktop is handed the session and the prompter.
        Program() : session(std::make_unique<Session>(options())), desktop(std::make_unique<Desktop>(*session, prompter)) {}
        Session::Options options()
        {
            Session::Options o;
            o.settingsPath = settingsFile.path();
            o.makeListener = [] { return std::make_unique<TcpListener>(loopbacks()); };
            return o;
        }
        ChatLog& chat() { return session->chatLog(); }
        QStringList infoRows(DraftInfo::Column column) { return session->draftInfo().rows(column); }
        // Goes through the chat window's own text box and the Return key, so a typed command such
        // as "/me waves" takes the same path as a player's input.
        void say(const QString& text)
        {
            ChatWindow& window = desktop->get<ChatWindow>();
            child<QLineEdit>(&window, "txtSend")->setText(text);
            QTest::keyClick(child<QLineEdit>(&window, "txtSend"), Qt::Key_Return);
        }

        // Declaration order matters here: members are built top down and destroyed bottom up, so
        // the desktop goes before the prompter and session it was given, and the settings file
        // outlives them all.
        TestSettingsFile settingsFile;
        std::unique_ptr<Session> session;
        FakePrompter prompter;
        std::unique_ptr<Desktop> desktop;
    };

    // The server window's port box holds four digits.
    static quint16 freePort() { return ::freePort(loopbacks()); }
    // The test's server listens on loopback only, on each address a player connects to.
    static QList<QHostAddress> loopbacks() { return TcpListener::loopbackAddresses(3); }

    // A failed check in here returns from this helper only; the test is marked as failed but the
    // caller carries on.
    static void join(Program& p, const QString& name, const QString& address, quint16 port)
    {
        ConnectDialog& dialog = p.desktop->get<ConnectDialog>();
        dialog.show();
        child<QLineEdit>(&dialog, "txtName")->setText(name);
        child<QLineEdit>(&dialog, "txtIP")->setText(address);
        child<QLineEdit>(&dialog, "txtPort")->setText(QString::number(port));
        child<QPushButton>(&dialog, "cmdConnect")->click();
        QVERIFY(p.prompter.shown.isEmpty());
    }

    // The first three name rows; the rows of free slots are blank.
    static QStringList threeNames(const QString& third) { return {"Host", "Bea", third}; }

private slots:
    void threePlayersChatAndOneLeaves()
    {
        Program host, bea, cy;
        const quint16 port = freePort();
        QVERIFY(port > 1000);

        ServerWindow& server = host.desktop->get<ServerWindow>();
        server.show();
        // With this box ticked, opening the port also brings up the host's client window and
        // connects it, which is why the host never goes through join().
        child<QCheckBox>(&server, "chkClient")->setChecked(true);
        child<QLineEdit>(&server, "txtName")->setText(QStringLiteral("Host"));
        child<QLineEdit>(&server, "txtPort")->setText(QString::number(port));
        child<QPushButton>(&server, "cmdOpenPort")->click();
        QVERIFY(host.prompter.shown.isEmpty());
        QVERIFY(host.desktop->isShowing<ClientWindow>());
        // Waiting here keeps the host first: connection number 1 is row 0 in the name lists, so
        // Bea gets number 2 and row 1.
        QTRY_COMPARE(host.session->client().link().statusText(), QStringLiteral("Connected as 1"));
        QTRY_COMPARE(host.chat().names().at(0), QStringLiteral("Host"));

        join(bea, QStringLiteral("Bea"), QStringLiteral("127.0.0.2"), port);
        QTRY_COMPARE(bea.session->client().link().statusText(), QStringLiteral("Connected as 2"));
        QTRY_COMPARE(bea.chat().names().at(1), QStringLiteral("Bea"));
        join(cy, QStringLiteral("Cy"), QStringLiteral("127.0.0.3"), port);

        for (Program* p : {&host, &bea, &cy}) {
            QTRY_COMPARE(p->chat().names().mid(0, 3), threeNames(QStringLiteral("Cy")));
            QTRY_COMPARE(p->infoRows(DraftInfo::Names).mid(0, 3), threeNames(QStringLiteral("Cy")));
            QVERIFY(p->desktop->isShowing<ChatWindow>());
        }
        QTRY_COMPARE(cy.chat().lines().last(), QStringLiteral("Cy has joined"));
        // Addresses reach those already there; row 0 of a joining player is the address typed.
        QCOMPARE(host.infoRows(DraftInfo::Addresses).mid(0, 3), (QStringList{"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
        QCOMPARE(bea.infoRows(DraftInfo::Addresses).mid(0, 3), (QStringList{"127.0.0.2", "127.0.0.2", "127.0.0.3"}));
        // Cy's row 1 is blank because Bea was connected before Cy arrived, while Bea's list has
        // row 2 filled by Cy's later arrival.
        QCOMPARE(cy.infoRows(DraftInfo::Addresses).mid(0, 3), (QStringList{"127.0.0.3", " ", "127.0.0.3"}));

        bea.say(QStringLiteral("hello all"));
        host.say(QStringLiteral("/me waves"));
        for (Program* p : {&host, &bea, &cy}) {
            // Only the host's line is polled for; Bea's was sent earlier and must already be in
            // the log by then.
            QTRY_VERIFY(p->chat().lines().contains(QStringLiteral("*Host waves")));
            QVERIFY(p->chat().lines().contains(QStringLiteral("<Bea> hello all")));
        }

        // Cy leaves: confirms, says DROP, and the close timer ends that program.
        cy.prompter.answers = {true};
        cy.desktop->get<ClientWindow>().close();
        QCOMPARE(cy.prompter.texts(), QStringList{"Are you sure?"});
        QTRY_VERIFY(bea.chat().lines().contains(QStringLiteral("Cy intentionally dropped.")));
        // Calling the tick directly spares the test from waiting for the timer, and it comes after
        // Bea has seen the drop message.
        cy.session->client().link().closeTick();
        QVERIFY(cy.desktop->hasEnded());

        for (Program* p : {&host, &bea}) {
            QTRY_VERIFY(p->chat().lines().contains(QStringLiteral("Cy disconnected")));
            // A freed row holds a single space, not an empty string, and the rows above it do not
            // move.
            QTRY_COMPARE(p->chat().names().mid(0, 3), threeNames(QStringLiteral(" ")));
            QCOMPARE(p->infoRows(DraftInfo::Names).mid(0, 3), threeNames(QStringLiteral(" ")));
            QCOMPARE(p->infoRows(DraftInfo::Addresses).at(2), QStringLiteral(" "));
            QCOMPARE(p->session->client().table().playerCount(), 2);
        }
        QVERIFY(host.prompter.shown.isEmpty());
        QVERIFY(bea.prompter.shown.isEmpty());

        bea.desktop->endProgram(false);
        host.desktop->endProgram(false);
    }
};

// The windows need a full widget application, so the guiless variant of this macro would not do.
QTEST_MAIN(TestChatEndToEnd)
#include "tst_chat_e2e.moc"
