/*
 * Tests the host's server window from its first-run defaults to the ways it can close. Host wraps
 * a desktop with a fake listener and prompter, so tests can press Listen, let players connect and
 * read which messages were shown, without a real network or dialogs. Stored settings are written
 * before the window is first requested, because it loads them when it is made. Later tests follow
 * the state onwards: listening locks the inputs, connections fill the name list, and open
 * connections or a visible deck builder change what closing does.
 */
#include "Widgets.h"
#include "FakeDeckBuilder.h"
#include "HostDesktop.h"
#include "JoinAs.h"

#include "gui/server/ActivityLight.h"
#include "gui/server/DraftInfoWindow.h"
#include "core/server/DraftServer.h"
#include "gui/server/ServerWindow.h"
#include "gui/app/LauncherWindow.h"
#include "gui/base/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

using Kind = FakePrompter::Kind;

// One emission of localClientRequested, kept by value so that a test can look at it after the
// click has returned.
struct LocalClientCall {
    QString name;
    quint16 port;
};

// A host at the server window, recording what Listen asks of the local client.
struct Host : HostDesktop {
    // The first call makes the window, so settings must be written before it. hooked_ keeps the
    // connection single: tests and listen() both call this, and a second connection would record
    // each request twice. The lambda captures this, so a Host must not be copied or moved after
    // the first call.
    ServerWindow& window()
    {
        ServerWindow& w = desktop->get<ServerWindow>();
        if (!hooked_) {
            hooked_ = true;
            // Stopped so that the timer cannot fire by itself while a test runs the event loop.
            w.server().tmrPoke().stop();
            QObject::connect(&w, &ServerWindow::localClientRequested,
                             [this](const QString& name, quint16 port) { localClients.append({name, port}); });
        }
        return w;
    }

    // Goes through the widgets as a host would, so the port box's length limit applies: "65536"
    // arrives as "6553". click() does nothing on a disabled button, so a repeated attempt works
    // only while Listen is still enabled.
    void listen(const QString& port, bool runClient, const QString& name)
    {
        ServerWindow& w = window();
        child<QLineEdit>(&w, "txtPort")->setText(port);
        child<QCheckBox>(&w, "chkClient")->setChecked(runClient);
        child<QLineEdit>(&w, "txtName")->setText(name);
        child<QPushButton>(&w, "cmdOpenPort")->click();
    }

    // Connects from the given address and delivers the join message as if it had come over the
    // network. take() then discards the server's replies, so a later take() returns just what was
    // sent after joining.
    FakeConnection* player(const QString& name, const QString& address)
    {
        FakeConnection* c = listener->knock(address);
        c->deliver(joinAs(name));
        c->take();
        return c;
    }

    QList<LocalClientCall> localClients;

private:
    bool hooked_ = false;
};

// The point is in viewport coordinates, so the click goes to the viewport. A row without a player
// can be clicked too.
void clickRow(QListWidget* list, int row)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data is not a test
// itself; it supplies the rows for the slot with the same name.
class TestServerWindow : public QObject {
    Q_OBJECT

private slots:
    void firstRunShowsTheDesignedState();
    void storedSettingsAreLoaded();
    void firstRunWithSetsIsReadyToDraft();
    void setsAreOfferedInTheInstallersOrder();
    void packListsShareOneSize();
    void unusablePackCountKeepsTheDesignedPackGroup_data();
    void unusablePackCountKeepsTheDesignedPackGroup();
    void draftOptionsFollowEachOther();
    void listen_data();
    void listen();
    void listenWithoutLocalClient();
    void listenWithLocalClient();
    void playersShowInTheList();
    void silenceAndRealPacksAreStoredOnClick();
    void closeWithoutConnections_data();
    void closeWithoutConnections();
    void closeWithConnections_data();
    void closeWithConnections();
    void fatalErrorEndsTheProgram();
    void launcherOpensTheServerWindow();
};

