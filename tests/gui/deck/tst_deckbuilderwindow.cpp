/*
 * Runs the deck builder window and its save dialog inside a complete Session and Desktop, with
 * fakes at the edges. The Fixture brings the program into a draft; over() files the picks and
 * delivers OVER, which opens the deck builder with those picks as the sideboard. The tests then
 * press the real buttons and check three results: what the controls show, what the player is
 * asked, and what reaches the disk and the server. Saving needs 40 cards, so tests of the save
 * dialog add lands first.
 */
#include "Widgets.h"
#include "ListLines.h"
#include "FakeConnection.h"
#include "FakePrompter.h"
#include "FixedClock.h"
#include "SetFixtures.h"
#include "TestSettings.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/deck/DeckBuilder.h"
#include "core/deck/DeckFile.h"
#include "core/shell/Settings.h"
#include "gui/cards/CardWindow.h"
#include "gui/client/ClientWindow.h"
#include "gui/deck/DeckBuilderWindow.h"
#include "gui/deck/SaveDialog.h"
#include "gui/server/DraftInfoWindow.h"
#include "gui/app/Desktop.h"
#include "gui/base/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A player's program at the end of a draft: the client connected through a fake, a clock
// stopped at 15 March 2001 14:35:10 (en_US), message boxes recorded, the working directory a
// folder of its own with one set file for the look-ups.
struct Fixture {
    // A null path leaves the setting unwritten, as for a player who has never saved.
    explicit Fixture(const QString& savePath = QString())
    {
        // Comes before the session is built, so that it finds its files in the test's own folder
        // from the start.
        QDir::setCurrent(work.path());
        // The name matches the Cold in the PAKS message below. Plain Swamp is left out on purpose
        // of these two cards: the text buttons must show nothing for it.
        SetFixtures::write(work.path(), "Cold.nd",
                           SetFixtures::dataFile(1, 0, 1,
                                                 {
                                                     {"Snow-Covered Swamp", "-", "L", "", "Snow Land - Swamp", "B", ""},
                                                     {"Bog Imp", "+", "B", "1B", "Creature - Imp", "Flies.", "1/1"},
                                                 }));
        Session::Options options;
        options.settingsPath = settingsFile.path();
        options.makeConnection = [this] {
            // The session owns the connection; the fixture keeps a bare pointer, which is set when
            // the session calls this and is valid only while the session keeps the connection.
            auto c = std::make_unique<FakeConnection>();
            connection = c.get();
            return c;
        };
        options.clock = std::make_unique<FixedClock>();
        session = std::make_unique<Session>(std::move(options));
        if (!savePath.isNull())
            session->settings().write(Keys::kSavePath, savePath);
        // The desktop works on the session and the prompter by reference, so both must outlive it.
        desktop = std::make_unique<Desktop>(*session, prompter);
        desktop->get<ClientWindow>().show();
        // Each message ends with ~, so one delivery can carry several; here these are PAKS and
        // INFO.
        deliver("PAKSCold||||||~INFOB~");
    }
    ~Fixture()
    {
        // The desktop uses the session and goes first. The working directory is restored last,
        // before the temporary folder is removed along with the members.
        desktop.reset();
        session.reset();
        QDir::setCurrent(previousDir);
    }

    void deliver(const QString& text) { connection->deliver(text); }

