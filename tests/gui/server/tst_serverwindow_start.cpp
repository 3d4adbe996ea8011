/*
 * Drives the server window through its own widgets and checks what a click on cmdStart does to the
 * options, the stored settings, the prompts and the server. A Host supplies the desktop with a
 * fake listener and a recording prompter; its window() opens the port once, and seatRows() lets
 * fake connections join through that listener. The tests then click, and read the outcome from the
 * widgets, the settings, prompter.shown, the server's state and the text each connection received.
 * Order matters: settings, journal files and the answer to a question asked on listening must be
 * ready before the first window() call, and answers to later questions before the action that
 * raises them.
 */
#include "Widgets.h"
#include "HostDesktop.h"
#include "JoinAs.h"
#include "SetFolder.h"

#include "core/cards/SetData.h"
#include "core/chat/ChatLog.h"
#include "gui/server/ActivityLight.h"
#include "gui/server/SeatFixingWindow.h"
#include "core/draft/DraftEngine.h"
#include "core/server/DraftServer.h"
#include "gui/server/ServerWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

using Kind = FakePrompter::Kind;

// A host whose server window listens without a local client, with the set "Mirage" chosen
// for every pack and its file in the working directory.
struct Host : HostDesktop {
    // Its path is also where the tests look for the draftlogs folder, next to the set files.
    SetFolder sets;
    // Index equals row as long as seatRows() is called once per Host: a second call would append
    // its connections after the first ones. Connections that were closed stay in the list, so the
    // index of the others does not shift.
    QList<FakeConnection*> players;

    // Runs before window() first asks for the window. A test that needs other settings overwrites
    // them between this constructor and that first call.
    Host()
    {
        settings().write("Sets", "1", "Mirage");
        // The stored keys count packs from 1 to 6, while the matching cboPack lists are numbered 0
        // to 5.
        for (int pack = 1; pack <= 6; ++pack)
            settings().write("Server", QStringLiteral("Pack%1").arg(pack), "Mirage");
        sets.addSet(QStringLiteral("Mirage"));
    }

    // Opens the port on the first call and just returns the window afterwards, so tests and
    // seatRows() can both call it in either order. That first call may already raise a question,
    // as it does when an interrupted draft is found.
    ServerWindow& window()
    {
        ServerWindow& w = desktop->get<ServerWindow>();
        if (!opened_) {
            opened_ = true;
            // With the timer stopped no waiting time passes by itself; a test that needs a tick
            // calls pokeTick() and knows exactly how many there were.
            w.server().tmrPoke().stop();
            // Shown for real because several tests check isVisible(), which is false for the
            // children of a hidden window.
            w.show();
            // Port and client choice are set before the click, since the click is what acts on
            // them.
            child<QLineEdit>(&w, "txtPort")->setText(QStringLiteral("5252"));
            child<QCheckBox>(&w, "chkClient")->setChecked(false);
            child<QPushButton>(&w, "cmdOpenPort")->click();
        }
        return w;
    }

    // The cast is unchecked and holds only while the session was built with a ScriptedRandom.
    // Values have to be scripted before the click that draws them.
    ScriptedRandom& random() { return static_cast<ScriptedRandom&>(session->random()); }

    // Players in the rows given (0..7); the rows between them are left free.
    void seatRows(const QList<int>& rows)
    {
        // The port must be open before anyone can knock. The rows have to be given in ascending
        // order and must not be empty, because rows.last() sets how many players join.
        window();
        // Everyone up to the last row joins first, so that player number and row agree. For {0, 2,
        // 3} P0 to P3 join, and then P1 leaves, which makes row 1 the hole.
        for (int row = 0; row <= rows.last(); ++row) {
            FakeConnection* c = listener->knock(QStringLiteral("10.0.0.%1").arg(row + 1));
            c->deliver(joinAs(QStringLiteral("P%1").arg(row)));
            players.append(c);
        }
        // A separate pass after all have joined: a row freed earlier could be given to the next
        // player who joins, and the hole would close again.
        for (int row = 0; row <= rows.last(); ++row) {
            if (!rows.contains(row))
                players.at(row)->closeFromPeer();
        }
        // Empties what was sent during joining, so that the next take() in a test returns only
        // what came after this point.
        for (FakeConnection* c : players)
            c->take();
    }

private:
    // Keeps window() from clicking cmdOpenPort a second time.
    bool opened_ = false;
};

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data fills the table of rows for
// the slot named before it. Each test builds its own Host, so no player, setting or window state
// is handed from one to the next or from one row to the next.
class TestServerWindowStart : public QObject {
    Q_OBJECT

private slots:
    void noPlayersIsRefused();
    void startLocksTheOptions();
    void optionsAreAnnouncedAndStored_data();
    void optionsAreAnnouncedAndStored();
    void holeOverrulesFixedSeats();
    void seatFixing_data();
    void seatFixing();
    void realPacksFallbackUnchecksTheBox();
    void closeIsIgnoredWhileSeatsAreFixed();
    void unusableSetsAreReported_data();
    void unusableSetsAreReported();
    void awaySeatsAreMarkedAndTheLogsAnnounced();
    void interruptedDraftIsOfferedAtListen_data();
    void interruptedDraftIsOfferedAtListen();
    void cubePackSizeIsChosenForACube();
    void olderProgramsAreNamedBeforeATimedStart_data();
    void olderProgramsAreNamedBeforeATimedStart();
    void kickDuringTheDraftMovesTheSeatOn();
    void refusedReturnsAreToldToTheHost_data();
    void refusedReturnsAreToldToTheHost();
    void aNewDraftAfterTheEnd();
};