// Nothing is written to the settings, so what appears is the designed state. The window is never
// shown here, which matters for the visibility checks.
void TestServerWindow::firstRunShowsTheDesignedState()
{
    Host h;
    ServerWindow& w = h.window();
    QCOMPARE(w.objectName(), QStringLiteral("frmServer"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmoor Server"));
    QCOMPARE(w.size(), Twips::size(7230, 2895));

    QCOMPARE(child<QLineEdit>(&w, "txtPort")->text(), QStringLiteral("5252"));
    QCOMPARE(child<QLineEdit>(&w, "txtPort")->maxLength(), 4);
    auto* txtName = child<QLineEdit>(&w, "txtName");
    QCOMPARE(txtName->maxLength(), 12);
    QVERIFY(child<QCheckBox>(&w, "chkClient")->isChecked());
    QVERIFY(txtName->isEnabled());
    QCOMPARE(txtName->text(), QString());
    QVERIFY(child<QPushButton>(&w, "cmdOpenPort")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "cmdPing")->isEnabled());
    QVERIFY(!child<QLineEdit>(&w, "txtPing")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "cmdKick")->isEnabled());  // until a row is selected
    QVERIFY(!child<QCheckBox>(&w, "chkSilence")->isChecked());
    QVERIFY(!child<QPushButton>(&w, "cmdStart")->isEnabled());
    QCOMPARE(child<QPushButton>(&w, "cmdStart")->text(), QStringLiteral("Start Draft"));
    QCOMPARE(child<QListWidget>(&w, "lstNames")->count(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(child<QListWidget>(&w, "lstNames")->item(i)->text(), QStringLiteral(" "));
        // isVisibleTo asks whether the light would show if the window did. Plain isVisible() is
        // false for the children of an unshown window, so it would pass here whatever the light's
        // state.
        QVERIFY(!child<ActivityLight>(&w, "shaLight", i)->isVisibleTo(&w));
        QCOMPARE(child<ActivityLight>(&w, "shaLight", i)->size(), QSize(9, 9));
    }

    // Booster: the pick timer is off until the host asks for it, at 60 seconds.
    QVERIFY(child<QRadioButton>(&w, "optBooster")->isChecked());
    QVERIFY(!child<QCheckBox>(&w, "chkTimed")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "chkTimed")->isEnabled());
    QVERIFY(child<QScrollBar>(&w, "vsbSecs")->isEnabled());
    QCOMPARE(child<QLabel>(&w, "lblSecs")->text(), QStringLiteral("60"));
    child<QRadioButton>(&w, "optRochester")->click();
    QVERIFY(child<QCheckBox>(&w, "chkTimed")->isChecked());
    // For this draft type the bar holds a position, not seconds, and the label shows 30 minus it:
    // position 25 gives 5 seconds.
    QCOMPARE(child<QScrollBar>(&w, "vsbSecs")->value(), 25);
    QCOMPARE(child<QLabel>(&w, "lblSecs")->text(), QStringLiteral("5"));
    // Back to booster, so that the pack checks below run on the type the window started with.
    child<QRadioButton>(&w, "optBooster")->click();
    QVERIFY(!child<QCheckBox>(&w, "chkFixSeats")->isChecked());
    QVERIFY(!child<QCheckBox>(&w, "chkReal")->isChecked());
    // Button index and pack count differ by one: optPack 2 stands for 3 packs.
    QVERIFY(child<QRadioButton>(&w, "optPack", 2)->isChecked());
    QCOMPARE(w.selectedPackCount(), 3);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->count(), 0);
        // The count of 3 enables boxes 0 to 2. The boxes are empty because no sets are stored.
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->isEnabled(), i < 3);
    }
    QCOMPARE(w.server().draftState(), DraftPhase::NotStarted);
    QVERIFY(!h.listener->isListening());
}

void TestServerWindow::storedSettingsAreLoaded()
{
    Host h;
    // These values differ from the first-run defaults where a default could hide a setting that
    // was not loaded, for example Timed "0" against a box that Rochester otherwise checks.
    Settings& s = h.settings();
    s.write("Sets", "1", "Ice Age");
    s.write("Sets", "2", "Alliances");
    s.write("Server", "Port", "6000");
    s.write("Server", "DraftType", "R");
    s.write("Server", "Timed", "0");
    // This is the bar's position, not a number of seconds; 30 minus 0 makes the label read 30.
    s.write("Server", "Time", "0");
    s.write("Server", "FixSeats", "1");
    s.write("Server", "Silence", "1");
    s.write("Server", "Reality", "1");
    s.write("Server", "RunClient", "0");
    s.write("Server", "PackCount", "4");
    s.write("Server", "Pack1", "Alliances");
    s.write("Server", "Pack2", "Alliances");
    s.write("Server", "Pack3", "Ice Age");
    // Pack4 and Pack6 are left out and Mirage is not among the stored sets. Box i reads key
    // Pack(i+1), so boxes 3 to 5 are expected blank, box 3 even though it is enabled.
    s.write("Server", "Pack5", "Mirage");
    s.write("Client", "Name", "Hosty");
    s.write("Forms", "Server", "150 300");

    ServerWindow& w = h.window();
    QCOMPARE(child<QLineEdit>(&w, "txtPort")->text(), QStringLiteral("6000"));
    QVERIFY(child<QRadioButton>(&w, "optRochester")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "chkTimed")->isEnabled());
    QVERIFY(!child<QCheckBox>(&w, "chkTimed")->isChecked());
    QCOMPARE(child<QLabel>(&w, "lblSecs")->text(), QStringLiteral("30"));
    QVERIFY(child<QCheckBox>(&w, "chkFixSeats")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "chkSilence")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "chkReal")->isChecked());
    QVERIFY(!child<QCheckBox>(&w, "chkClient")->isChecked());
    // RunClient "0" disables the name box, yet the stored name is still loaded into it.
    QVERIFY(!child<QLineEdit>(&w, "txtName")->isEnabled());
    QCOMPARE(child<QLineEdit>(&w, "txtName")->text(), QStringLiteral("Hosty"));
    QVERIFY(child<QRadioButton>(&w, "optPack", 3)->isChecked());
    QCOMPARE(w.selectedPackCount(), 4);
    const QStringList texts{"Alliances", "Alliances", "Ice Age", "", "", ""};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->count(), 2);
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->itemText(0), QStringLiteral("Ice Age"));
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->itemText(1), QStringLiteral("Alliances"));
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->currentText(), texts.at(i));
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->isEnabled(), i < 4);
    }
    // The stored pair "150 300" is top first, then left.
    QCOMPARE(w.y(), Twips::px(150));
    QCOMPARE(w.x(), Twips::px(300));
}

