/*
 * Drives the client's connection dialog through its real widgets: filling the boxes at opening,
 * refusing bad input, starting a connection, and returning after a failed one. Each test body
 * builds its own ClientDesktop, so settings, prompter, session and connection start fresh, while
 * the clipboard is shared by the whole process and has to be cleared between tests. A test fetches
 * the dialog from the desktop, shows it, fills it and clicks cmdConnect. It then reads the outcome
 * from the recorded prompts, the settings, the visible windows and the host given to the
 * connection, whose success or failure the test triggers itself.
 */
#include "ClientJoin.h"
#include "Widgets.h"
#include "ClientDesktop.h"

#include "gui/chat/ChatWindow.h"

#include "gui/client/ClientWindow.h"
#include "gui/client/ConnectDialog.h"
#include "core/table/DraftInfo.h"
#include "core/shell/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestConnectDialog : public QObject {
    Q_OBJECT

    static void fill(ConnectDialog& d, const QString& name, const QString& ip, const QString& port)
    {
        // setText replaces whatever the dialog put in the boxes at opening, so an empty argument
        // really leaves a box empty: the "empty port" row tests "" and not the default 5252.
        child<QLineEdit>(&d, "txtName")->setText(name);
        child<QLineEdit>(&d, "txtIP")->setText(ip);
        child<QLineEdit>(&d, "txtPort")->setText(port);
    }