// The refusal has to come before anything is locked or written: the options stay open, the port
// keeps listening, and DraftType is still absent from the settings.
void TestServerWindowStart::noPlayersIsRefused()
{
    Host h;
    ServerWindow& w = h.window();
    child<QPushButton>(&w, "cmdStart")->click();

    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(h.prompter.shown[0].kind, Kind::Warn);
    QCOMPARE(h.prompter.shown[0].title, QStringLiteral("Quillmoor 1.4"));
    QCOMPARE(h.prompter.shown[0].text, QStringLiteral("No valid connections"));
    QVERIFY(child<QPushButton>(&w, "cmdStart")->isEnabled());
    QVERIFY(child<QRadioButton>(&w, "optRochester")->isEnabled());
    QVERIFY(child<QComboBox>(&w, "cboPack", 0)->isEnabled());
    QVERIFY(h.listener->isListening());
    QCOMPARE(w.server().draftState(), DraftPhase::NotStarted);
    QVERIFY(!h.stored("Server", "DraftType"));
}

// Chooses a type and pack count that differ from the defaults, starts, and checks which controls
// are frozen for the length of the draft and which stay usable.
void TestServerWindowStart::startLocksTheOptions()
{
    Host h;
    h.seatRows({0, 1});
    ServerWindow& w = h.window();
    // Rochester, so that its timing controls are enabled before the start.
    child<QRadioButton>(&w, "optRochester")->click();
    // The button's index is one less than the number of packs, so index 3 asks for four packs.
    child<QRadioButton>(&w, "optPack", 3)->click();
    child<QPushButton>(&w, "cmdStart")->click();

    QVERIFY(h.prompter.shown.isEmpty());
    // Kick stays for a selected row: during the draft it moves a seat on.
    child<QListWidget>(&w, "lstNames")->setCurrentRow(0);
    QVERIFY(child<QWidget>(&w, "cmdKick")->isEnabled());
    // A failing check prints the object name, which tells which control of the list was left open.
    for (QWidget* c : {child<QWidget>(&w, "cmdStart"),
                       child<QWidget>(&w, "optBooster"), child<QWidget>(&w, "optRochester"),
                       child<QWidget>(&w, "chkTimed"), child<QWidget>(&w, "lblSecs"),
                       child<QWidget>(&w, "vsbSecs"), child<QWidget>(&w, "chkFixSeats")})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    for (int i = 0; i < 6; ++i)
        QVERIFY2(!child<QComboBox>(&w, "cboPack", i)->isEnabled(),
            qPrintable(child<QComboBox>(&w, "cboPack", i)->objectName()));
    // Of the buttons 2 to 5 only the chosen one stays enabled. The comparison with k == 3
    // therefore fails both when the choice itself is greyed and when another count can still be
    // picked.
    for (int k = 2; k < 6; ++k)
        QCOMPARE(child<QRadioButton>(&w, "optPack", k)->isEnabled(), k == 3);
    QVERIFY(child<QCheckBox>(&w, "chkReal")->isEnabled());
    QVERIFY(w.isEnabled());
    QVERIFY(h.listener->isListening());  // open for a player who comes back
    QCOMPARE(w.server().draftState(), DraftPhase::Drafting);
}

// The bar runs downwards: seconds are the top value minus the scroll position. Booster at 75 gives
// 120 - 75 = 45, Rochester at 25 gives 30 - 25 = 5. What is stored differs too: Booster keeps the
// seconds ("45"), Rochester the scroll position ("25").
void TestServerWindowStart::optionsAreAnnouncedAndStored_data()
{
    QTest::addColumn<bool>("rochester");
    QTest::addColumn<bool>("timed");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<QString>("secs");
    QTest::addColumn<QStringList>("stored");  // DraftType, Timed, Time
    // Booster: its own timer, 120 seconds at the top of the bar.
    QTest::newRow("Booster with the pick timer") << false << true << 75 << "45" << QStringList{"B", "1", "45"};
    QTest::newRow("Booster untimed") << false << false << 60 << "60" << QStringList{"B", "0", "60"};
    QTest::newRow("timed Rochester") << true << true << 25 << "5" << QStringList{"R", "1", "25"};
    QTest::newRow("untimed Rochester") << true << false << 25 << "5" << QStringList{"R", "0", "25"};
    QTest::newRow("scroll at the top: 30 seconds") << true << true << 0 << "30" << QStringList{"R", "1", "0"};
}