// With sets but no stored pack choices, the six boxes start at the first set, including the three
// that a count of 3 leaves disabled. The host can then start without choosing anything.
void TestServerWindow::firstRunWithSetsIsReadyToDraft()
{
    Host h;
    h.settings().write("Sets", "Set0001", "Marrowdeep");
    h.settings().write("Sets", "Set0002", "Saltglass Coast");
    ServerWindow& w = h.window();
    QCOMPARE(w.selectedPackCount(), 3);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->count(), 2);
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->currentText(), QStringLiteral("Marrowdeep"));
    }
}

// Keys that are plain numbers come first, by value, then the Set keys by their number. The
// expected list is therefore 1, 2, 9, 10, Set0003, Set0011, whatever the order of writing.
void TestServerWindow::setsAreOfferedInTheInstallersOrder()
{
    Host h;
    Settings& s = h.settings();
    // Written out of order, and with keys that sort 1, 10, 2 by their characters.
    s.write("Sets", "10", "Mirage");
    s.write("Sets", "2", "Alliances");
    s.write("Sets", "1", "Ice Age");
    s.write("Sets", "Set0011", "Visions");
    s.write("Sets", "Set0003", "Weatherlight");

    // Written last on purpose: by characters 9 would follow 10, but by value it belongs between 2
    // and 10.
    s.write("Sets", "9", "Tempest");

    ServerWindow& w = h.window();
    const QStringList expected{"Ice Age", "Alliances", "Tempest", "Mirage", "Weatherlight", "Visions"};
    for (QComboBox* list : indexed<QComboBox>(&w, "cboPack")) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemText(i));
        QCOMPARE(shown, expected);
        // A first run starts from the lists' own first set.
        QCOMPARE(list->currentText(), QStringLiteral("Ice Age"));
    }
}

// Whichever set each pack list shows, all of them show it in one size, and choosing another
// set changes no list's size.
void TestServerWindow::packListsShareOneSize()
{
    Host h;
    Settings& s = h.settings();
    s.write("Sets", "Set0001", "Ice Age");
    s.write("Sets", "Set0002", "Saltglass Coast");
    // The three names differ greatly in length, so a font fitted to each box's own text would come
    // out in different sizes.
    s.write("Sets", "Set0003", "The Extraordinarily Long Anthology of Everything");
    ServerWindow& w = h.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QList<QComboBox*> lists = indexed<QComboBox>(&w, "cboPack");
    QCOMPARE(lists.size(), 6);
    // The indexes run 0, 1, 2, 0, 1, 2, so each name stands in two boxes.
    for (int i = 0; i < lists.size(); ++i)
        lists.at(i)->setCurrentIndex(i % 3);
    // Lets queued layout and font events run first, so the reference font is taken from the
    // settled window.
    QCoreApplication::processEvents();
    const QFont font = lists.first()->font();
    for (QComboBox* list : lists) {
        QCOMPARE(list->font().pointSizeF(), font.pointSizeF());
        QCOMPARE(list->font().family(), font.family());
    }
    // The first box goes from the shortest name to the longest and the third from the longest to
    // the shortest, so a change in either direction must leave the fonts alone.
    lists.first()->setCurrentIndex(2);
    lists.at(2)->setCurrentIndex(0);
    QCoreApplication::processEvents();
    for (QComboBox* list : lists)
        QCOMPARE(list->font(), font);
}

