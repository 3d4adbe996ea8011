/*
 * Checks the launcher window, the about box and the placement helpers against a scratch settings
 * file. Each test starts from a fresh file, session and desktop, built in that order because each
 * is handed to the next. Windows come from Desktop::get, which makes a window on first request and
 * returns the same one afterwards, while existing looks one up without making it. When an address
 * is to be opened the desktop emits a signal, and the recorded addresses show which presses asked
 * for one.
 */
#include "Widgets.h"
#include "FakePrompter.h"
#include "core/Session.h"
#include "TestSettings.h"
#include "gui/server/ServerWindow.h"
#include "gui/app/AboutBox.h"
#include "gui/app/Desktop.h"
#include "gui/app/LauncherWindow.h"
#include "core/shell/Settings.h"
#include "gui/base/Twips.h"
#include "gui/base/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup round every test function and again for each data row, so the
    // Enter row leaves no window behind for the Space row.
    void init();
    void cleanup();
    void captionAndFocus();
    void enterOnFreshLauncherDoesNothing_data();
    void enterOnFreshLauncherDoesNothing();
    void closingEndsWithoutSavingPlacements();
    void aboutPressHides_data();
    void aboutPressHides();
    void aboutAddressOpensAndStays();
    void aboutAddressDoubleClickStays();
    void aboutBoxLooks();
    void aboutBoxBlocksTheLauncher();
    void placementRestore();

private:
    std::unique_ptr<TestSettingsFile> file_;
    std::unique_ptr<Session> session_;
    // Handed to every desktop and declared before desktop_, so it is destroyed after it. init does
    // not reset it, so its record carries over from test to test.
    FakePrompter prompter_;
    std::unique_ptr<Desktop> desktop_;
    // Addresses in the order they were requested, repeats included.
    QList<QUrl> opened_;
};

void TestLauncher::init()
{
    file_ = std::make_unique<TestSettingsFile>();
    // Only the settings path is given; the other three options are left empty.
    session_ = std::make_unique<Session>(Session::Options{file_->path(), {}, {}, {}});
    desktop_ = std::make_unique<Desktop>(*session_, prompter_);
    opened_.clear();
    // The connection ends with the desktop that sends the signal, so each new desktop needs its
    // own.
    connect(desktop_.get(), &Desktop::urlOpenRequested, this, [this](const QUrl& url) { opened_.append(url); });
}

void TestLauncher::cleanup()
{
    // Users go before what they use. Without these resets the next init would replace the file and
    // session while the old desktop still referred to them.
    desktop_.reset();
    session_.reset();
    file_.reset();
}

void TestLauncher::captionAndFocus()
{
    LauncherWindow& launcher = desktop_->get<LauncherWindow>();
    launcher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&launcher));
    QCOMPARE(launcher.windowTitle(), QStringLiteral("Quillmoor 1.4"));
    QCOMPARE(launcher.objectName(), QStringLiteral("frmMain"));
    QCOMPARE(child<QPushButton>(&launcher, "cmdClient")->text(), QStringLiteral("&connect to a draft"));
    QCOMPARE(child<QPushButton>(&launcher, "cmdServer")->text(), QStringLiteral("&start a draft"));
    QCOMPARE(child<QPushButton>(&launcher, "cmdAbout")->text(), QStringLiteral("&about Quillmoor"));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&launcher, "cmdDummy"));
    // The focus holder sits outside the client area, so it is never seen.
    QVERIFY(!launcher.rect().intersects(child<QPushButton>(&launcher, "cmdDummy")->geometry()));
    // A second get must return the same window, not build another launcher.
    QCOMPARE(&desktop_->get<LauncherWindow>(), &launcher);
}