void TestServerWindowStart::optionsAreAnnouncedAndStored()
{
    QFETCH(bool, rochester);
    QFETCH(bool, timed);
    QFETCH(int, scroll);
    QFETCH(QString, secs);
    QFETCH(QStringList, stored);
    Host h;
    h.seatRows({0});
    ServerWindow& w = h.window();
    (rochester ? child<QRadioButton>(&w, "optRochester") : child<QRadioButton>(&w, "optBooster"))->click();
    // The type is clicked before the bar is moved, because the same position stands for different
    // seconds under each type.
    child<QCheckBox>(&w, "chkTimed")->setChecked(timed);
    child<QScrollBar>(&w, "vsbSecs")->setValue(scroll);
    // Checked before the start, so a wrong conversion in the label is told apart from a wrong
    // value handed to the server.
    QCOMPARE(child<QLabel>(&w, "lblSecs")->text(), secs);
    child<QPushButton>(&w, "cmdStart")->click();

    // What the server started with is what the controls showed; the core's tests hold the
    // announcements each setup makes.
    const DraftSetup& setup = w.server().draftSetup();
    QCOMPARE(setup.type, rochester ? DraftType::Rochester : DraftType::Booster);
    // The two types keep their timing in separate fields, and below under separate settings keys,
    // so each row checks only the pair that belongs to its type.
    QCOMPARE(rochester ? setup.timed : setup.boosterTimed, timed);
    if (rochester)
        QCOMPARE(setup.timeValue, scroll);
    else
        QCOMPARE(setup.boosterSeconds, secs.toInt());
    QCOMPARE(setup.packCount, 3);
    // All six sets are handed over even though packCount is 3; the count decides how many of them
    // are used.
    QCOMPARE(setup.packSets, QStringList(6, QStringLiteral("Mirage")));
    QCOMPARE(h.settings().read("Server", "DraftType"), stored.at(0));
    QCOMPARE(h.settings().read("Server", rochester ? "Timed" : "BoosterTimed"), stored.at(1));
    QCOMPARE(h.settings().read("Server", rochester ? "Time" : "BoosterTime"), stored.at(2));
    QCOMPARE(h.settings().read("Server", "PackCount"), QStringLiteral("3"));
    QCOMPARE(h.settings().read("Server", "FixSeats"), QStringLiteral("0"));
}

// Fixing seats needs players in adjoining rows from the top. With row 1 empty the host is
// informed, the box is cleared, and the draft starts with random seating instead of being called
// off.
void TestServerWindowStart::holeOverrulesFixedSeats()
{
    Host h;
    h.seatRows({0, 2, 3});
    ServerWindow& w = h.window();
    child<QCheckBox>(&w, "chkFixSeats")->setChecked(true);
    h.random().script({0.0});
    child<QPushButton>(&w, "cmdStart")->click();

    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(h.prompter.shown[0].kind, Kind::Inform);
    QCOMPARE(h.prompter.shown[0].title, QStringLiteral("Quillmoor 1.4"));
    QCOMPARE(h.prompter.shown[0].text, QStringLiteral("Can't fix seat with connection hole."));
    QVERIFY(!child<QCheckBox>(&w, "chkFixSeats")->isChecked());
    QVERIFY(!h.desktop->isShowing<SeatFixingWindow>());
    QVERIFY(w.isEnabled());
    QCOMPARE(w.server().playerCount(), 3);
    // Seats close up over the hole: rows 0, 2 and 3 get seats 0, 1 and 2.
    QCOMPARE(w.server().seatOfSlot(0), 0);  // r = 0: the rows in order
    QCOMPARE(w.server().seatOfSlot(2), 1);
    QCOMPARE(w.server().seatOfSlot(3), 2);
    // The setting keeps what the host had ticked, although the box itself has been cleared by now.
    QCOMPARE(h.settings().read("Server", "FixSeats"), QStringLiteral("1"));
}

// Closing the window must seat the players just as OK does, so both rows expect the same order. In
// the last row the click on seat 5, which shows "-", must leave seat 1 where it was.
void TestServerWindowStart::seatFixing_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<bool>("closeWindow");
    QTest::addColumn<QStringList>("captions");  // seats 0, 1, 2 after the clicks
    QTest::addColumn<QList<int>>("order");      // the row seated at seats 0, 1, 2
    const QStringList rows{"P0", "P1", "P2"};
    QTest::newRow("OK without swaps") << QList<int>{} << false << rows << QList<int>{0, 1, 2};
    QTest::newRow("window closed") << QList<int>{} << true << rows << QList<int>{0, 1, 2};
    QTest::newRow("seats 0 and 2 swapped") << QList<int>{0, 2} << false << QStringList{"P2", "P1", "P0"}
                                           << QList<int>{2, 1, 0};
    QTest::newRow("a free seat cannot be clicked") << QList<int>{1, 5} << false << rows << QList<int>{0, 1, 2};
}