// The values lie just above and just below the accepted counts, are no number, or sit at the end
// of the integer range. Taking one from -2147483648 to get a button index would overflow a 32-bit
// int, so the range has to be checked before the subtraction.
void TestServerWindow::unusablePackCountKeepsTheDesignedPackGroup_data()
{
    QTest::addColumn<QString>("count");
    QTest::newRow("too many") << QStringLiteral("7");
    QTest::newRow("too few") << QStringLiteral("2");
    QTest::newRow("not a number") << QStringLiteral("four");
    QTest::newRow("the lowest number there is") << QStringLiteral("-2147483648");
}

void TestServerWindow::unusablePackCountKeepsTheDesignedPackGroup()
{
    QFETCH(QString, count);
    Host h;
    // A key without any number still has its set offered, which is why the box below counts one
    // entry.
    h.settings().write("Sets", "a", "Ice Age");
    h.settings().write("Server", "PackCount", count);
    h.settings().write("Server", "Pack1", "Ice Age");
    h.settings().write("Forms", "Server", "150 300");

    ServerWindow& w = h.window();
    QVERIFY(child<QRadioButton>(&w, "optPack", 2)->isChecked());
    QCOMPARE(child<QComboBox>(&w, "cboPack", 0)->count(), 1);
    // Pack1 names a set that is on offer, but the unusable count stops the pack choices from
    // loading, so the box stays blank. It does not fall back to the first set as on a first run.
    QCOMPARE(child<QComboBox>(&w, "cboPack", 0)->currentText(), QString());
    QCOMPARE(w.y(), Twips::px(150));  // the placement still follows the group
}

void TestServerWindow::draftOptionsFollowEachOther()
{
    Host h;
    ServerWindow& w = h.window();
    child<QRadioButton>(&w, "optRochester")->click();
    auto* vsbSecs = child<QScrollBar>(&w, "vsbSecs");
    auto* lblSecs = child<QLabel>(&w, "lblSecs");
    QVERIFY(child<QCheckBox>(&w, "chkTimed")->isEnabled() && vsbSecs->isEnabled() && lblSecs->isEnabled());
    vsbSecs->setValue(10);
    // Position 10 gives 30 - 10 = 20 seconds, and position 29 below gives the shortest time, 1.
    QCOMPARE(lblSecs->text(), QStringLiteral("20"));
    vsbSecs->setValue(29);
    QCOMPARE(lblSecs->text(), QStringLiteral("1"));
    // Booster keeps a timer of its own, 20 to 120 seconds, the longest at the top of the bar.
    child<QRadioButton>(&w, "optBooster")->click();
    auto* chkTimed = child<QCheckBox>(&w, "chkTimed");
    QVERIFY(chkTimed->isEnabled() && vsbSecs->isEnabled() && lblSecs->isEnabled());
    QVERIFY(!chkTimed->isChecked());
    vsbSecs->setValue(vsbSecs->minimum());
    QCOMPARE(lblSecs->text(), QStringLiteral("120"));
    vsbSecs->setValue(vsbSecs->maximum());
    QCOMPARE(lblSecs->text(), QStringLiteral("20"));
    chkTimed->click();
    // draftSetup() reflects the widgets at the time of the call; nothing had to be confirmed
    // first.
    QVERIFY(w.draftSetup().boosterTimed);
    QCOMPARE(w.draftSetup().boosterSeconds, 20);
    // Each type comes back with its own values.
    child<QRadioButton>(&w, "optRochester")->click();
    QVERIFY(chkTimed->isChecked());
    QCOMPARE(lblSecs->text(), QStringLiteral("1"));
    // timeValue is the bar's position, 29, while the label shows 1. boosterSeconds above holds
    // real seconds, so the two fields must not be treated alike.
    QCOMPARE(w.draftSetup().timeValue, 29);
    child<QRadioButton>(&w, "optBooster")->click();
    QCOMPARE(lblSecs->text(), QStringLiteral("20"));

    // Index 5 means six packs, so the six boxes are enabled. Going back to index 3 must disable
    // boxes 4 and 5 again.
    child<QRadioButton>(&w, "optPack", 5)->click();
    for (int i = 0; i < 6; ++i)
        QVERIFY(child<QComboBox>(&w, "cboPack", i)->isEnabled());
    QCOMPARE(w.selectedPackCount(), 6);
    child<QRadioButton>(&w, "optPack", 3)->click();
    for (int i = 0; i < 6; ++i)
        QCOMPARE(child<QComboBox>(&w, "cboPack", i)->isEnabled(), i <= 3);
}

