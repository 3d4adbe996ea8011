/*
 * Plays one complete draft and then checks what it leaves behind: picks, logs, a saved deck and
 * its code. Each stage relies on the state left by the one before, from the written settings
 * through the opened port and the joined bots to the finished draft. Results that have to cross a
 * socket are awaited with the QTRY macros, since they arrive while the event loop runs; results
 * that a click settles at once are compared directly. FakePrompter keeps the messages shown, so an
 * empty list after a step means it drew no complaint.
 */
#include "BuiltSets.h"
#include "Widgets.h"
#include "FakePrompter.h"
#include "FreePort.h"
#include "LoopbackProgram.h"

#include "Bot.h"
#include "core/Session.h"
#include "core/chat/ChatLog.h"
#include "gui/client/ClientWindow.h"
#include "core/client/DraftClient.h"
#include "gui/client/PickedCardsView.h"
#include "core/deck/DeckFile.h"
#include "gui/deck/DeckBuilderWindow.h"
#include "gui/deck/SaveDialog.h"
#include "gui/server/DraftInfoWindow.h"
#include "core/server/DraftServer.h"
#include "gui/server/ServerWindow.h"
#include "core/server/TcpListener.h"
#include "gui/app/Desktop.h"
#include "core/shell/Settings.h"

#include "core/table/DraftInfo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The host's whole program, driven through its windows as a host would: Listen with Run
// Client, two bots join, Start Draft, and the host picks with the Draft button until the draft
// is over. Real loopback TCP, packs from the demo sets the build compiled.
class TestHostedDraft : public QObject {
    Q_OBJECT
private slots:
    void hostDraftsThreePacksAgainstTwoBots();
};