// The start stops halfway: the server window is disabled and nobody is seated until the seat
// window is gone. Two clicks on filled seats exchange their players.
void TestServerWindowStart::seatFixing()
{
    QFETCH(QList<int>, clicks);
    QFETCH(bool, closeWindow);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, order);
    Host h;
    h.seatRows({0, 1, 2});
    ServerWindow& w = h.window();
    child<QCheckBox>(&w, "chkFixSeats")->setChecked(true);
    // Scripted to give a different order from the expected one, so a draft that ignored the host's
    // arrangement would fail the rows that keep P0, P1, P2.
    h.random().script({0.99});  // random seating would reverse the rows
    child<QPushButton>(&w, "cmdStart")->click();

    QVERIFY(h.prompter.shown.isEmpty());
    SeatFixingWindow* fix = h.desktop->existing<SeatFixingWindow>();
    QVERIFY(fix && fix->isVisible());
    QVERIFY(!w.isEnabled());
    const QStringList filled{"P0", "P1", "P2", "-", "-", "-", "-", "-"};
    for (int seat = 0; seat < 8; ++seat)
        QCOMPARE(child<QLabel>(fix, "lblSeat", seat)->text(), filled.at(seat));
    for (const int seat : clicks)
        QTest::mouseClick(child<QLabel>(fix, "lblSeat", seat), Qt::LeftButton);
    // The captions are compared before the window goes away, which separates a failed swap from a
    // failed handover to the server.
    for (int seat = 0; seat < 3; ++seat)
        QCOMPARE(child<QLabel>(fix, "lblSeat", seat)->text(), captions.at(seat));
    QCOMPARE(w.server().playerCount(), 0);  // nothing is seated while the host arranges the table
    if (closeWindow)
        fix->close();
    else
        child<QPushButton>(fix, "cmdOK")->click();

    // The pointer is used after closing, so the seat window must be hidden and not deleted at that
    // moment.
    QVERIFY(!fix->isVisible());
    QVERIFY(w.isEnabled());
    QCOMPARE(w.server().playerCount(), 3);
    // slotOfSeat() counts rows from 1, while the order column counts from 0. For {2, 1, 0} the
    // seats 0, 1 and 2 must return 3, 2 and 1.
    for (int seat = 0; seat < 3; ++seat)
        QCOMPARE(w.server().slotOfSeat(seat), order.at(seat) + 1);
}

// The box is ticked, yet starting with this set clears it again. Here the setting follows the
// cleared box and is stored as 0, unlike FixSeats, which keeps the host's tick. The box stays
// enabled during the draft.
void TestServerWindowStart::realPacksFallbackUnchecksTheBox()
{
    Host h;
    h.seatRows({0, 1});
    ServerWindow& w = h.window();
    auto* chkReal = child<QCheckBox>(&w, "chkReal");
    chkReal->click();
    QVERIFY(chkReal->isChecked());
    child<QPushButton>(&w, "cmdStart")->click();

    QVERIFY(!chkReal->isChecked());
    QVERIFY(chkReal->isEnabled());
    QCOMPARE(h.settings().read("Server", "Reality"), QStringLiteral("0"));
}

// The disabled window does not react to its close button; the draft waits for the seating.
void TestServerWindowStart::closeIsIgnoredWhileSeatsAreFixed()
{
    Host h;
    h.seatRows({0, 1});
    ServerWindow& w = h.window();
    child<QCheckBox>(&w, "chkFixSeats")->setChecked(true);
    child<QPushButton>(&w, "cmdStart")->click();
    SeatFixingWindow* fix = h.desktop->existing<SeatFixingWindow>();
    QVERIFY(fix && fix->isVisible());

    // QWidget::close() returns false when the close is refused. No question may appear either, and
    // the desktop must not end.
    QVERIFY(!w.close());
    QVERIFY(h.prompter.shown.isEmpty());
    QVERIFY(w.isVisible());
    QVERIFY(!h.desktop->hasEnded());
    QCOMPARE(w.server().playerCount(), 0);  // the draft still waits for the seating

    // Confirming afterwards shows that the refused close did not disturb the pending start: both
    // players are seated in row order.
    child<QPushButton>(fix, "cmdOK")->click();
    QVERIFY(w.isEnabled());
    QCOMPARE(w.server().playerCount(), 2);
    QCOMPARE(w.server().slotOfSeat(0), 1);
    QCOMPARE(w.server().slotOfSeat(1), 2);
}

// One line is expected for each pack in use. Six packs are affected, but with three chosen only
// packs 1 to 3 may be named.
void TestServerWindowStart::unusableSetsAreReported_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    const QString dash = QStringLiteral(" \u2014 ");
    QTest::newRow("no set chosen") << "none chosen"
                                              << "Pack 1: no set chosen\nPack 2: no set chosen\nPack 3: no set chosen";
    // {looked}: the folders the set was looked for in, named once the test has its own.
    QTest::newRow("missing file") << "missing" << "Pack 1: Mirage" + dash + "Mirage.nd cannot be read{looked}\n"
                                                      "Pack 2: Mirage" + dash + "Mirage.nd cannot be read{looked}\n"
                                                      "Pack 3: Mirage" + dash + "Mirage.nd cannot be read{looked}";
    QTest::newRow("broken file") << "broken" << "Pack 1: Mirage" + dash + "Mirage.nd is broken: its card list has no END\n"
                                                    "Pack 2: Mirage" + dash + "Mirage.nd is broken: its card list has no END\n"
                                                    "Pack 3: Mirage" + dash + "Mirage.nd is broken: its card list has no END";
}