// Each row is one press of Listen with Run Client checked. Where listensOn is not 0 the test
// returns before reading kind, title and message, so those columns are mere filler in the last
// three rows.
void TestServerWindow::listen_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("name");   // with Run Client checked
    QTest::addColumn<bool>("portInUse");
    QTest::addColumn<QString>("shown");  // what the port box holds: at most four characters
    QTest::addColumn<int>("listensOn");  // 0: refused
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    const QString host = QStringLiteral("Host");
    const QString badPort = QStringLiteral("Bad port");
    const QString tooLow = QStringLiteral("Use a port greater than 1000");
    QTest::newRow("abc") << "abc" << host << false << "abc" << 0 << Kind::Warn << "Error" << badPort;
    QTest::newRow("empty") << "" << host << false << "" << 0 << Kind::Warn << "Error" << badPort;
    // Qt's conversion to a floating-point number accepts "inf", so this row makes sure that it is
    // refused as a port all the same.
    QTest::newRow("inf") << "inf" << host << false << "inf" << 0 << Kind::Warn << "Error" << badPort;
    QTest::newRow("999") << "999" << host << false << "999" << 0 << Kind::Warn << "Error" << tooLow;
    // The limit itself is refused; 1001 further down is the lowest port that passes.
    QTest::newRow("1000") << "1000" << host << false << "1000" << 0 << Kind::Warn << "Error" << tooLow;
    // The box cuts the text to four characters before Listen reads it, so the fraction never
    // reaches the port check.
    QTest::newRow("1000.4: the box keeps 1000") << "1000.4" << host << false << "1000" << 0 << Kind::Warn << "Error"
                                                << tooLow;
    // The cut leaves a space and 100. The expected message is the one for a low number, not for a
    // bad one, so the leading space must not spoil the conversion.
    QTest::newRow("\" 1001 \": the box keeps \" 100\"") << " 1001 " << host << false << " 100" << 0 << Kind::Warn
                                                         << "Error" << tooLow;
    // The text passes the number checks, and the listener then fails. Its reason is added on a
    // second line below the usual message.
    QTest::newRow("port in use") << "5252" << host << true << "5252" << 0 << Kind::Warn << "Error"
                                 << badPort + "\nport 5252 cannot be taken (another program may be using it)";
    // A blank name is answered with a notice under the program's title, not with the warning used
    // for the other refusals.
    QTest::newRow("blank name with Run Client") << "5252" << "" << false << "5252" << 0 << Kind::Inform
                                                << "Quillmoor 1.4" << "Name is blank.";
    QTest::newRow("a name of spaces with Run Client") << "5252" << "  " << false << "5252" << 0 << Kind::Inform
                                                      << "Quillmoor 1.4" << "Name is blank.";
    // The character ends the messages exchanged here, as in PING~ and CLOS~, so a name containing
    // it would break a message apart.
    QTest::newRow("name with ~") << "5252" << "A~B" << false << "5252" << 0 << Kind::Warn << "Error"
                                 << "Character ~ reserved";
    QTest::newRow("1001") << "1001" << host << false << "1001" << 1001 << Kind::Warn << "" << "";
    // The text is read as a number in exponent form and gives port 10000, although the box holds
    // just three characters. The stored setting keeps the text as typed.
    QTest::newRow("1e4") << "1e4" << host << false << "1e4" << 10000 << Kind::Warn << "" << "";
    QTest::newRow("65536: the box keeps 6553") << "65536" << host << false << "6553" << 6553 << Kind::Warn << ""
                                               << "";
}