void TestHostedDraft::hostDraftsThreePacksAgainstTwoBots()
{
    // Locals are destroyed in reverse order, also when a failed check returns early, so the
    // desktop goes before the session it was built on and the sets go last.
    const BuiltSets sets;
    QVERIFY(sets.entered());

    LoopbackProgram program(3);
    Session& session = *program.session;
    session.settings().write("Sets", "Set0001", "Marrowdeep");
    session.settings().write("Sets", "Set0002", "Saltglass Coast");
    session.settings().write("Server", "Pack1", "Marrowdeep");
    session.settings().write("Server", "Pack2", "Saltglass Coast");
    session.settings().write("Server", "Pack3", "Marrowdeep");
    FakePrompter prompter;
    Desktop desktop(session, prompter);
    QTemporaryDir logs;
    // Nothing here creates the draftlogs subfolder, so the file count further down also shows that
    // the program makes it.
    session.server().logs().setLogFolder(logs.filePath(QStringLiteral("draftlogs")));

    ServerWindow& server = desktop.get<ServerWindow>();
    server.show();
    // The combo boxes count from 0 and the settings from 1: index 1 shows Pack2, hence Saltglass
    // Coast.
    QCOMPARE(child<QComboBox>(&server, "cboPack", 1)->currentText(), QStringLiteral("Saltglass Coast"));
    const quint16 port = freePort(TcpListener::loopbackAddresses(3));
    QVERIFY(port > 1000);
    child<QLineEdit>(&server, "txtPort")->setText(QString::number(port));
    child<QLineEdit>(&server, "txtName")->setText(QStringLiteral("Host"));
    child<QPushButton>(&server, "cmdOpenPort")->click();
    QVERIFY(prompter.shown.isEmpty());
    QVERIFY(desktop.isShowing<DraftInfoWindow>());
    // The test leaves the Run Client box alone, so this window depends on the box's starting
    // state.
    QVERIFY(desktop.isShowing<ClientWindow>());

    Bot bea(QStringLiteral("Bea"), QStringLiteral("127.0.0.2"), port, 0);
    Bot cy(QStringLiteral("Cy"), QStringLiteral("127.0.0.3"), port, 0);
    bea.start();
    cy.start();
    // Both lists must show the bots before Start is pressed, or the draft could begin without
    // them.
    QTRY_COMPARE(server.server().players().shownNames().mid(0, 3), (QStringList{"Host", "Bea", "Cy"}));
    QTRY_COMPARE(session.draftInfo().rows(DraftInfo::Names).mid(0, 3), (QStringList{"Host", "Bea", "Cy"}));

    child<QPushButton>(&server, "cmdStart")->click();
    QVERIFY(prompter.shown.isEmpty());
    QVERIFY(!child<QPushButton>(&server, "cmdStart")->isEnabled());
    // The chat window wraps the long line at its width, keeping the space at the cut.
    QTRY_VERIFY(session.chatLog().lines().join(QString()).contains(QStringLiteral("Draft is Marrowdeep - Saltglass Coast - Marrowdeep")));

    ClientWindow& client = desktop.get<ClientWindow>();
    QPushButton* cmdDraft = child<QPushButton>(&client, "cmdDraft");
    QListWidget* lstPack = child<QListWidget>(&client, "lstPack");
    int picks = 0;
    while (client.isVisible()) {
        // The second condition covers the end: after the last pick the window hides, and waiting
        // for the button alone would time out.
        QVERIFY2(QTest::qWaitFor([&] { return cmdDraft->isEnabled() || !client.isVisible(); }, 10000), "no pack came");
        if (!client.isVisible())
            break;
        QVERIFY(lstPack->count() > 0);
        lstPack->setCurrentRow(lstPack->count() - 1);
        cmdDraft->click();
        // The click turns the button off at once, so the next wait cannot take the old pack for a
        // new one.
        QVERIFY(!cmdDraft->isEnabled());
        ++picks;
    }

    // Three packs of fifteen; the deck builder and the information window take over.
    QCOMPARE(picks, 45);
    QCOMPARE(child<QListView>(&client, "lstPickedNS")->model()->rowCount(), 45);
    QVERIFY(desktop.isShowing<DraftInfoWindow>());
    QCOMPARE(server.server().draftState(), DraftPhase::Over);
    // Two bots with 45 picks each make 90.
    QTRY_COMPARE(bea.picks() + cy.picks(), 90);
    // The host is told where the three players' logs went.
    QTRY_COMPARE(prompter.texts(), QStringList{ServerWindow::kLogsWritten + QDir::toNativeSeparators(logs.filePath(QStringLiteral("draftlogs")))});
    QCOMPARE(QDir(logs.filePath(QStringLiteral("draftlogs"))).entryList(QDir::Files).size(), 3);
    prompter.shown.clear();

    // The host builds a deck of the picks and saves it; its code comes back into row 0.
    DeckBuilderWindow& deck = desktop.get<DeckBuilderWindow>();
    QVERIFY(deck.isVisible());
    QCOMPARE(child<QLabel>(&deck, "lblSBCount")->text(), QStringLiteral("45"));
    auto* sideboard = child<QListView>(&deck, "lstSB");
    sideboard->selectAll();
    // The Select flag makes row 1 current and keeps the other rows selected; a call that replaced
    // the selection would leave Add with one card instead of 45.
    sideboard->selectionModel()->setCurrentIndex(sideboard->model()->index(1, 0), QItemSelectionModel::Select);
    child<QPushButton>(&deck, "cmdAdd")->click();
    QCOMPARE(child<QLabel>(&deck, "lblDeckCount")->text(), QStringLiteral("45"));
    QVERIFY(child<QPushButton>(&deck, "cmdSave")->isEnabled());
    child<QPushButton>(&deck, "cmdSave")->click();
    QTemporaryDir decks;
    SaveDialog& save = desktop.get<SaveDialog>();
    save.setDirectory(decks.path());
    child<QLineEdit>(&save, "txtSaveName")->setText(QStringLiteral("host.dec"));
    child<QPushButton>(&save, "cmdOK")->click();
    QVERIFY(prompter.shown.isEmpty());
    QVERIFY(!deck.isVisible());
    const auto saved = DeckFile::read(decks.filePath(QStringLiteral("host.dec")));
    QVERIFY(saved.deck);
    QCOMPARE(saved.deck->deck.size(), 45);
    // The expected code is computed from the deck read back from disk, so file and reported code
    // must agree.
    QTRY_COMPARE(child<QListWidget>(&desktop.get<DraftInfoWindow>(), "lstCode")->item(0)->text(),
                 QString::number(DeckFile::securityCode(*saved.deck)));
    desktop.endProgram(false);
}

QTEST_MAIN(TestHostedDraft)
#include "tst_hosted_draft_e2e.moc"