void TestLauncher::enterOnFreshLauncherDoesNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestLauncher::enterOnFreshLauncherDoesNothing()
{
    QFETCH(int, key);
    LauncherWindow& launcher = desktop_->get<LauncherWindow>();
    launcher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&launcher));
    QSignalSpy client(child<QPushButton>(&launcher, "cmdClient"), &QPushButton::clicked);
    QSignalSpy server(child<QPushButton>(&launcher, "cmdServer"), &QPushButton::clicked);
    QSignalSpy about(child<QPushButton>(&launcher, "cmdAbout"), &QPushButton::clicked);
    // The key goes to whichever widget holds the focus, as a real key press would. Sent to the
    // launcher itself, it would not test where the focus sits.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(client.count() + server.count() + about.count(), 0);
    QVERIFY(launcher.isVisible());
    // Asked with existing, because get would create the very box whose absence is being checked.
    QVERIFY(!desktop_->existing<AboutBox>());
}

void TestLauncher::closingEndsWithoutSavingPlacements()
{
    session_->settings().write("Forms", "Server", "100 200");
    LauncherWindow& launcher = desktop_->get<LauncherWindow>();
    launcher.show();
    QSignalSpy ended(desktop_.get(), &Desktop::programEnded);
    launcher.close();
    QCOMPARE(ended.count(), 1);
    QVERIFY(desktop_->hasEnded());
    QCOMPARE(session_->settings().read("Forms", "Server"), QStringLiteral("100 200"));
    QVERIFY(!session_->settings().readAll("Forms").isEmpty());
    // A saving end writes the other windows' keys as well, so a single key shows that no save took
    // place even if the Server value came back unchanged.
    QCOMPARE(session_->settings().readAll("Forms").size(), 1);
}

void TestLauncher::aboutPressHides_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("background") << QString();
    QTest::newRow("title") << "lblQuillmoor";
    QTest::newRow("version") << "lblVersion";
    QTest::newRow("notice") << "Label1";
    QTest::newRow("stuff") << "lblStuff";
    QTest::newRow("credits") << "Label2";
}

void TestLauncher::aboutPressHides()
{
    QFETCH(QString, target);
    AboutBox& box = desktop_->get<AboutBox>();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.isModal());
    // An empty target means the box itself. The cast gives both branches the common type QWidget*,
    // and the next check catches a label name that does not exist.
    QWidget* w = target.isEmpty() ? static_cast<QWidget*>(&box) : box.findChild<QLabel*>(target);
    QVERIFY(w);
    const QPoint where = target.isEmpty() ? QPoint(2, 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, where);
    QVERIFY(!box.isVisible());
    QVERIFY(opened_.isEmpty());
}