void TestServerWindow::listen()
{
    QFETCH(QString, port);
    QFETCH(QString, name);
    QFETCH(bool, portInUse);
    QFETCH(QString, shown);
    QFETCH(int, listensOn);
    QFETCH(Kind, kind);
    QFETCH(QString, title);
    QFETCH(QString, message);
    Host h;
    ServerWindow& w = h.window();
    // Makes the fake listener refuse this one port, which stands in for another program holding
    // it.
    if (portInUse)
        h.listener->refusePort = 5252;
    h.listen(port, true, name);
    QCOMPARE(child<QLineEdit>(&w, "txtPort")->text(), shown);

    // 0 marks a refusal. For accepted rows the setting must hold the text of the box, which may
    // differ from the port's usual digits.
    if (listensOn) {
        QVERIFY(h.prompter.shown.isEmpty());
        QVERIFY(h.listener->isListening());
        QCOMPARE(h.listener->port(), quint16(listensOn));
        QCOMPARE(h.settings().read("Server", "Port"), shown);
        return;
    }
    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(h.prompter.shown[0].kind, kind);
    QCOMPARE(h.prompter.shown[0].title, title);
    QCOMPARE(h.prompter.shown[0].text, message);
    // The window stays as it was and nothing is stored or opened.
    QVERIFY(!h.listener->isListening());
    QVERIFY(child<QPushButton>(&w, "cmdOpenPort")->isEnabled());
    QVERIFY(child<QLineEdit>(&w, "txtPort")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "cmdStart")->isEnabled());
    // This Host wrote no settings beforehand, so the mere presence of a key would show that a
    // refused attempt had stored something.
    for (const char* key : {"Port", "RunClient"})
        QVERIFY(!h.stored("Server", key));
    QVERIFY(!h.stored("Client", "Name"));
    QVERIFY(!h.desktop->isShowing<DraftInfoWindow>());
    QVERIFY(h.localClients.isEmpty());

    // The host corrects the input and tries again.
    h.listener->refusePort.reset();
    h.listen(QStringLiteral("5252"), true, QStringLiteral("Host"));
    // Still the one message from the first attempt, so the second went through without a new
    // prompt. It also shows that a refusal leaves the inputs usable, since listen() presses the
    // same button again.
    QCOMPARE(h.prompter.shown.size(), 1);
    QVERIFY(h.listener->isListening());
}

// The name is blank here and still no message appears, because a name is needed just for the local
// client. For the same reason Client/Name is not stored.
void TestServerWindow::listenWithoutLocalClient()
{
    Host h;
    h.listen(QStringLiteral("5252"), false, QString());
    QVERIFY(h.prompter.shown.isEmpty());
    QVERIFY(h.listener->isListening());
    QVERIFY(h.localClients.isEmpty());
    QCOMPARE(h.settings().read("Server", "RunClient"), QStringLiteral("0"));
    QVERIFY(!h.stored("Client", "Name"));
    QVERIFY(h.desktop->isShowing<DraftInfoWindow>());
}

void TestServerWindow::listenWithLocalClient()
{
    Host h;
    ServerWindow& w = h.window();
    // Shown because the focus check at the end needs a window that can become active.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    h.listen(QStringLiteral("5253"), true, QStringLiteral("Hosty"));

    QVERIFY(h.prompter.shown.isEmpty());
    QCOMPARE(h.listener->port(), quint16(5253));
    QCOMPARE(h.settings().read("Server", "Port"), QStringLiteral("5253"));
    QCOMPARE(h.settings().read("Server", "RunClient"), QStringLiteral("1"));
    QCOMPARE(h.settings().read("Client", "Name"), QStringLiteral("Hosty"));
    // Once the port is open, the fields that decided how to listen are locked, so they cannot
    // drift from what is in use. QVERIFY2 prints the name of the control that was left enabled.
    for (QWidget* c : {child<QWidget>(&w, "cmdOpenPort"), child<QWidget>(&w, "chkClient"),
                       child<QWidget>(&w, "txtName"), child<QWidget>(&w, "lblPortQ"),
                       child<QWidget>(&w, "txtPort")})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // Start is enabled as soon as the port is open, before anyone has connected.
    QVERIFY(child<QPushButton>(&w, "cmdStart")->isEnabled());
    QVERIFY(h.desktop->isShowing<DraftInfoWindow>());
    QCOMPARE(h.localClients.size(), 1);
    QCOMPARE(h.localClients[0].name, QStringLiteral("Hosty"));
    QCOMPARE(h.localClients[0].port, quint16(5253));
    w.activateWindow();
    // Listen has opened the draft information window, so this one is activated again first.
    // Activation arrives through the event loop, which is why the comparison is retried instead of
    // made once.
    QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(&w, "cmdStart"));
}