void TestServerWindowStart::unusableSetsAreReported()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    Host h;
    // The two-argument arg() fills both places in one pass, so a percent sign within the first
    // path is not taken for a placeholder.
    text.replace(QStringLiteral("{looked}"), QStringLiteral(" (looked in %1 and %2)")
                                                 .arg(QDir::toNativeSeparators(h.sets.path()),
                                                      QDir::toNativeSeparators(SetData::userSetsFolder())));
    // An empty choice stored by the host wins over the first run's default set.
    if (fault == QLatin1String("none chosen")) {
        // Has to precede seatRows(), which opens the window.
        for (int pack = 1; pack <= 6; ++pack)
            h.settings().write("Server", QStringLiteral("Pack%1").arg(pack), QString());
    }
    h.seatRows({0, 1});
    ServerWindow& w = h.window();
    const QString file = h.sets.path() + QStringLiteral("/Mirage.nd");
    // The file is spoiled only after the window is open and the players have joined, so it is the
    // click on Start that must discover the fault.
    if (fault == QLatin1String("missing"))
        QVERIFY(QFile::remove(file));
    if (fault == QLatin1String("broken"))
        QVERIFY(SetFixtures::write(h.sets.path(), QStringLiteral("Mirage.nd"), SetFixtures::dataFile(0, 0, 1, {}, false)));
    auto* cmdStart = child<QPushButton>(&w, "cmdStart");
    cmdStart->click();

    // All unusable packs share a single warning; three separate ones would fail here.
    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(h.prompter.shown[0].kind, Kind::Warn);
    QCOMPARE(h.prompter.shown[0].title, QStringLiteral("Error"));
    QCOMPARE(h.prompter.shown[0].text, text);
    // Nothing stored, sent or locked: the window is ready to be corrected.
    QVERIFY(!h.desktop->hasEnded());
    QVERIFY(w.isVisible());
    QVERIFY(h.listener->isListening());
    QVERIFY(!h.stored("Server", "DraftType"));
    QVERIFY(!h.stored("Server", "PackCount"));
    // Joining texts were already emptied by seatRows(), so an empty string means the failed start
    // sent the players nothing.
    for (FakeConnection* c : h.players)
        QCOMPARE(c->take(), QString());
    QVERIFY(cmdStart->isEnabled());
    QVERIFY(child<QRadioButton>(&w, "optRochester")->isEnabled());
    for (int i = 0; i < 3; ++i)
        QVERIFY(child<QComboBox>(&w, "cboPack", i)->isEnabled());
    QCOMPARE(w.server().draftState(), DraftPhase::NotStarted);

    // The host corrects the packs and starts again.
    h.sets.addSet(QStringLiteral("Mirage"));
    // Needed for the row without a choice. findText() returns -1 for an unknown name, which would
    // clear the list and make the second start fail as well.
    for (int i = 0; i < 3; ++i) {
        QComboBox* pack = child<QComboBox>(&w, "cboPack", i);
        pack->setCurrentIndex(pack->findText(QStringLiteral("Mirage")));
    }
    cmdStart->click();
    // Still the one warning from the first attempt: the second start raised no prompt.
    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(w.server().draftState(), DraftPhase::Drafting);
    QVERIFY(h.players.at(0)->take().startsWith(QLatin1String("STATDraft in progress~")));
    QVERIFY(!cmdStart->isEnabled());
}

// A seat drafting on its own is marked in the player list until its player is back; when the
// draft ends the host is told where the logs went.
void TestServerWindowStart::awaySeatsAreMarkedAndTheLogsAnnounced()
{
    Host h;
    ServerWindow& w = h.window();
    h.seatRows({0, 1});
    child<QPushButton>(&w, "cmdStart")->click();
    h.players.at(0)->closeFromPeer();
    auto* lstNames = child<QListWidget>(&w, "lstNames");
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral("P0 (away)"));
    QCOMPARE(lstNames->item(1)->text(), QStringLiteral("P1"));
    QVERIFY(!child<ActivityLight>(&w, "shaLight", 0)->isVisible());

    // Without its key the player comes back only when the host says yes.
    FakeConnection* back = h.listener->knock(QStringLiteral("10.0.0.9"));
    back->deliver(QStringLiteral("BACKP0~"));
    // Waits with QTRY because the question and the return are handled as events run. No answer is
    // scripted, so the prompter's own answer has to be yes.
    QTRY_COMPARE(lstNames->item(0)->text(), QStringLiteral("P0"));
    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(h.prompter.shown.at(0).kind, Kind::Ask);
    // The host reads seats counted from 1, hence the + 1 on the seat number, which starts at 0.
    QCOMPARE(h.prompter.shown.at(0).text,
             QStringLiteral("P0 wants to take back seat %1 \u2014 allow?").arg(w.server().seatOfSlot(0) + 1));
    QVERIFY(child<ActivityLight>(&w, "shaLight", 0)->isVisible());
    // Cleared so that the later comparison of texts() sees the notice about the logs alone.
    h.prompter.shown.clear();

    // With both seats away nobody is left to wait for, and the remaining picks are made at once:
    // the phase is Over right after the second close.
    back->closeFromPeer();
    h.players.at(1)->closeFromPeer();
    QCOMPARE(w.server().draftState(), DraftPhase::Over);
    QCOMPARE(lstNames->item(1)->text(), QStringLiteral("P1 (away)"));
    const QString folder = QDir::toNativeSeparators(QDir(h.sets.path()).filePath(QStringLiteral("draftlogs")));
    // The notice about the logs arrives through the event loop, later than the change of phase, so
    // it has to be waited for.
    QTRY_COMPARE(h.prompter.texts(), QStringList{ServerWindow::kLogsWritten + folder});
    QCOMPARE(h.prompter.shown.at(0).kind, Kind::Inform);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
}

