/*
 * Checks the card detail window: where its labels stand, what a lookup writes into them, and how
 * it goes away. Before each test init() builds a session, a fake prompter and a desktop, then
 * makes a temporary folder holding one two-card set file the current directory. Each test takes
 * the window from the desktop; the lookup tests call Card() on it and read the labels by object
 * name. cleanup() leaves the folder and takes down the desktop before the session it was built on.
 */
#include "Widgets.h"
#include "FakePrompter.h"
#include "SetFixtures.h"
#include "core/Session.h"
#include "TestSettings.h"
#include "gui/cards/CardWindow.h"
#include "gui/app/Desktop.h"
#include "gui/base/Twips.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using SetFixtures::Card;

class TestCardWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void frameAndBorder();
    void showsRareThenCommon();
    void cardWithoutPowerToughnessShowsNone();
    void pressAnywhereHides_data();
    void pressAnywhereHides();
    void secondLookupOverwritesWithoutHiding();
    void givesTheFocusBackToTheVisibleWindows();

private:
    const QStringList sets_{"Cold", "", "", "", "", ""};
    // Members are destroyed from last to first, so the desktop goes before the prompter and
    // session it was given by reference, and the session before its settings file. Keep that order
    // when adding one.
    std::unique_ptr<TestSettingsFile> settingsFile_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<FakePrompter> prompter_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString oldDir_;
};

void TestCardWindow::initTestCase() { oldDir_ = QDir::currentPath(); }

void TestCardWindow::init()
{
    settingsFile_ = std::make_unique<TestSettingsFile>();
    Session::Options options;
    options.settingsPath = settingsFile_->path();
    session_ = std::make_unique<Session>(std::move(options));
    prompter_ = std::make_unique<FakePrompter>();
    desktop_ = std::make_unique<Desktop>(*session_, *prompter_);
    // The lookup reads the set files from the working directory.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(dir_->path()));
    // Polar Crown comes back as Rare and Frost Wolf as Common in showsRareThenCommon(), and only
    // the wolf has a power and toughness, so one file covers both kinds of card.
    QVERIFY(SetFixtures::write(dir_->path(), "Cold.nd",
                               SetFixtures::dataFile(1, 0, 1, {
                                                                  {"Polar Crown", "+", "A", "4", "Artifact", "Crowns the cold.", ""},
                                                                  {"Frost Wolf", "-", "G", "2G", "Creature - Wolf", "Hunts.", "2/3"},
                                                              })));
}

void TestCardWindow::cleanup()
{
    // The current directory is left first because some systems refuse to delete a folder that is
    // in use as one; the temporary folder itself goes when dir_ is next assigned or destroyed.
    QDir::setCurrent(oldDir_);
    desktop_.reset();
    session_.reset();
}

void TestCardWindow::layout_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");
    const int left = Qt::AlignLeft | Qt::AlignTop;
    const int right = Qt::AlignRight | Qt::AlignTop;
    // Places are in twips, 15 to the pixel here: lblName at 120 stands 8 pixels in and is 193
    // wide. All labels but lblRarity end at 3015, as in 2040 + 975 for the cost, which leaves 120
    // to the window's width of 3135. The name's box runs under the cost's, so the two overlap from
    // 2040 on.
    QTest::newRow("lblName") << "lblName" << Twips::rect(120, 120, 2895, 255) << 8.25 << true << left;
    QTest::newRow("lblCost") << "lblCost" << Twips::rect(2040, 120, 975, 255) << 8.25 << false << right;
    QTest::newRow("lblType") << "lblType" << Twips::rect(120, 360, 2895, 255) << 8.25 << false << left;
    QTest::newRow("lblText") << "lblText" << Twips::rect(120, 600, 2895, 1935) << 6.75 << false << left;
    QTest::newRow("lblRarity") << "lblRarity" << Twips::rect(120, 2760, 1095, 135) << 6.75 << false << left;
    QTest::newRow("lblPT") << "lblPT" << Twips::rect(1800, 2640, 1215, 255) << 12.0 << true << right;
}

void TestCardWindow::layout()
{
    QFETCH(QString, label);
    QFETCH(QRect, place);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, alignment);
    CardWindow& w = desktop_->get<CardWindow>();
    auto* l = w.findChild<QLabel*>(label);
    QVERIFY(l);
    QCOMPARE(l->geometry(), place);
    QCOMPARE(l->font().pointSizeF(), points);
    QCOMPARE(l->font().bold(), bold);
    QCOMPARE(int(l->alignment()), alignment);
    QCOMPARE(l->wordWrap(), label == "lblText");
}

void TestCardWindow::frameAndBorder()
{
    CardWindow& w = desktop_->get<CardWindow>();
    QCOMPARE(w.objectName(), QString("frmCard"));
    QCOMPARE(w.windowTitle(), QString("Card"));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.size(), Twips::size(3135, 2985));
    QVERIFY(!w.isVisible());  // created on first use, shown only by a lookup

    // grab() renders the window even while it is hidden, so no lookup is needed. The image is in
    // device pixels, hence the factor on each point: at a ratio of 2 the point (3, 3) is read at
    // (6, 6).
    const QImage image = w.grab().toImage();
    const QColor text = w.palette().color(QPalette::WindowText);
    // The window is 209 by 199 pixels, so these are (0, 0), (208, 99) and (104, 198): a corner,
    // the right edge and the bottom edge.
    for (const QPoint p : {QPoint(0, 0), QPoint(w.width() - 1, w.height() / 2), QPoint(w.width() / 2, w.height() - 1)})
        QCOMPARE(image.pixelColor(p * image.devicePixelRatio()), text);
    QVERIFY(image.pixelColor(QPoint(3, 3) * image.devicePixelRatio()) != text);
}