void TestServerWindow::playersShowInTheList()
{
    Host h;
    ServerWindow& w = h.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    h.listen(QStringLiteral("5252"), false, QString());
    // Players take rows in the order they join, Ann row 0 and Bob row 1, and the lights use the
    // same indexes.
    FakeConnection* ann = h.player(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    FakeConnection* bob = h.player(QStringLiteral("Bob"), QStringLiteral("10.0.0.2"));

    auto* lstNames = child<QListWidget>(&w, "lstNames");
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral("Ann"));
    QCOMPARE(lstNames->item(1)->text(), QStringLiteral("Bob"));
    QVERIFY(child<ActivityLight>(&w, "shaLight", 0)->isVisible());
    QVERIFY(!child<ActivityLight>(&w, "shaLight", 2)->isVisible());
    // Remembered because a message must change the light from whatever colour joining left behind.
    // The new colour is then checked to be one of the two the light uses.
    const QColor before = child<ActivityLight>(&w, "shaLight", 0)->fillColor();
    ann->deliver(QByteArray("PING~"));
    QVERIFY(child<ActivityLight>(&w, "shaLight", 0)->fillColor() != before);
    QVERIFY(child<ActivityLight>(&w, "shaLight", 0)->fillColor() == ActivityLight::kBright
        || child<ActivityLight>(&w, "shaLight", 0)->fillColor() == ActivityLight::kDark);

    // A current row the host never picked (the list's focus gives one) does not arm Kick.
    lstNames->selectionModel()->setCurrentIndex(lstNames->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    QVERIFY(!child<QPushButton>(&w, "cmdKick")->isEnabled());
    // Row 2 has no player. Choosing it arms Kick but not Ping, which needs someone to answer.
    clickRow(lstNames, 2);
    QVERIFY(child<QPushButton>(&w, "cmdKick")->isEnabled());
    auto* cmdPing = child<QPushButton>(&w, "cmdPing");
    QVERIFY(!cmdPing->isEnabled());
    clickRow(lstNames, 1);
    QVERIFY(cmdPing->isEnabled());
    // Choosing a player moves the focus on to Ping.
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "cmdPing"));

    QCOMPARE(w.server().console().selectedRow(), 1);
    cmdPing->click();
    QVERIFY(!cmdPing->isEnabled());
    QCOMPARE(child<QLineEdit>(&w, "txtPing")->text(), QString());
    // The ticks are given by hand, so the result does not depend on waiting. Two ticks before the
    // PONG~ make the box read 2, and the answer enables Ping again.
    w.server().console().pingTick();
    w.server().console().pingTick();
    bob->deliver(QByteArray("PONG~"));
    QCOMPARE(child<QLineEdit>(&w, "txtPing")->text(), QStringLiteral("2"));
    QVERIFY(cmdPing->isEnabled());

    // Row 1 is still selected, so this removes Bob. His row goes blank in place and Ann keeps
    // hers.
    child<QPushButton>(&w, "cmdKick")->click();
    QCOMPARE(lstNames->item(1)->text(), QStringLiteral(" "));
    QCOMPARE(lstNames->item(0)->text(), QStringLiteral("Ann"));
    QVERIFY(!child<ActivityLight>(&w, "shaLight", 1)->isVisible());
}

void TestServerWindow::silenceAndRealPacksAreStoredOnClick()
{
    Host h;
    ServerWindow& w = h.window();
    child<QCheckBox>(&w, "chkSilence")->click();
    // Stored on the click itself, without Listen having been pressed, and passed on to the server
    // object at once.
    QCOMPARE(h.settings().read("Server", "Silence"), QStringLiteral("1"));
    QVERIFY(w.server().silence());
    child<QCheckBox>(&w, "chkReal")->click();
    QCOMPARE(h.settings().read("Server", "Reality"), QStringLiteral("1"));
    QVERIFY(w.server().realPacks());

    // The pack maker may switch real packs off during a draft; the box follows.
    w.server().setRealPacks(false);
    QVERIFY(!child<QCheckBox>(&w, "chkReal")->isChecked());
    // A change made on the server side is stored as well, so the next start sees the same value as
    // the box.
    QCOMPARE(h.settings().read("Server", "Reality"), QStringLiteral("0"));
}

// The first row closes a window whose port was never opened, the second one that is listening with
// nobody connected. The third differs from the second just by a visible deck builder, which keeps
// the program running.
void TestServerWindow::closeWithoutConnections_data()
{
    QTest::addColumn<bool>("listened");
    QTest::addColumn<bool>("deckBuilderShown");
    QTest::newRow("before Listen") << false << false;
    QTest::newRow("after Listen, nobody connected") << true << false;
    QTest::newRow("deck builder shown: only this window goes") << true << true;
}

void TestServerWindow::closeWithoutConnections()
{
    QFETCH(bool, listened);
    QFETCH(bool, deckBuilderShown);
    Host h;
    ServerWindow& w = h.window();
    w.show();
    if (listened)
        h.listen(QStringLiteral("5252"), false, QString());
    // The deck builder is created in each row and shown or hidden, so the outcome depends on its
    // visibility, not on its existence.
    h.desktop->get<FakeDeckBuilder>().setVisible(deckBuilderShown);
    w.move(Twips::px(300), Twips::px(450));

    w.close();
    // Without open connections there is nothing to lose, so the host is not asked.
    QVERIFY(h.prompter.shown.isEmpty());
    QVERIFY(!w.isVisible());
    QVERIFY(!h.listener->isListening());
    QCOMPARE(h.desktop->hasEnded(), !deckBuilderShown);
    if (deckBuilderShown) {
        // Placements are stored when the program ends. Here just the window goes, so nothing is
        // written yet.
        QVERIFY(!h.stored("Forms", "Server"));
    } else {
        QCOMPARE(h.settings().read("Forms", "Server"), QStringLiteral("450 300"));
        // Holds for the "before Listen" row too, where this test never opens the draft information
        // window itself.
        QVERIFY(h.stored("Forms", "Security"));
    }
}