void TestServerWindowStart::interruptedDraftIsOfferedAtListen_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// A journal left by a host that died after the first pick round of a two-seat Booster draft.
void TestServerWindowStart::interruptedDraftIsOfferedAtListen()
{
    QFETCH(bool, yes);
    Host h;
    const QDir logs(QDir(h.sets.path()).filePath(QStringLiteral("draftlogs")));
    // The folder is not there yet, and opening the journal for writing would not create it.
    QVERIFY(QDir().mkpath(logs.path()));
    QFile journal(logs.filePath(QStringLiteral("draft 2026-12-18 190556.journal")));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("QUILLMOOR JOURNAL 1\nOPTS|B|3|1|25|0|0|15|0|60\nSETS|Mirage|Mirage|Mirage|||\nSEAT|0|1|Ann\nSEAT|1|2|Bob\n"
                  "ROUN|1|0\nPACK|N|0|GA|GB|GC|\nPACK|N|0|GD|GE|GF|\nPICK|0|1\nPICK|1|0\n");
    // Closed before the window opens, so that the whole text is on disk when it is read.
    journal.close();
    // Scripted ahead of window(), because the question is asked while the port is being opened.
    h.prompter.answers = {yes};

    ServerWindow& w = h.window();
    // Each seat has one pick in the journal's first pack, so the draft stands at pack 1, pick 2.
    QCOMPARE(h.prompter.texts(), QStringList{QStringLiteral("Continue the draft that was interrupted at pack 1, pick 2?")});
    QCOMPARE(h.prompter.shown.at(0).kind, Kind::Ask);
    auto* cmdGoOn = child<QPushButton>(&w, "cmdGoOn");
    auto* cmdStart = child<QPushButton>(&w, "cmdStart");
    auto* lstNames = child<QListWidget>(&w, "lstNames");
    // Declining leaves the ordinary start in place: nothing is restored and cmdGoOn stays hidden.
    if (!yes) {
        QCOMPARE(w.server().draftState(), DraftPhase::NotStarted);
        QVERIFY(cmdStart->isVisible() && cmdStart->isEnabled());
        QVERIFY(!cmdGoOn->isVisible());
        return;
    }
    QCOMPARE(w.server().draftState(), DraftPhase::Drafting);
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral("Ann (away)"));
    QCOMPARE(lstNames->item(1)->text(), QStringLiteral("Bob (away)"));
    QVERIFY(cmdGoOn->isVisible());
    QVERIFY(!cmdStart->isVisible());
    // The seats hold their packs until the host lets them go on.
    QCOMPARE(w.server().engine()->record().taken(0), QStringList{QStringLiteral("GB")});
    QCOMPARE(w.server().engine()->packInHand(0), (QStringList{QStringLiteral("GE"), QStringLiteral("GF")}));
    // Both seats away: the table runs to its end, the packs after the journal's drawn afresh.
    cmdGoOn->click();
    QVERIFY(!cmdGoOn->isVisible());
    QCOMPARE(w.server().draftState(), DraftPhase::Over);
    // Two packs of three cards shared by two seats give seat 0 three cards in the first round. The
    // two packs that follow add three each, which makes nine.
    QCOMPARE(w.server().engine()->record().taken(0).size(), 9);
}