    // The draft ends with these picks by colour group.
    void over(const QStringList& groups)
    {
        // Missing groups count as empty, so a test may name just the first few.
        QStringList eight = groups;
        while (eight.size() < 8)
            eight.append(QString());
        // Filed as picks of the group's colour, in order, each counted in the sideboard: the
        // client hands them over at OVER.
        const QString letters = QStringLiteral("BUGRWAML");
        for (int group = 0; group < eight.size(); ++group) {
            // The place in the list picks the letter: Shock in group 3 is filed as RShock. Empty
            // parts are skipped, so the closing bar in "Shock|" adds no card.
            for (const QString& name : eight.at(group).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                session->client().picked().AddPickedCard(letters.at(group) + name);
        }
        deliver("OVER~");
        // Throws away what the client has written so far, so later checks see only what the test
        // itself causes.
        connection->take();
    }

    DeckBuilderWindow& window() { return desktop->get<DeckBuilderWindow>(); }
    DeckBuilder& deck() { return session->deckBuilder(); }

    
    void select(QListView* list, const QList<int>& rows)
    {
        list->clearSelection();
        for (int r : rows) {
            // Select adds each row to the selection instead of replacing it; the last row given
            // ends up as the current line.
            list->selectionModel()->setCurrentIndex(list->model()->index(r, 0), QItemSelectionModel::Select);
        }
    }

    // Opens the save dialog with "Save As".
    SaveDialog& saveAs()
    {
        // A disabled button ignores click(), so the deck needs its 40 cards before this opens
        // anything.
        child<QPushButton>(&window(), "cmdSave")->click();
        return desktop->get<SaveDialog>();
    }

    // Forty Swamps make a deck that may be saved.
    void fortyLands()
    {
        for (int i = 0; i < 40; ++i)
            child<QPushButton>(&window(), "cmdLand", 0)->click();
    }

    // Read before the constructor body changes the directory, so this is the folder to go back to.
    QString previousDir = QDir::currentPath();
    QTemporaryDir work;
    TestSettingsFile settingsFile;
    FakeConnection* connection = nullptr;
    std::unique_ptr<Session> session;
    FakePrompter prompter;
    std::unique_ptr<Desktop> desktop;
};

// Eight groups in the order of the letters in over(): two black cards, one red, one white and one
// land, five in all.
const QStringList kPicks{"Bog Imp|Dusk Rider|", "", "", "Shock|", "Pacifism|", "", "", "Fen Hollow|"};

} // namespace