private slots:
    // QtTest runs this before every test function and every data row. The dialog offers clipboard
    // text as the address, so text left by one test would turn up in the next one's txtIP.
    void init() { QApplication::clipboard()->clear(); }

    void opensFilledFromSettingsAndClipboard()
    {
        ClientDesktop d;
        // Settings and clipboard are prepared before the dialog is fetched and shown, because it
        // takes its starting values from them while opening.
        d.session->settings().write(QStringLiteral("Client"), QStringLiteral("Name"), QStringLiteral("Ann"));
        d.session->settings().write(QStringLiteral("Client"), QStringLiteral("Port"), QStringLiteral("6000"));
        QApplication::clipboard()->setText(QStringLiteral("10.1.2.3"));
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Client Connection"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtName")->text(), QStringLiteral("Ann"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtPort")->text(), QStringLiteral("6000"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtIP")->text(), QStringLiteral("10.1.2.3"));
        // The offered address is fully selected, so the first key typed replaces it instead of
        // being added to its end.
        QCOMPARE(child<QLineEdit>(&dialog, "txtIP")->selectedText(), QStringLiteral("10.1.2.3"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtName")->maxLength(), 12);
        QCOMPARE(child<QPushButton>(&dialog, "cmdConnect")->text(), QStringLiteral("&Connect"));
    }

    // With nothing stored and the clipboard cleared by init(), the port still shows 5252, so that
    // default comes from the program and not from the settings.
    void opensWithDefaultsAndAnEmptyAddress()
    {
        ClientDesktop d;
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        QCOMPARE(child<QLineEdit>(&dialog, "txtName")->text(), QString());
        QCOMPARE(child<QLineEdit>(&dialog, "txtPort")->text(), QStringLiteral("5252"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtIP")->text(), QString());
    }

    void refusesInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        // The rows that break two rules fix the order of the checks: name first, then address,
        // then port. Here both name and address are missing, yet only the name is reported.
        QTest::newRow("no name, no address") << "" << "" << "5252" << "Name required";
        QTest::newRow("no name") << "" << "10.0.0.1" << "5252" << "Name required";
        QTest::newRow("blank name") << "  " << "10.0.0.1" << "5252" << "Name required";
        // The tilde ends each message in the text delivered from the server, as in "HELO3~". The
        // empty address in this row shows that the character check also comes before the address
        // check.
        QTest::newRow("tilde in the name") << "A~n" << "" << "5252" << "Character ~ reserved";
        // The port "x" is bad too, so this row shows that the address is checked before the port.
        QTest::newRow("no address") << "Ann" << "" << "x" << "Server IP address required";
        QTest::newRow("letters") << "Ann" << "10.0.0.1" << "abc" << "Bad port";
        QTest::newRow("empty port") << "Ann" << "10.0.0.1" << "" << "Bad port";
        QTest::newRow("beyond 32 bits") << "Ann" << "10.0.0.1" << "99999999999" << "Bad port";
        // 70000 parses as an ordinary integer but is above 65535, the largest port. Stored
        // unchecked in the quint16 connectPort it would wrap to 4464.
        QTest::newRow("beyond a port") << "Ann" << "10.0.0.1" << "70000" << "Bad port";
        QTest::newRow("negative") << "Ann" << "10.0.0.1" << "-5" << "Bad port";
    }
    void refusesInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, message);
        ClientDesktop d;
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        fill(dialog, name, ip, port);
        child<QPushButton>(&dialog, "cmdConnect")->click();
        // Comparing the whole list proves that checking stops at the first broken rule, since a
        // second message would make the list longer.
        QCOMPARE(d.prompter.texts(), QStringList{message});
        QCOMPARE(d.prompter.shown.first().title, QStringLiteral("Error"));
        QCOMPARE(d.prompter.shown.first().kind, FakePrompter::Kind::Warn);
        QVERIFY(dialog.isVisible());
        QVERIFY(!d.desktop.hasEnded());
        QVERIFY(!d.desktop.isShowing<ClientWindow>());
        // Name and port are written to the settings only once every check has passed, so a refused
        // attempt leaves the Client section empty.
        QCOMPARE(d.session->settings().readAll(QStringLiteral("Client")).size(), 0);
        // A bad port leaves what the attempt had set, for the next attempt to overwrite.
        if (message == QLatin1String("Bad port")) {
            QCOMPARE(d.client().clientName(), name);
            QCOMPARE(d.session->draftInfo().row(DraftInfo::Addresses, 0), ip);
            // An empty host shows that the connection was never asked to start, although name and
            // address were already set.
            QCOMPARE(d.connection->connectHost, QString());
        }
    }

    // Typing stops at 15 characters; what comes from the clipboard is taken whole.
    void addressBoxLimitsTypingOnly_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        // The typed text has 16 characters, so the final 1 is dropped and 15 remain.
        QTest::newRow("typing stops at 15") << "" << false << "192.168.100.2001" << "" << "192.168.100.200";
        // The box is full at 15 characters, but the selection gives way to the first key, so all 8
        // new characters fit. A limit that ignored the selection would block them.
        QTest::newRow("typing over a selection") << "192.168.100.200" << true << "10.0.0.1" << "" << "10.0.0.1";
        QTest::newRow("a pasted host name") << "" << false << "" << "draft.example.org" << "draft.example.org";
        // The pasted name has 17 characters, already past the limit, so the x is refused and the
        // paste is not cut back. QLineEdit's own maxLength would not do here, as it also cuts
        // pasted text.
        QTest::newRow("no typing beyond a paste") << "" << false << "x" << "draft.example.org" << "draft.example.org";
    }
    void addressBoxLimitsTypingOnly()
    {
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        ClientDesktop d;
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        auto* txtIP = child<QLineEdit>(&dialog, "txtIP");
        txtIP->setText(before);
        if (selectAll)
            txtIP->selectAll();
        if (!pasted.isEmpty()) {
            // The clipboard is filled only after the dialog is open, so the text can reach the box
            // through the paste key alone. Pasting comes before typing, which the last row depends
            // on.
            QApplication::clipboard()->setText(pasted);
            QTest::keySequence(txtIP, QKeySequence::Paste);
        }
        QTest::keyClicks(txtIP, typed);
        QCOMPARE(txtIP->text(), after);
    }

    void hostNameOfferedWholeFromTheClipboard()
    {
        ClientDesktop d;
        QApplication::clipboard()->setText(QStringLiteral("draft.example.org"));
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        QCOMPARE(child<QLineEdit>(&dialog, "txtIP")->text(), QStringLiteral("draft.example.org"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtIP")->selectedText(), QStringLiteral("draft.example.org"));
        child<QLineEdit>(&dialog, "txtName")->setText(QStringLiteral("Ann"));
        child<QPushButton>(&dialog, "cmdConnect")->click();
        QCOMPARE(d.connection->connectHost, QStringLiteral("draft.example.org"));
    }

    // However the connection fails, the player is back at the dialog with what they typed,
    // and can try again.
    void connectionErrorBringsTheDialogBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("refused") << "refused";
        QTest::newRow("no answer in 10 seconds") << "no answer";
        QTest::newRow("lost after the greeting") << "lost";
    }
    void connectionErrorBringsTheDialogBack()
    {
        QFETCH(QString, how);
        ClientDesktop d;
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        fill(dialog, QStringLiteral("Ann"), QStringLiteral("10.0.0.9"), QStringLiteral("6001"));
        child<QPushButton>(&dialog, "cmdConnect")->click();
        ClientWindow& window = d.desktop.get<ClientWindow>();
        QVERIFY(window.isVisible());
        if (how == QLatin1String("refused")) {
            d.connection->fail();
        } else if (how == QLatin1String("no answer")) {
            // Calls the tick handler directly, so the test need not wait out the 10 seconds.
            d.client().link().connectTick();
        } else {
            d.connection->open();
            // Two messages arrive in one delivery, after which the chat window is showing. The
            // failure then has to hide that window as well as the client window.
            d.deliver(QStringLiteral("HELO2~MESGAnn joined~"));
            QVERIFY(d.desktop.isShowing<ChatWindow>());
            d.connection->fail();
        }
        QCOMPARE(d.prompter.texts(), QStringList{"Connection error!"});
        QCOMPARE(d.prompter.shown.first().title, QStringLiteral("Quillmoor 1.4"));
        QVERIFY(!d.desktop.hasEnded());
        QVERIFY(!window.isVisible());
        QVERIFY(!d.desktop.isShowing<ChatWindow>());
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<QLineEdit>(&dialog, "txtName")->text(), QStringLiteral("Ann"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtIP")->text(), QStringLiteral("10.0.0.9"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtPort")->text(), QStringLiteral("6001"));

        // Discards anything sent during the first attempt, so the last comparison sees only the
        // answer to HELO3.
        d.connection->take();
        child<QLineEdit>(&dialog, "txtIP")->setText(QStringLiteral("10.0.0.10"));
        child<QPushButton>(&dialog, "cmdConnect")->click();
        // The count still includes the first failure's message, so 1 means that the second attempt
        // raised none.
        QCOMPARE(d.prompter.shown.size(), 1);
        QVERIFY(!dialog.isVisible());
        QVERIFY(window.isVisible());
        QCOMPARE(d.connection->connectHost, QStringLiteral("10.0.0.10"));
        QCOMPARE(d.client().link().statusText(), QStringLiteral("Connecting..."));
        d.connection->open();
        d.deliver(QStringLiteral("HELO3~"));
        // Only the address was changed for the retry, so the join carries the name left in the box
        // from the first attempt.
        QCOMPARE(d.connection->take(), ClientJoin::text(QStringLiteral("Ann")));
    }

    // Giving up at the dialog after a failed connection keeps the places of the windows used.
    void closingAfterAnErrorSavesThePlaces()
    {
        ClientDesktop d;
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        fill(dialog, QStringLiteral("Ann"), QStringLiteral("10.0.0.9"), QStringLiteral("6001"));
        child<QPushButton>(&dialog, "cmdConnect")->click();
        ClientWindow& window = d.desktop.get<ClientWindow>();
        // Moved while visible, then hidden by the failure: the place must survive until the dialog
        // is closed.
        window.move(20, 10);
        d.connection->fail();
        QVERIFY(dialog.isVisible());
        dialog.close();
        QVERIFY(d.desktop.hasEnded());
        // The vertical place comes first and both are stored at 15 units per pixel: y 10 gives
        // 150, x 20 gives 300.
        QCOMPARE(d.session->settings().read(QStringLiteral("Forms"), QStringLiteral("Client")), QStringLiteral("150 300"));
    }

    // The connection is never opened here, so name and port are shown to be saved at the click and
    // not after the server answers.
    void connectsAndSavesTheSettings()
    {
        ClientDesktop d;
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        fill(dialog, QStringLiteral("Ann"), QStringLiteral("10.0.0.9"), QStringLiteral("6001"));
        child<QPushButton>(&dialog, "cmdConnect")->click();
        QVERIFY(d.prompter.shown.isEmpty());
        QCOMPARE(d.connection->connectHost, QStringLiteral("10.0.0.9"));
        QCOMPARE(d.connection->connectPort, quint16(6001));
        QCOMPARE(d.client().clientName(), QStringLiteral("Ann"));
        QCOMPARE(d.session->draftInfo().row(DraftInfo::Addresses, 0), QStringLiteral("10.0.0.9"));
        QCOMPARE(d.session->settings().read(QStringLiteral("Client"), QStringLiteral("Name")), QStringLiteral("Ann"));
        QCOMPARE(d.session->settings().read(QStringLiteral("Client"), QStringLiteral("Port")), QStringLiteral("6001"));
        QVERIFY(!dialog.isVisible());
        QVERIFY(d.desktop.isShowing<ClientWindow>());
        QVERIFY(!d.desktop.hasEnded());
        QCOMPARE(d.client().link().statusText(), QStringLiteral("Connecting..."));
    }

    // Unlike closingAfterAnErrorSavesThePlaces, no connection was tried before the dialog closes,
    // and the Forms section stays empty.
    void closingEndsTheProgram()
    {
        ClientDesktop d;
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        dialog.close();
        QVERIFY(d.desktop.hasEnded());
        // Placements are not saved on this way out.
        QCOMPARE(d.session->settings().readAll(QStringLiteral("Forms")).size(), 0);
    }

    void escapeEndsTheProgram()
    {
        ClientDesktop d;
        ConnectDialog& dialog = d.desktop.get<ConnectDialog>();
        dialog.show();
        // The key goes to the dialog itself. Escape is a way out separate from close(), so the
        // program's end is checked for it too.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(d.desktop.hasEnded());
    }
};

// Supplies main() with a QApplication, which the widgets and the clipboard need. The moc include
// after it is required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestConnectDialog)
#include "tst_connectdialog.moc"