void TestCardWindow::showsRareThenCommon()
{
    CardWindow& w = desktop_->get<CardWindow>();
    w.Card("Polar Crown", sets_);
    QVERIFY(w.isVisible());
    QCOMPARE(child<QLabel>(&w, "lblName")->text(), QString("Polar Crown"));
    QCOMPARE(child<QLabel>(&w, "lblCost")->text(), QString("4"));
    QCOMPARE(child<QLabel>(&w, "lblType")->text(), QString("Artifact"));
    QCOMPARE(child<QLabel>(&w, "lblText")->text(), QString("Crowns the cold."));
    auto* lblRarity = child<QLabel>(&w, "lblRarity");
    QCOMPARE(lblRarity->text(), QString("Rare"));
    w.Card("Frost Wolf", sets_);
    QCOMPARE(lblRarity->text(), QString("Common"));
    QCOMPARE(child<QLabel>(&w, "lblPT")->text(), QString("2/3"));

    w.Card("Snow Owl", sets_);
    QCOMPARE(child<QLabel>(&w, "lblName")->text(), QString("Snow Owl"));
    QCOMPARE(child<QLabel>(&w, "lblText")->text(), QString("Card not found"));
    // Joining the four texts tests them at once: the sum is empty only if each label was cleared,
    // so nothing of Frost Wolf stays beside the message.
    QCOMPARE(lblRarity->text() + child<QLabel>(&w, "lblCost")->text()
        + child<QLabel>(&w, "lblType")->text() + child<QLabel>(&w, "lblPT")->text(), QString());
}

void TestCardWindow::cardWithoutPowerToughnessShowsNone()
{
    CardWindow& w = desktop_->get<CardWindow>();
    w.Card("Frost Wolf", sets_);
    QCOMPARE(child<QLabel>(&w, "lblPT")->text(), QString("2/3"));
    w.Card("Polar Crown", sets_);
    QCOMPARE(child<QLabel>(&w, "lblPT")->text(), QString());
}

void TestCardWindow::pressAnywhereHides_data()
{
    QTest::addColumn<QString>("target");
    for (const char* name : {"frmCard", "lblName", "lblCost", "lblType", "lblText", "lblPT", "lblRarity"})
        QTest::newRow(name) << QString(name);
}

void TestCardWindow::pressAnywhereHides()
{
    QFETCH(QString, target);
    CardWindow& w = desktop_->get<CardWindow>();
    QSignalSpy dismissed(&w, &CardWindow::dismissed);
    w.Card("Polar Crown", sets_);
    // findChild() searches descendants only, so the window's own name needs the special case. Its
    // press goes to (5, 194), left of the labels, which start at pixel 8; (2, 2) lies inside even
    // the 9-pixel-high lblRarity.
    QWidget* widget = target == "frmCard" ? &w : w.findChild<QWidget*>(target);
    QVERIFY(widget);
    QTest::mousePress(widget, Qt::LeftButton, {}, target == "frmCard" ? QPoint(5, w.height() - 5) : QPoint(2, 2));
    QVERIFY(!w.isVisible());
    QCOMPARE(dismissed.count(), 1);

    w.Card("Frost Wolf", sets_);
    QVERIFY(w.isVisible());
    QCOMPARE(child<QLabel>(&w, "lblName")->text(), QString("Frost Wolf"));
}

void TestCardWindow::secondLookupOverwritesWithoutHiding()
{
    CardWindow& w = desktop_->get<CardWindow>();
    w.Card("Polar Crown", sets_);
    QSignalSpy dismissed(&w, &CardWindow::dismissed);
    int hides = 0;
    // Counts Hide events, because a window hidden and shown again within one lookup would look
    // unchanged at the end. The filter returns false to let each event go on to the window.
    struct HideCounter : QObject {
        int& count;
        explicit HideCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                ++count;
            return false;
        }
    } counter(hides);
    w.installEventFilter(&counter);
    w.Card("Frost Wolf", sets_);
    w.removeEventFilter(&counter);
    QVERIFY(w.isVisible());
    QCOMPARE(hides, 0);
    QCOMPARE(dismissed.count(), 0);
    QCOMPARE(child<QLabel>(&w, "lblName")->text(), QString("Frost Wolf"));
    QCOMPARE(child<QLabel>(&w, "lblText")->text(), QString("Hunts."));
}

void TestCardWindow::givesTheFocusBackToTheVisibleWindows()
{
    CardWindow& w = desktop_->get<CardWindow>();
    QWidget client;
    QWidget deckBuilder;
    client.show();
    int asked = 0;
    // The windows as the desktop wires them: each visible one takes the focus back, in order.
    for (QWidget* window : {&client, &deckBuilder}) {  // the deck builder is hidden: left alone
        // Each connection keeps its own window pointer by value, as the loop variable moves on. Qt
        // calls slots in the order they were connected, so with both windows visible the client is
        // activated first and the deck builder, activated last, ends up active.
        connect(&w, &CardWindow::focusReturned, this, [&asked, window] {
            ++asked;
            if (window->isVisible()) {
                window->activateWindow();
                window->setFocus();
            }
        });
    }
    w.Card("Polar Crown", sets_);
    QCoreApplication::processEvents();
    QCOMPARE(asked, 2);
    QVERIFY(QApplication::activeWindow() != &w);
    QCOMPARE(QApplication::activeWindow(), &client);

    deckBuilder.show();
    client.activateWindow();
    QCoreApplication::processEvents();
    w.Card("Frost Wolf", sets_);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &deckBuilder);  // the deck builder comes last
}

QTEST_MAIN(TestCardWindow)
#include "tst_cardwindow.moc"