// The deck builder and its save dialog as the player sees and uses them.
class TestDeckBuilderWindow : public QObject {
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        // Left, top, width and height in twips, then the text expected on the control.
        const auto row = [](const char* name, int l, int t, int w, int h, const char* text) {
            QTest::newRow(name) << QString::fromLatin1(name) << Twips::rect(l, t, w, h) << QString::fromUtf8(text);
        };
        row("Label1", 120, 0, 735, 255, "Sideboard");
        row("lblSBCount", 2040, 0, 375, 255, "0");
        row("lstSB", 120, 240, 2295, 3375, "");
        // Neighbours overlap by 15 twips: this button ends at 240 + 1815 = 2055, while the one
        // below starts at 2040. The lists and the land buttons meet what lies below them in the
        // same way.
        row("cmdAdd", 2520, 240, 375, 1815, ">");
        row("cmdTake", 2520, 2040, 375, 1815, "<");
        row("lblDeck", 3000, 0, 495, 255, "Deck");
        row("lblDeckCount", 4800, 0, 495, 255, "0");
        row("lstDeck", 3000, 240, 2295, 3375, "");
        row("cmdTextSB", 120, 3600, 2295, 255, "text");
        row("cmdTextDeck", 3000, 3600, 2295, 255, "text");
        row("lblLand", 5400, 120, 855, 255, "Free Land!");
        row("cmdLand(0)", 5400, 360, 855, 375, "&Swamp");
        row("cmdLand(1)", 5400, 720, 855, 375, "&Island");
        row("cmdLand(2)", 5400, 1080, 855, 375, "&Forest");
        row("cmdLand(3)", 5400, 1440, 855, 375, "&Mountain");
        row("cmdLand(4)", 5400, 1800, 855, 375, "&Plains");
        row("chkSnow", 5400, 2280, 855, 255, "Snow");
        row("cmdSave", 5400, 3480, 855, 375, "Save &As");
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        // No draft is played here, so the counts are 0 and the window is in its first state.
        Fixture f;
        DeckBuilderWindow& w = f.window();
        QCOMPARE(w.objectName(), QStringLiteral("frmDeckBuild"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Build Deck"));
        QCOMPARE(w.size(), Twips::size(6375, 3975));
        // Equal limits mean the window cannot be resized.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QWidget* control = w.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        // Only labels and buttons have a text to compare; the empty text given for the two lists
        // is never looked at.
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), text);
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(button->text(), text);
        if (auto* list = qobject_cast<QListView*>(control))
            QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(child<QPushButton>(&w, "cmdAdd")->font().pointSizeF(), 13.5);
        QVERIFY(child<QPushButton>(&w, "cmdTake")->font().bold());
        QVERIFY(child<QLabel>(&w, "lblSBCount")->font().bold());
        QVERIFY(child<QLabel>(&w, "lblDeckCount")->alignment() & Qt::AlignRight);
        // The box stays off until the server announces snow-covered lands, and saving stays off
        // until the deck has 40 cards.
        QVERIFY(!child<QCheckBox>(&w, "chkSnow")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "cmdSave")->isEnabled());
    }

    void theDraftEndsInTheDeckBuilder()
    {
        Fixture f;
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        QVERIFY(w.isVisible());
        // The draft information opens along with the deck builder, while the client window gives
        // way to them.
        QVERIFY(f.desktop->isShowing<DraftInfoWindow>());
        QVERIFY(!f.desktop->isShowing<ClientWindow>());
        // Each group with cards has a header, its cards and a blank line; groups without picks are
        // left out. One more blank closes the list.
        QCOMPARE(lines(child<QListView>(&w, "lstSB")),
                 (QStringList{"---BLACK---", "Bog Imp", "Dusk Rider", " ", "---RED---", "Shock", " ", "---WHITE---",
                              "Pacifism", " ", "---LAND---", "Fen Hollow", " ", " "}));
        QVERIFY(lines(child<QListView>(&w, "lstDeck")).isEmpty());
        // The count is of cards, not lines: 5 cards in a list of 14 lines.
        QCOMPARE(child<QLabel>(&w, "lblSBCount")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLabel>(&w, "lblDeckCount")->text(), QStringLiteral("0"));
    }

    void movesWithButtonsAndDoubleClicks()
    {
        Fixture f;
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        w.show();
        // The black header, both black cards and the closing blank: only the cards go.
        auto* lstSB = child<QListView>(&w, "lstSB");
        f.select(lstSB, {0, 1, 2, 3});
        child<QPushButton>(&w, "cmdAdd")->click();
        auto* lstDeck = child<QListView>(&w, "lstDeck");
        // The deck has no headers; cards stand in the order they arrived.
        QCOMPARE(lines(lstDeck), (QStringList{"Bog Imp", "Dusk Rider"}));
        // A section emptied by a move keeps its header and its blank line, so the rows below move
        // up only by the cards taken.
        QCOMPARE(lines(lstSB).mid(0, 3), (QStringList{"---BLACK---", " ", "---RED---"}));
        // The header left behind is not chosen for the next move.
        QVERIFY(lstSB->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(child<QLabel>(&w, "lblSBCount")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLabel>(&w, "lblDeckCount")->text(), QStringLiteral("2"));

        // A double-click on Shock moves it; one on Dusk Rider in the deck moves it back.
        const int shock = int(lines(lstSB).indexOf("Shock"));
        setCurrentRow(lstSB, shock);  // the double-click's first press selects the line alone
        // The signal is emitted directly, so no real mouse press has set the selection beforehand.
        emit lstSB->doubleClicked(lstSB->model()->index(shock, 0));
        QCOMPARE(lines(lstDeck), (QStringList{"Bog Imp", "Dusk Rider", "Shock"}));
        // Row 1 of the deck is Dusk Rider, between Bog Imp and Shock.
        setCurrentRow(lstDeck, 1);
        emit lstDeck->doubleClicked(lstDeck->model()->index(1, 0));
        QCOMPARE(lines(lstDeck), (QStringList{"Bog Imp", "Shock"}));
        QCOMPARE(lines(lstSB).mid(0, 3), (QStringList{"---BLACK---", "Dusk Rider", " "}));

        // "<" with both selected: back to the ends of their sections.
        f.select(lstDeck, {0, 1});
        child<QPushButton>(&w, "cmdTake")->click();
        QVERIFY(lines(lstDeck).isEmpty());
        // Dusk Rider came back earlier, so Bog Imp now follows it: a returned card goes to the end
        // of its own colour's section, not to its old place.
        QCOMPARE(lines(lstSB),
                 (QStringList{"---BLACK---", "Dusk Rider", "Bog Imp", " ", "---RED---", "Shock", " ", "---WHITE---",
                              "Pacifism", " ", "---LAND---", "Fen Hollow", " ", " "}));
        QCOMPARE(child<QLabel>(&w, "lblSBCount")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLabel>(&w, "lblDeckCount")->text(), QStringLiteral("0"));
    }

    void saveAsFollowsTheDeckCount()
    {
        Fixture f;
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        // One land short of 40, spread over the five land buttons.
        for (int i = 0; i < 39; ++i)
            child<QPushButton>(&w, "cmdLand", i % 5)->click();
        auto* cmdSave = child<QPushButton>(&w, "cmdSave");
        QVERIFY(!cmdSave->isEnabled());
        QCOMPARE(cmdSave->toolTip(), QStringLiteral("40 cards needed"));
        QCOMPARE(child<QLabel>(&w, "lblDeckCount")->toolTip(), QStringLiteral("40 cards needed"));
        child<QPushButton>(&w, "cmdLand", 3)->click();
        QVERIFY(cmdSave->isEnabled());
        QCOMPARE(cmdSave->toolTip(), QString());
        QCOMPARE(child<QLabel>(&w, "lblDeckCount")->text(), QStringLiteral("40"));
        // Taking a single card back makes 39 again, so the button must switch off as well as on.
        f.select(child<QListView>(&w, "lstDeck"), {0});
        child<QPushButton>(&w, "cmdTake")->click();
        QVERIFY(!cmdSave->isEnabled());
        // Any card counts towards the 40, not just lands: Shock fills the gap.
        f.select(child<QListView>(&w, "lstSB"), {int(lines(child<QListView>(&w, "lstSB")).indexOf("Shock"))});
        child<QPushButton>(&w, "cmdAdd")->click();
        QVERIFY(cmdSave->isEnabled());
    }

    void aHundredLandsThenTheLine()
    {
        Fixture f;
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        // Twenty of each land, the most the deck builder gives out. None of these clicks may bring
        // up a message.
        for (int i = 0; i < 100; ++i)
            child<QPushButton>(&w, "cmdLand", i % 5)->click();
        QVERIFY(f.prompter.shown.isEmpty());
        QCOMPARE(child<QListView>(&w, "lstDeck")->model()->rowCount(), 100);
        // The buttons are still enabled at 100, so it is the click after that which brings the
        // message, adds nothing and switches all five off.
        child<QPushButton>(&w, "cmdLand", 2)->click();
        QCOMPARE(f.prompter.texts(), QStringList{"I have to draw the line somewhere! No more land!"});
        QCOMPARE(f.prompter.shown.first().title, QStringLiteral("Quillmoor 1.4"));
        QVERIFY(f.prompter.shown.first().kind == FakePrompter::Kind::Warn);
        for (QPushButton* land : indexed<QPushButton>(&w, "cmdLand"))
            QVERIFY(!land->isEnabled());
        QCOMPARE(child<QListView>(&w, "lstDeck")->model()->rowCount(), 100);
    }

    void snowCoveredLandsOnceAnnounced()
    {
        Fixture f;
        // Snow-covered lands are announced while the draft is still on; the deck builder must know
        // of it when it opens.
        f.deliver("SNOW~");
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        QVERIFY(child<QCheckBox>(&w, "chkSnow")->isEnabled());
        child<QPushButton>(&w, "cmdLand", 1)->click();
        // The box decides what later clicks add; the Island already in the deck stays as it is.
        child<QCheckBox>(&w, "chkSnow")->setChecked(true);
        child<QPushButton>(&w, "cmdLand", 1)->click();
        QCOMPARE(lines(child<QListView>(&w, "lstDeck")), (QStringList{"Island", "Snow-Covered Island"}));
    }

    void textButtonsLookUpTheCurrentLine()
    {
        Fixture f;
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        // The card window is placed relative to this one, so it needs a known position.
        w.move(300, 200);
        child<QPushButton>(&w, "cmdLand", 0)->click();
        // Plain Swamp, a header and a blank show nothing.
        setCurrentRow(child<QListView>(&w, "lstDeck"), 0);
        child<QPushButton>(&w, "cmdTextDeck")->click();
        // Row 0 is the black header and row 3 the blank after the two black cards.
        for (int r : {0, 3}) {
            setCurrentRow(child<QListView>(&w, "lstSB"), r);
            child<QPushButton>(&w, "cmdTextSB")->click();
        }
        QVERIFY(!f.desktop->isShowing<CardWindow>());

        // Row 1 is Bog Imp, which the set file describes.
        setCurrentRow(child<QListView>(&w, "lstSB"), 1);
        child<QPushButton>(&w, "cmdTextSB")->click();
        CardWindow& card = f.desktop->get<CardWindow>();
        QVERIFY(card.isVisible());
        QCOMPARE(child<QLabel>(&card, "lblName")->text(), QStringLiteral("Bog Imp"));
        // Beside the deck builder, kept inside the screen.
        const QRect room = card.screen()->availableGeometry();
        // The card goes 6705 twips to the right of the deck builder, or less if it would leave the
        // screen. QRect::right() is one less than the true edge: on a screen 1920 wide it is 1919,
        // so a frame 400 wide starts at 1520 at most.
        QCOMPARE(card.pos(), QPoint(qMin(w.pos().x() + Twips::px(6705), room.right() + 1 - card.frameGeometry().width()),
                                    w.pos().y()));
        QVERIFY(room.contains(card.frameGeometry()));

        // SNOW was not delivered in this test, so the box is enabled by hand.
        child<QCheckBox>(&w, "chkSnow")->setEnabled(true);
        child<QCheckBox>(&w, "chkSnow")->setChecked(true);
        child<QPushButton>(&w, "cmdLand", 0)->click();
        // Row 0 is the plain Swamp added earlier and row 1 the snow-covered one. The set file has
        // an entry for the latter, so the open card window changes to it.
        setCurrentRow(child<QListView>(&w, "lstDeck"), 1);
        child<QPushButton>(&w, "cmdTextDeck")->click();
        QCOMPARE(child<QLabel>(&card, "lblName")->text(), QStringLiteral("Snow-Covered Swamp"));
        QCOMPARE(child<QLabel>(&card, "lblType")->text(), QStringLiteral("Snow Land - Swamp"));
    }

    void closeRule_data()
    {
        // The program ends after a Yes, and after a No when no other window is left open.
        QTest::addColumn<bool>("quit");
        QTest::addColumn<bool>("infoShown");
        QTest::addColumn<bool>("ended");
        QTest::newRow("yes") << true << true << true;
        QTest::newRow("no, draft information open") << false << true << false;
        QTest::newRow("no, nothing else open") << false << false << true;
    }
    void closeRule()
    {
        QFETCH(bool, quit);
        QFETCH(bool, infoShown);
        QFETCH(bool, ended);
        Fixture f;
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        // Gives the deck a card, so that the last check can tell a kept deck from an emptied one.
        child<QPushButton>(&w, "cmdLand", 0)->click();
        f.desktop->get<DraftInfoWindow>().setVisible(infoShown);
        // The answer is put in place before close(), since the question is asked and answered
        // within that call.
        f.prompter.answers = {quit};
        w.close();
        QCOMPARE(f.prompter.texts(), QStringList{"Quit without saving?"});
        QCOMPARE(f.prompter.shown.first().title, QStringLiteral("Quillmoor 1.4"));
        QCOMPARE(f.desktop->hasEnded(), ended);
        // The window goes away after either answer; the answer only decides whether the whole
        // program ends with it.
        QVERIFY(!w.isVisible());
        // Hidden, the deck is kept.
        QCOMPARE(lines(child<QListView>(&w, "lstDeck")), QStringList{"Swamp"});
    }

    void saveDialogLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("dlbDrive") << "dlbDrive" << Twips::rect(120, 120, 2055, 315);
        QTest::newRow("dlbDir") << "dlbDir" << Twips::rect(120, 600, 2055, 2340);
        QTest::newRow("flbFile") << "flbFile" << Twips::rect(2280, 120, 2175, 2430);
        QTest::newRow("txtSaveName") << "txtSaveName" << Twips::rect(2280, 2640, 2175, 285);
        QTest::newRow("cmdCancel") << "cmdCancel" << Twips::rect(2520, 3000, 975, 375);
        QTest::newRow("cmdOK") << "cmdOK" << Twips::rect(3480, 3000, 975, 375);
    }
    void saveDialogLayout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        Fixture f;
        f.over(kPicks);
        // The dialog opens only from an enabled button, hence the 40 lands.
        f.fortyLands();
        SaveDialog& d = f.saveAs();
        QCOMPARE(d.objectName(), QStringLiteral("frmSave"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Save As"));
        QCOMPARE(d.size(), Twips::size(4575, 3495));
        QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(d.findChild<QWidget*>(name)->geometry(), place);
        QCOMPARE(child<QPushButton>(&d, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(child<QPushButton>(&d, "cmdOK")->text(), QStringLiteral("&OK"));
        // While it is open the deck builder takes no input.
        QVERIFY(d.isVisible());
        QVERIFY(!f.window().isEnabled());
    }

    void saveDialogStartsAtTheSavePath_data()
    {
        QTest::addColumn<int>("stored");  // 0 none, 1 a folder, 2 a folder that is gone
        QTest::addColumn<bool>("documents");  // the home folder has a documents folder
        QTest::newRow("no save path") << 0 << true;
        QTest::newRow("no save path, no documents folder") << 0 << false;
        QTest::newRow("the last folder") << 1 << true;
        QTest::newRow("a folder that is gone") << 2 << true;
    }
    void saveDialogStartsAtTheSavePath()
    {
        QFETCH(int, stored);
        QFETCH(bool, documents);
        QTemporaryDir elsewhere;
        QVERIFY(QDir(elsewhere.path()).mkdir("decks"));
        const QString folder = elsewhere.filePath("decks");
        const QString gone = elsewhere.filePath("gone");
        // A home of the test's own: with no save folder stored the dialog proposes its documents.
        QTemporaryDir home;
        // Both variables are changed before the fixture is built, so the proposal is looked for in
        // the temporary home.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldDocuments = qgetenv("XDG_DOCUMENTS_DIR");
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_DOCUMENTS_DIR");
        if (documents)
            QVERIFY(QDir(home.path()).mkdir("Documents"));
        // A failed check returns from the test at once, so the restoring is left to a guard. It
        // runs after the fixture declared below is gone. A documents variable that was not set
        // before stays unset.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (!oldDocuments.isEmpty())
                qputenv("XDG_DOCUMENTS_DIR", oldDocuments);
        });
        // The three cases of the stored column: a folder that exists, one that was never made, and
        // a null string for no setting at all.
        Fixture f(stored == 1 ? folder : stored == 2 ? gone : QString());
        f.over(kPicks);
        f.fortyLands();
        SaveDialog& d = f.saveAs();
        // Without a documents folder the home folder itself is proposed. A stored folder that is
        // gone is treated like none.
        const QString proposed = documents ? home.filePath("Documents") : home.path();
        QCOMPARE(d.directory(), stored == 1 ? folder : proposed);
        // The name comes from the stopped clock: month, day and year as 03152001, then 14:35 as
        // 1435.
        QCOMPARE(child<QLineEdit>(&d, "txtSaveName")->text(), QStringLiteral("draft-03152001-1435.dec"));
        QVERIFY(d.drives().contains(QDir::rootPath()));
        // The open folder is the current line of the folder list. Its line may be indented, so the
        // spaces are trimmed off.
        QCOMPARE(child<QListWidget>(&d, "dlbDir")->currentItem()->text().trimmed(),
            QFileInfo(d.directory()).fileName());
    }

    // The keyboard reaching the file list leaves the typed name alone; choosing a file copies it.
    void fileListCopiesANameOnlyWhenChosen()
    {
        Fixture f;
        f.over(kPicks);
        f.fortyLands();
        QVERIFY(QDir(f.work.path()).mkdir("decks"));
        // Opening for writing is enough to create an empty file, which closes again at the end of
        // the statement.
        QFile(f.work.filePath("decks/first.dec")).open(QIODevice::WriteOnly);
        QFile(f.work.filePath("decks/old.dec")).open(QIODevice::WriteOnly);
        SaveDialog& d = f.saveAs();
        d.setDirectory(f.work.filePath("decks"));
        auto* name = child<QLineEdit>(&d, "txtSaveName");
        auto* files = child<QListWidget>(&d, "flbFile");
        // This name belongs to no file in the folder, so any copying from the list would show.
        name->setText("mine.dec");
        // Keyboard focus works only in an active window, so the test waits for that before sending
        // keys.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        name->setFocus();
        // Shift+Tab from the name leads back to the file list.
        QTest::keyClick(name, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), files);
        QCOMPARE(name->text(), QStringLiteral("mine.dec"));
        // Down leads to the second file, so first.dec was already current when the focus arrived,
        // and still its name was not copied.
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(name->text(), QStringLiteral("old.dec"));
    }

    void cancelKeepsTheDialogAsItWasLeft()
    {
        Fixture f;
        f.over(kPicks);
        f.fortyLands();
        QVERIFY(QDir(f.work.path()).mkdir("sub"));
        // One file that belongs in the list and one that does not.
        QFile(f.work.filePath("old.dec")).open(QIODevice::WriteOnly);
        QFile(f.work.filePath("notes.txt")).open(QIODevice::WriteOnly);
        SaveDialog& d = f.saveAs();
        // Only deck files are listed; a click copies the name.
        d.setDirectory(f.work.path());
        auto* flbFile = child<QListWidget>(&d, "flbFile");
        QCOMPARE(lines(flbFile), QStringList{"old.dec"});
        QTest::mouseClick(flbFile->viewport(), Qt::LeftButton, {}, flbFile->visualItemRect(flbFile->item(0)).center());
        QCOMPARE(child<QLineEdit>(&d, "txtSaveName")->text(), QStringLiteral("old.dec"));
        // A double-click opens a folder.
        auto* dlbDir = child<QListWidget>(&d, "dlbDir");
        // Folder names may be indented in the list, so leading spaces are allowed for, but nothing
        // else around the name.
        const int sub = int(lines(dlbDir).indexOf(QRegularExpression("^ *sub$")));
        QVERIFY(sub >= 0);
        // Emitted directly, because it depends on the platform whether one click or two activate a
        // line.
        emit dlbDir->itemActivated(dlbDir->item(sub));
        QCOMPARE(d.directory(), f.work.filePath("sub"));
        child<QLineEdit>(&d, "txtSaveName")->setText("mine");

        child<QPushButton>(&d, "cmdCancel")->click();
        QVERIFY(!d.isVisible());
        QVERIFY(f.window().isEnabled());
        // Cancelling tells the server nothing, and the deck builder takes input again.
        QVERIFY(f.connection->writes.isEmpty());
        SaveDialog& again = f.saveAs();
        // The same dialog comes back, so the typed name and the opened folder are still there
        // instead of a new proposal.
        QCOMPARE(&again, &d);
        QCOMPARE(child<QLineEdit>(&again, "txtSaveName")->text(), QStringLiteral("mine"));
        QCOMPARE(again.directory(), f.work.filePath("sub"));

        // Closing it through its frame is a Cancel too.
        again.close();
        QVERIFY(f.window().isEnabled());
        QVERIFY(f.window().isVisible());
        QVERIFY(f.connection->writes.isEmpty());
    }

    void okSavesUnderTheNameAsTyped()
    {
        Fixture f;
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        // Row 1 is Bog Imp, below the black header.
        f.select(child<QListView>(&w, "lstSB"), {1});
        child<QPushButton>(&w, "cmdAdd")->click();
        f.fortyLands();
        QVERIFY(QDir(f.work.path()).mkdir("decks"));
        SaveDialog& d = f.saveAs();
        d.setDirectory(f.work.filePath("decks"));
        // The name has no ending and a space in it; neither may be changed, so no .dec is added.
        child<QLineEdit>(&d, "txtSaveName")->setText("my deck");
        QCOMPARE(d.SaveName(), f.work.filePath("decks") + "/my deck");
        child<QPushButton>(&d, "cmdOK")->click();

        QVERIFY(f.prompter.shown.isEmpty());
        // Read back from the disk, so the checks below are on the file itself and not on the lists
        // in the window.
        const auto file = DeckFile::read(f.work.filePath("decks/my deck"));
        QVERIFY(file.deck);
        QCOMPARE(file.deck->header, QStringLiteral("Quillmoor deck 3/15/2001 2:35:10 PM"));
        // Bog Imp and 40 Swamps make 41. The four other picks form the sideboard, without the
        // headers and blanks of the list.
        QCOMPARE(file.deck->deck.size(), 41);
        QCOMPARE(file.deck->deck.first(), QStringLiteral("Bog Imp"));
        QCOMPARE(file.deck->sideboard, (QStringList{"Dusk Rider", "Shock", "Pacifism", "Fen Hollow"}));
        // The code is worked out from the file as read back, so what the server is told must match
        // what is on the disk.
        QCOMPARE(f.connection->take(), QStringLiteral("CODE%1~").arg(DeckFile::securityCode(*file.deck)));
        // The folder is remembered as the place where the dialog starts next time.
        QCOMPARE(f.session->settings().read(Keys::kSavePath), f.work.filePath("decks"));
        // Saved: the deck builder goes for good, the draft information stays.
        QVERIFY(!w.isVisible());
        QVERIFY(!d.isVisible());
        QVERIFY(f.desktop->isShowing<DraftInfoWindow>());
        QVERIFY(!f.desktop->hasEnded());
        // After a save both lists are empty, unlike after closing the window, which keeps the
        // deck.
        QCOMPARE(child<QListView>(&w, "lstDeck")->model()->rowCount(), 0);
        QCOMPARE(child<QListView>(&w, "lstSB")->model()->rowCount(), 0);
    }

    // An existing file is replaced only after a Yes; No leaves the file and the dialog as they were.
    void replacingAFileAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void replacingAFileAsksFirst()
    {
        QFETCH(bool, answer);
        Fixture f;
        f.over(kPicks);
        f.fortyLands();
        QFile old(f.work.filePath("deck.dec"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // This content is no deck, so whether the file can be read as one tells below if it was
        // replaced.
        old.write("old");
        old.close();
        SaveDialog& d = f.saveAs();
        d.setDirectory(f.work.path());
        child<QLineEdit>(&d, "txtSaveName")->setText("deck.dec");
        f.prompter.answers = {answer};
        child<QPushButton>(&d, "cmdOK")->click();

        QCOMPARE(f.prompter.texts(), QStringList{"deck.dec exists. Replace it?"});
        QCOMPARE(f.prompter.shown.first().kind, FakePrompter::Kind::Ask);
        QCOMPARE(f.prompter.shown.first().title, QStringLiteral("Quillmoor 1.4"));
        // A Yes closes the dialog, writes the deck and sends the code; a No does none of the
        // three.
        QCOMPARE(d.isVisible(), !answer);
        QCOMPARE(DeckFile::read(f.work.filePath("deck.dec")).deck.has_value(), answer);
        QCOMPARE(f.connection->take().startsWith(QLatin1String("CODE")), answer);
    }

    void aFailedSaveKeepsTheDeck()
    {
        Fixture f;
        f.over(kPicks);
        DeckBuilderWindow& w = f.window();
        f.fortyLands();
        // Kept to show that the failure changes neither list.
        const QStringList deck = lines(child<QListView>(&w, "lstDeck"));
        const QStringList sideboard = lines(child<QListView>(&w, "lstSB"));
        // The chosen folder is gone by the time OK is pressed.
        QVERIFY(QDir(f.work.path()).mkdir("gone"));
        SaveDialog& d = f.saveAs();
        // The folder still exists when it is chosen, so the failure comes from the writing and not
        // from the choice.
        d.setDirectory(f.work.filePath("gone"));
        QVERIFY(QDir(f.work.filePath("gone")).removeRecursively());
        child<QPushButton>(&d, "cmdOK")->click();

        QCOMPARE(f.prompter.shown.size(), 1);
        QCOMPARE(f.prompter.shown.first().title, QStringLiteral("Error"));
        QVERIFY(f.prompter.shown.first().kind == FakePrompter::Kind::Warn);
        const QString text = f.prompter.shown.first().text;
        // Only the beginning is compared, since the text may go on after the file's name.
        QVERIFY2(text.startsWith("The deck could not be saved as " + f.work.filePath("gone/draft-03152001-1435.dec")),
                 qPrintable(text));
        // The code goes out only once the file is written, so after a failure the server hears
        // nothing.
        QVERIFY(f.connection->writes.isEmpty());
        QVERIFY(w.isVisible());
        // The deck builder is enabled again, so the player can go on from here.
        QVERIFY(w.isEnabled());
        QVERIFY(!f.desktop->hasEnded());
        QCOMPARE(lines(child<QListView>(&w, "lstDeck")), deck);
        QCOMPARE(lines(child<QListView>(&w, "lstSB")), sideboard);

        // A second try elsewhere saves it.
        f.saveAs();
        // The dialog is the one opened before, and its proposed name is still in place; only the
        // folder changes.
        d.setDirectory(f.work.path());
        child<QPushButton>(&d, "cmdOK")->click();
        // Still the one message from the first try: the second adds none.
        QCOMPARE(f.prompter.shown.size(), 1);
        QVERIFY(QFile::exists(f.work.filePath("draft-03152001-1435.dec")));
        QVERIFY(f.connection->take().startsWith("CODE"));
        QVERIFY(!w.isVisible());
    }

    void anUnreadableFolderLeavesTheDialogUsable()
    {
        Fixture f;
        f.over(kPicks);
        f.fortyLands();
        SaveDialog& d = f.saveAs();
        // This folder never existed, so there is nothing to read in it.
        d.setDirectory(f.work.filePath("no/such/folder"));
        QVERIFY(child<QListWidget>(&d, "flbFile")->count() == 0);
        auto* dlbDir = child<QListWidget>(&d, "dlbDir");
        QVERIFY(dlbDir->count() > 0);  // the way back is still there
        d.chooseDrive(0);
        // After a drive is chosen the first line stands for its root, so activating it leads out
        // of the unreadable folder.
        emit dlbDir->itemActivated(dlbDir->item(0));
        QCOMPARE(d.directory(), QDir::rootPath());
        // The root's own line and at least one folder below it.
        QVERIFY(dlbDir->count() > 1);
        child<QPushButton>(&d, "cmdCancel")->click();
        QVERIFY(f.window().isEnabled());
    }
};

QTEST_MAIN(TestDeckBuilderWindow)
#include "tst_deckbuilderwindow.moc"