void TestLauncher::aboutAddressOpensAndStays()
{
    AboutBox& box = desktop_->get<AboutBox>();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* lblHomePage = child<QLabel>(&box, "lblHomePage");
    QCOMPARE(lblHomePage->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(lblHomePage, Qt::LeftButton);
    // The second click shows that the box still takes presses after the first one, and each click
    // must be reported separately.
    QTest::mouseClick(lblHomePage, Qt::LeftButton);
    QCOMPARE(opened_, (QList<QUrl>{QUrl(AboutBox::homePage()), QUrl(AboutBox::homePage())}));
    QVERIFY(box.isVisible());
    QCOMPARE(child<QLabel>(&box, "lblVersion")->text(), QStringLiteral("Version 1.4"));
    QCOMPARE(child<QLabel>(&box, "lblStuff")->text(), QStringLiteral("hold on, stay inside."));
}

void TestLauncher::aboutAddressDoubleClickStays()
{
    AboutBox& box = desktop_->get<AboutBox>();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Through the window, as the window system delivers it: the second press of the pair
    // reaches the label as a double-click.
    QTest::mouseDClick(box.windowHandle(), Qt::LeftButton, {}, child<QLabel>(&box, "lblHomePage")->geometry().center());
    QVERIFY(box.isVisible());
    // One entry for the whole pair, where the two separate clicks in aboutAddressOpensAndStays
    // give two.
    QCOMPARE(opened_, QList<QUrl>{QUrl(AboutBox::homePage())});
}

void TestLauncher::aboutBoxLooks()
{
    AboutBox& box = desktop_->get<AboutBox>();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.objectName(), QStringLiteral("frmInfo"));
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    // At 15 twips a pixel this is 249 x 192 pixels.
    QCOMPARE(box.size(), Twips::size(3735, 2880));
    QCOMPARE(box.frameGeometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    QCOMPARE(child<QLabel>(&box, "lblQuillmoor")->text(), QStringLiteral("Quillmoor"));
    QCOMPARE(child<QLabel>(&box, "Label1")->text(),
             QStringLiteral("Magic: the Gathering, all Magic artwork, and all card edition names and text are property "
                            "of Wizards of the Coast, Inc. All copyrights and trademarks apply."));
    QVERIFY(child<QLabel>(&box, "Label1")->wordWrap());
    QCOMPARE(child<QLabel>(&box, "lblHomePage")->text(), AboutBox::homePage());
    QVERIFY(!child<QLabel>(&box, "Label2")->text().isEmpty());
    // White, with the border line round the edge.
    const QImage image = box.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The grabbed image is in device pixels, so the point is scaled: 2700 twips is 180 pixels, and
    // at a ratio of 2 the sample lies at (6, 360). Three pixels in is past the border, while
    // column 0 below is the border line.
    QCOMPARE(image.pixelColor(QPoint(3, Twips::px(2700)) * ratio), QColor(Qt::white));
    QCOMPARE(image.pixelColor(QPoint(0, Twips::px(2700)) * ratio), box.palette().color(QPalette::WindowText));
}

void TestLauncher::aboutBoxBlocksTheLauncher()
{
    LauncherWindow& launcher = desktop_->get<LauncherWindow>();
    launcher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&launcher));
    QWidget* modal = nullptr;
    // Queued before the About click because that click does not return while the box is open; the
    // zero timer fires inside the box's own event loop.
    QTimer::singleShot(0, this, [&] {
        modal = QApplication::activeModalWidget();
        // A press on the launcher while the box is open starts nothing (sent through the
        // window system, where modality applies).
        QTest::mouseClick(launcher.windowHandle(), Qt::LeftButton, {},
            child<QPushButton>(&launcher, "cmdServer")->geometry().center());
        // Hiding the box ends its loop and lets the About click return; without it the test would
        // hang there.
        desktop_->get<AboutBox>().hide();
    });
    QTest::mouseClick(child<QPushButton>(&launcher, "cmdAbout"), Qt::LeftButton);
    // Had the click returned without running a modal loop, the timer would not have fired yet and
    // modal would still be null.
    QCOMPARE(modal, desktop_->existing<AboutBox>());
    QVERIFY(launcher.isVisible());
    QVERIFY(!desktop_->isShowing<ServerWindow>());
    // With the box gone the same press goes through.
    QTest::mouseClick(launcher.windowHandle(), Qt::LeftButton, {},
        child<QPushButton>(&launcher, "cmdServer")->geometry().center());
    QVERIFY(desktop_->isShowing<ServerWindow>());
    QVERIFY(!launcher.isVisible());
}

void TestLauncher::placementRestore()
{
    Settings& settings = session_->settings();
    QWidget w;
    // The start differs from the stored place on both axes, so a restore that did nothing would be
    // noticed.
    w.move(30, 40);
    settings.write("Forms", "Client", "1500 3000");  // top 100 px, left 200 px
    WindowPlacement::restorePosition(w, settings, "Client");
    QCOMPARE(w.pos(), QPoint(200, 100));

    QWidget designed;
    designed.move(30, 40);
    // With no second number the whole value is ignored, and the widget keeps both its coordinates.
    settings.write("Forms", "Client", "1500");
    WindowPlacement::restorePosition(designed, settings, "Client");
    QCOMPARE(designed.pos(), QPoint(30, 40));

    settings.write("Forms", "Client", "1500 left");  // top set, left stays
    WindowPlacement::restorePosition(designed, settings, "Client");
    QCOMPARE(designed.pos(), QPoint(30, 100));

    // Saving is the reverse of the first restore: (200, 100) becomes top 100 x 15 = 1500, then
    // left 200 x 15 = 3000. A different key is used so that the value read back cannot be one
    // written earlier.
    WindowPlacement::savePosition(w, settings, "Security");
    QCOMPARE(settings.read("Forms", "Security"), QStringLiteral("1500 3000"));
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