// The pack size control is open while a pack in use is a cube, and its packs are dealt that size.
void TestServerWindowStart::cubePackSizeIsChosenForACube()
{
    Host h;
    // Listed as a second set so that the pack lists offer it. The listed name has a space, the
    // file name has none, and the cards carry the latter.
    h.settings().write("Sets", "2", "My Cube");
    h.sets.addCube(QStringLiteral("MyCube"), 150);
    h.seatRows({0, 1});
    ServerWindow& w = h.window();
    auto* size = child<QSpinBox>(&w, "spnPackSize");
    const auto choose = [&](int list, const char* set) {
        QComboBox* pack = child<QComboBox>(&w, "cboPack", list);
        pack->setCurrentIndex(pack->findText(QLatin1String(set)));
    };
    QCOMPARE(size->value(), 15);
    QCOMPARE(size->minimum(), 9);
    QCOMPARE(size->maximum(), 15);
    QVERIFY(!size->isEnabled());
    choose(5, "My Cube");  // beyond the three packs of the draft
    QVERIFY(!size->isEnabled());
    // Six packs bring the last list, where the cube was chosen, into use; going back to three
    // takes it out again. The control must follow the pack count as well as the choice of set.
    child<QRadioButton>(&w, "optPack", 5)->click();
    QVERIFY(size->isEnabled());
    child<QRadioButton>(&w, "optPack", 2)->click();
    QVERIFY(!size->isEnabled());
    choose(0, "My Cube");
    QVERIFY(size->isEnabled() && child<QLabel>(&w, "lblPackSize")->isEnabled());

    size->setValue(9);
    child<QPushButton>(&w, "cmdStart")->click();
    QVERIFY(h.prompter.shown.isEmpty());
    QVERIFY(!size->isEnabled());
    const QString heard = h.players.at(0)->take();
    const qsizetype boos = heard.indexOf(QLatin1String("BOOS"));
    QVERIFY2(boos >= 0, qPrintable(heard));
    // Cuts out the text between "BOOS" and the next "~". With BOOS at 20 and "~" at 120 the text
    // starts at 24 and is 120 - 20 - 4 = 96 characters long.
    const QString pack = heard.mid(boos + 4, heard.indexOf(QLatin1Char('~'), boos) - boos - 4);
    // Every card ends with a bar, so nine bars mean nine cards.
    QCOMPARE(pack.count(QLatin1Char('|')), 9);
    // One character stands before the first card's name and is skipped.
    QVERIFY2(pack.mid(1).startsWith(QLatin1String("MyCube ")), qPrintable(pack));
}

void TestServerWindowStart::olderProgramsAreNamedBeforeATimedStart_data()
{
    QTest::addColumn<bool>("anyway");
    QTest::addColumn<QString>("info");  // what the players are told
    QTest::newRow("timed anyway") << true << "INFOB160~";
    QTest::newRow("untimed") << false << "INFOB~";
}

// The answer to the question decides only about the timer: after a no the draft still starts, but
// untimed. The rows therefore differ in boosterTimed and in the INFO text, not in whether a draft
// begins.
void TestServerWindowStart::olderProgramsAreNamedBeforeATimedStart()
{
    QFETCH(bool, anyway);
    QFETCH(QString, info);
    Host h;
    ServerWindow& w = h.window();
    h.seatRows({0, 1});
    // P0's program says it shows the timer; P1's says nothing.
    h.players.at(0)->deliver(QStringLiteral("CAPSBTIM|~"));
    child<QCheckBox>(&w, "chkTimed")->setChecked(true);
    h.prompter.answers = {anyway};
    child<QPushButton>(&w, "cmdStart")->click();

    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(h.prompter.shown[0].kind, Kind::Ask);
    QCOMPARE(h.prompter.shown[0].text, QStringLiteral("P1's program is older and cannot show the pick timer\n\n")
                                           + ServerWindow::kStartTimedAnyway);
    QCOMPARE(w.server().draftSetup().boosterTimed, anyway);
    const QString heard = h.players.at(1)->take();
    QVERIFY2(heard.contains(info), qPrintable(heard));
    // Only the client that asked for it is told its clock.
    QCOMPARE(h.players.at(0)->take().contains(QLatin1String("BTIM60~BOOS")), anyway);
    QVERIFY(!heard.contains(QLatin1String("BTIM")));
}

// Kicking closes the connection but keeps the seat in the draft. The waiting times in the list
// show whose pick the table still needs.
void TestServerWindowStart::kickDuringTheDraftMovesTheSeatOn()
{
    Host h;
    ServerWindow& w = h.window();
    h.seatRows({0, 1});
    child<QPushButton>(&w, "cmdStart")->click();
    auto* lstNames = child<QListWidget>(&w, "lstNames");
    // One tick by hand counts as one second of waiting for both seats.
    w.server().pokeTick();
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral("P0 (waiting 1 s)"));
    QCOMPARE(lstNames->item(1)->text(), QStringLiteral("P1 (waiting 1 s)"));
    h.players.at(1)->take();

    lstNames->setCurrentRow(0);
    child<QPushButton>(&w, "cmdKick")->click();
    QCOMPARE(h.players.at(0)->closes, 1);
    // Its seat passed on its own at once, so the table waits for P1 alone.
    const QString heard = h.players.at(1)->take();
    QVERIFY2(heard.contains(QLatin1String("MESGP0's seat drafts on its own until they return.~")), qPrintable(heard));
    QVERIFY2(heard.contains(QStringLiteral("BSTA%1~").arg(w.server().seatOfSlot(0))), qPrintable(heard));
    QVERIFY2(heard.contains(QLatin1String("MESGKicked P0~")), qPrintable(heard));
    // P1 still has the same pick to make, so its time goes on to 2 s instead of starting again;
    // the away seat shows no time at all.
    w.server().pokeTick();
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral("P0 (away)"));
    QCOMPARE(lstNames->item(1)->text(), QStringLiteral("P1 (waiting 2 s)"));

    // An away seat has no connection to close: a second kick tells nobody anything.
    h.players.at(1)->take();
    child<QPushButton>(&w, "cmdKick")->click();
    QCOMPARE(h.players.at(1)->take(), QString());
    QCOMPARE(w.server().draftState(), DraftPhase::Drafting);
}