// Columns after the answer say which other windows are visible and whether the program must end.
// On Yes a visible deck builder is what prevents the end; a visible draft information window does
// not.
void TestServerWindow::closeWithConnections_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("infoShown");
    QTest::addColumn<bool>("deckBuilderShown");
    QTest::addColumn<bool>("ends");
    QTest::newRow("No") << false << true << false << false;
    // The host has left: nobody may join a table without its host, so the program ends.
    QTest::newRow("Yes, draft information shown") << true << true << false << true;
    QTest::newRow("Yes, deck builder shown: only this window goes") << true << false << true << false;
    QTest::newRow("Yes, nothing else shown") << true << false << false << true;
}

void TestServerWindow::closeWithConnections()
{
    QFETCH(bool, yes);
    QFETCH(bool, infoShown);
    QFETCH(bool, deckBuilderShown);
    QFETCH(bool, ends);

    Host h;
    ServerWindow& w = h.window();
    w.show();
    h.listen(QStringLiteral("5252"), false, QString());
    FakeConnection* ann = h.player(QStringLiteral("Ann"), QStringLiteral("10.0.0.1"));
    // This connection never sends a join message. It must still count as open and receive the
    // goodbye. Its first take() clears whatever the server sent on connecting.
    FakeConnection* anon = h.listener->knock(QStringLiteral("10.0.0.2"));
    anon->take();
    // Listen has shown this window, so the rows without it have to hide it again.
    if (!infoShown)
        h.desktop->get<DraftInfoWindow>().hide();
    h.desktop->get<FakeDeckBuilder>().setVisible(deckBuilderShown);
    w.move(Twips::px(300), Twips::px(450));
    // The answer is queued before close(), because the question is asked and answered inside that
    // call.
    h.prompter.answers = {yes};

    w.close();
    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(h.prompter.shown[0].kind, Kind::Ask);
    QCOMPARE(h.prompter.shown[0].title, QStringLiteral("Quillmoor 1.4"));
    QCOMPARE(h.prompter.shown[0].text, QStringLiteral("Quit? Some connections are still open."));

    // On Yes both connections are told CLOS~, joined or not. On No they must hear nothing at all.
    const QString goodbye = yes ? QStringLiteral("CLOS~") : QString();
    QCOMPARE(ann->take(), goodbye);
    QCOMPARE(anon->take(), goodbye);
    QCOMPARE(h.desktop->hasEnded(), ends);
    QCOMPARE(w.isVisible(), !yes);
    // Yes stops the listening even when the deck builder keeps the program alive, so no one can
    // join after the host has left.
    QCOMPARE(h.listener->isListening(), !yes);
    // The server closes the connection itself when the program ends. With the deck builder open
    // the player gets the goodbye, but no close is counted.
    QCOMPARE(ann->closes, ends ? 1 : 0);
    if (ends) {
        QCOMPARE(h.settings().read("Forms", "Server"), QStringLiteral("450 300"));
        QVERIFY(h.stored("Forms", "Security"));
    } else {
        QVERIFY(!h.stored("Forms", "Server"));
    }
}

// The message is shown once, as a warning, and the program ends without asking whether to quit.
void TestServerWindow::fatalErrorEndsTheProgram()
{
    Host h;
    ServerWindow& w = h.window();
    w.show();
    w.server().reportFatal(QStringLiteral("Error reading file"));
    QCOMPARE(h.prompter.shown.size(), 1);
    QCOMPARE(h.prompter.shown[0].kind, Kind::Warn);
    QCOMPARE(h.prompter.shown[0].title, QStringLiteral("Error"));
    QCOMPARE(h.prompter.shown[0].text, QStringLiteral("Error reading file"));
    QVERIFY(h.desktop->hasEnded());
}

// Opening the server window also hides the launcher, so the two are not shown side by side.
void TestServerWindow::launcherOpensTheServerWindow()
{
    Host h;
    LauncherWindow& launcher = h.desktop->get<LauncherWindow>();
    launcher.show();
    child<QPushButton>(&launcher, "cmdServer")->click();
    QVERIFY(h.desktop->isShowing<ServerWindow>());
    QVERIFY(!launcher.isVisible());
}

QTEST_MAIN(TestServerWindow)
#include "tst_serverwindow.moc"