// The host says no, or a stranger tries a key that is not the seat's: the seat drafts on, and
// the host's chat tells who was refused, by name and address.
void TestServerWindowStart::refusedReturnsAreToldToTheHost_data()
{
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("questions");
    QTest::newRow("host says no") << QStringLiteral("BACKP0~") << 1;
    QTest::newRow("wrong key") << QStringLiteral("BACKP0|0123456789abcdef0123456789abcdef~") << 0;
}

void TestServerWindowStart::refusedReturnsAreToldToTheHost()
{
    QFETCH(QString, says);
    QFETCH(int, questions);
    Host h;
    ServerWindow& w = h.window();
    h.seatRows({0, 1});
    child<QPushButton>(&w, "cmdStart")->click();
    h.players.at(0)->closeFromPeer();
    // Used only by the row without a key; with the wrong key no question takes this answer.
    h.prompter.answers = {false};

    // The spy has to exist before the text is delivered, or a refusal made at once would go
    // uncounted.
    QSignalSpy refused(&w.server().rejoin(), &Rejoin::returnRefused);
    // Once turned away the connection is deleted as the events run.
    QPointer<FakeConnection> stranger = h.listener->knock(QStringLiteral("10.0.0.9"));
    stranger->deliver(says);
    QTRY_COMPARE(refused.count(), 1);
    QCOMPARE(h.prompter.shown.size(), questions);
    QTRY_VERIFY(stranger.isNull());
    QCOMPARE(child<QListWidget>(&w, "lstNames")->item(0)->text(), QStringLiteral("P0 (away)"));
    // The chat wraps the notice over lines of its own.
    const QString chat = h.session->chatLog().lines().join(QString());
    QVERIFY2(chat.endsWith(QStringLiteral("A return for P0's seat from 10.0.0.9 was refused.")), qPrintable(chat));
}

// The end is told in the window, and New Draft opens the options again for the next draft.
void TestServerWindowStart::aNewDraftAfterTheEnd()
{
    Host h;
    ServerWindow& w = h.window();
    h.seatRows({0, 1});
    auto* cmdStart = child<QPushButton>(&w, "cmdStart");
    auto* over = child<QLabel>(&w, "lblDraftOver");
    QCOMPARE(over->text(), QString());
    cmdStart->click();
    QVERIFY(!cmdStart->isEnabled());
    // Both seats draft on their own to the end; their players may still come for their cards.
    h.players.at(0)->closeFromPeer();
    h.players.at(1)->closeFromPeer();
    QCOMPARE(w.server().draftState(), DraftPhase::Over);
    QCOMPARE(over->text(), ServerWindow::kAwaitingCodes);
    QVERIFY(cmdStart->isEnabled());
    QCOMPARE(cmdStart->text(), QStringLiteral("&New Draft"));
    // The options stay locked after the end until New Draft is clicked, although the button itself
    // is already enabled.
    QVERIFY(!child<QRadioButton>(&w, "optRochester")->isEnabled());

    cmdStart->click();
    QCOMPARE(w.server().draftState(), DraftPhase::NotStarted);
    QCOMPARE(over->text(), QString());
    QCOMPARE(cmdStart->text(), QStringLiteral("Start Draft"));
    QVERIFY(cmdStart->isEnabled());
    for (const char* name : {"optBooster", "optRochester", "chkFixSeats"})
        QVERIFY2(child<QWidget>(&w, name)->isEnabled(), name);
    for (int i = 0; i < 3; ++i)
        QVERIFY(child<QComboBox>(&w, "cboPack", i)->isEnabled());
    QVERIFY(!child<QComboBox>(&w, "cboPack", 3)->isEnabled());  // three packs stay chosen
    auto* lstNames = child<QListWidget>(&w, "lstNames");
    // The row of the finished draft is blank again, a single space, so the next player who joins
    // gets row 0.
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral(" "));
    QVERIFY(h.listener->isListening());

    FakeConnection* next = h.listener->knock(QStringLiteral("10.0.0.5"));
    next->deliver(joinAs(QStringLiteral("Next")));
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral("Next"));
    cmdStart->click();
    // Nothing here waits for that notice, which comes through the event loop, so it may or may not
    // have arrived.
    QVERIFY(h.prompter.texts().size() <= 1);  // at most the logs of the first draft
    QCOMPARE(w.server().draftState(), DraftPhase::Drafting);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestServerWindowStart)
#include "tst_serverwindow_start.moc"
