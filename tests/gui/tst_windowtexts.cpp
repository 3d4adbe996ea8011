/*
 * Checks that the program's windows show their texts whole when these are as long as they get in
 * use, by laying out real windows and measuring them with font metrics and the style's own
 * rectangles. Each test builds a fresh Table, a host with its seats filled by long names, feeds it
 * protocol text or fills widgets directly, and passes the window to settle() before anything is
 * measured. cutCaptions() and cutRows() then return a line for each text that lacks room, and an
 * empty list means a pass. Further tests look at label format, font size, row markers and scroll
 * bars.
 */
#include "Widgets.h"
#include "HostDesktop.h"

#include "core/client/DraftClient.h"
#include "core/client/PickedCards.h"
#include "core/deck/DeckBuilder.h"
#include "core/protocol/Limits.h"
#include "core/table/DraftInfo.h"
#include "core/shell/Settings.h"
#include "gui/cards/CardWindow.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "gui/client/ConnectDialog.h"
#include "gui/client/PickedCardsView.h"
#include "gui/client/Shapes.h"
#include "gui/deck/DeckBuilderWindow.h"
#include "gui/deck/SaveDialog.h"
#include "gui/server/DraftInfoWindow.h"
#include "gui/server/SeatFixingWindow.h"
#include "gui/server/ServerWindow.h"
#include "gui/app/AboutBox.h"
#include "gui/app/LauncherWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWheelEvent>

namespace {

// The longest texts the windows hold in use.
const QStringList kNames{QStringLiteral("Wwwwwwwwwwww"), QStringLiteral("MMMMMMMMMMMM"), QStringLiteral("Bartholomew9"),
                         QStringLiteral("WWWWWWWWWWWW"), QStringLiteral("Mmmmmmmmmmmm"), QStringLiteral("Quentin_Wolf"),
                         QStringLiteral("OOOOOOOOOOOO"), QStringLiteral("DDDDDDDDDDDD")};
const QString kLongestName = QStringLiteral("Oruun, Keeper of Drowned Maps");
const QString kLongestType = QStringLiteral("Artifact Creature - Construct");
const QString kLongestText = QStringLiteral(
    "When Oruun enters, look at the top five cards of your library. Put two of them into your hand and the rest on "
    "the bottom in any order.\nSpells you cast that target only Oruun cost {1} less.");

// A card name of 40 characters, different for each row.
QString fortyWide(int i)
{
    // The number is padded with zeros to four digits, so 7 becomes "0007" and the 36 fixed
    // characters always make 40 up to row 9999; a larger number would lengthen the name.
    return QStringLiteral("Wide Mossback Warden of the Drowned %1").arg(i, 4, 10, QLatin1Char('0'));
}

// Builds the body of a pack message: each entry is one letter, the name and a closing '|', the
// last entry included. For n = 2 it gives "BWide ... 0000|UWide ... 0001|". The letters repeat
// after eight rows, so row 8 starts with B again; n = 0 gives an empty text.
QString boosterOf(int n)
{
    const QString letters = QStringLiteral("BUGRWAML");
    QString pack;
    for (int i = 0; i < n; ++i)
        pack += letters.at(i % 8) + fortyWide(i) + QLatin1Char('|');
    return pack;
}

// Turns a caption with mnemonic marks into the text the user sees, so the marks are not counted in
// its width: "Save && &Quit" becomes "Save & Quit".
QString shown(QString caption)
{
    // The doubled mark is parked as a control character first. If single marks were removed
    // straight away, both halves of "&&" would go and the real ampersand with them.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// A caption may hold line breaks, and horizontalAdvance() would add all its lines into one long
// width. Measuring them one by one gives the room the longest needs; an empty text gives 0.
int widest(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// Why the control's caption does not show whole, or an empty text when it does.
QString cut(const QWidget& w)
{
    // The metrics come from the widget's own font, not the window's, so a caption that has been
    // set in a smaller font is measured at the size it is drawn.
    const QFontMetrics fm(w.font());
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->text().isEmpty())
            return QString();
        // The label's margin lies inside contentsRect(), so it is taken off on the left and the
        // right before the text is compared with the room.
        const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
        // QLabel treats '&' as a mnemonic mark only when it has a buddy. Without one the character
        // is drawn, so it must stay in the measured text.
        const QString text = label->buddy() ? shown(label->text()) : label->text();
        if (label->wordWrap()) {
            // The height of 100000 leaves the text free to run down as far as it needs at the
            // label's width. Three lines of 14 px need 42 px and are reported in a label 30 px
            // high. The width can fail too, since word wrap does not break a single word that is
            // wider than the label.
            const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
            if (need.width() > room.width() || need.height() > room.height())
                return QStringLiteral("wraps to %1 x %2 in %3 x %4")
                    .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
            return QString();
        }
        const int need = widest(fm, text);
        return need > room.width() ? QStringLiteral("needs %1 px of %2").arg(need).arg(room.width()) : QString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        if (button->text().isEmpty())
            return QString();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The style is asked for the contents rectangle of the right kind of button, because a
        // check box or radio button loses part of its width to the indicator. Any other button is
        // measured as a push button.
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(button))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(button))
            element = QStyle::SE_RadioButtonContents;
        const int room = button->style()->subElementRect(element, &option, button).width();
        const int need = widest(fm, shown(button->text()));
        return need > room ? QStringLiteral("needs %1 px of %2").arg(need).arg(room) : QString();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(&w)) {
        // The title sits on the frame's top edge, one frame margin in from either side.
        const int margin = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin) / 2 + 4;
        const int need = widest(fm, shown(box->title())) + 2 * margin;
        return need > box->width() ? QStringLiteral("needs %1 px of %2").arg(need).arg(box->width()) : QString();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // Only the chosen entry is measured, against the edit field without the arrow. Longer
        // entries in the drop-down list go unnoticed unless a test selects them first.
        option.currentText = combo->currentText();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int need = fm.horizontalAdvance(combo->currentText());
        return need > field.width() ? QStringLiteral("needs %1 px of %2").arg(need).arg(field.width()) : QString();
    }
    // Other widgets, such as lists and line edits, count as whole here; list rows need cutRows().
    return QString();
}

// Gives the raw caption, mnemonic marks included, for failure messages only. Combo boxes and group
// boxes are asked first as they keep it under other names than "text"; a widget without that
// property yields an empty text.
QString shownCaption(const QWidget& w)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(&w))
        return combo->currentText();
    if (const auto* box = qobject_cast<const QGroupBox*>(&w))
        return box->title();
    return w.property("text").toString();
}

// Every caption on view in the window that is cut, as "window.control: why".
QStringList cutCaptions(const QWidget& window)
{
    QStringList out;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Asks whether the control would show if the window did, so controls on hidden pages or in
        // hidden panels are left out, however little room they have.
        if (!w->isVisibleTo(&window))
            continue;
        const QString why = cut(*w);
        // All four texts go into one arg() call, which fills the places in a single pass. With
        // chained calls, a caption that itself holds "%1" could be filled in by the next one.
        if (!why.isEmpty())
            out.append(QStringLiteral("%1.%2 \"%3\": %4").arg(window.objectName(), w->objectName(),
                                                              shownCaption(*w), why));
    }
    return out;
}

// Rows of a list whose text the list cuts: lists where the longest text in use must show whole.
QStringList cutRows(const QWidget& window, const QListView& list)
{
    QStringList out;
    const QFontMetrics fm(list.font());
    for (int i = 0; i < list.model()->rowCount(); ++i) {
        const QModelIndex index = list.model()->index(i, 0);
        const QRect row = list.visualRect(index);
        // The text gets 6 px of slack, and the narrower of row and viewport counts, as a row may
        // reach past the visible part of the list. A text of 100 px needs 106, so it is reported
        // in a viewport of 104 even if its row is 140 wide.
        if (fm.horizontalAdvance(index.data().toString()) + 6 > qMin(row.width(), list.viewport()->width()))
            out.append(QStringLiteral("%1.%2 row %3 \"%4\"").arg(window.objectName(), list.objectName()).arg(i).arg(
                index.data().toString()));
    }
    return out;
}

// Shows the window and waits until it is on screen, then runs the pending events so that queued
// layout work is done. Geometry read before this could still be that of an unfinished layout.
void settle(QWidget& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
}

} // namespace

// QTest runs the private slots as tests, initTestCase() once before the others, and calls a test
// again for each row that its _data() partner adds. No test leaves state in this class for the
// next one.
class TestWindowTexts : public QObject {
    Q_OBJECT

    // A host who plays too, with a full table of eight long names: every window reachable.
    struct Table : HostDesktop {
        // Connects the client, opens the connection and greets it before the names are sent, then
        // fills the host's own list through draftInfo(). For seat 5 the message reads
        // "NAME5Quentin_Wolf~SEAT55~". kNames has eight entries, so Limits::kSeats must not exceed
        // eight here.
        Table()
        {
            client().startConnection(kNames.at(0), QStringLiteral("127.0.0.1"), 5252);
            connection->open();
            deliver(QStringLiteral("HELO0~"));
            QString table;
            for (int i = 0; i < Limits::kSeats; ++i)
                table += QStringLiteral("NAME%1%2~SEAT%1%1~").arg(i).arg(kNames.at(i));
            deliver(table);
            DraftInfo& info = session->draftInfo();
            for (int i = 0; i < Limits::kSeats; ++i) {
                info.setName(i, kNames.at(i));
                info.setAddress(i, QStringLiteral("255.255.255.%1").arg(250 + i));
                info.setCode(i, QStringLiteral("-2147483648"));
            }
        }
        ClientWindow& client() { return desktop->get<ClientWindow>(); }
        // The text may hold several messages, each ended by '~', as the seat table above does.
        // What take() returns is dropped, so a test that needs the client's replies must call the
        // connection itself.
        void deliver(const QString& text)
        {
            connection->deliver(text);
            connection->take();
        }
        void booster(int rows) { deliver(QStringLiteral("BOOS") + boosterOf(rows) + QLatin1Char('~')); }
    };

    // visualItemRect() counts from the list's viewport, so the corner is mapped to the window to
    // be comparable with the markers that stand outside the list. The row must exist, because
    // item() gives null for one that does not.
    static QRect rowInWindow(const ClientWindow& w, int row)
    {
        auto* lstPack = child<QListWidget>(&w, "lstPack");
        const QRect r = lstPack->visualItemRect(lstPack->item(row));
        return QRect(lstPack->viewport()->mapTo(&w, r.topLeft()), r.size());
    }

    // Each marker of a shown row stands level with its row, beside the list.
    static void markersBesideRows(const ClientWindow& w)
    {
        auto* lstPack = child<QListWidget>(&w, "lstPack");
        // Hidden bars alone would not prove that the list stands still, as a list can be scrolled
        // without showing a bar; hence the two values are checked for zero as well.
        QVERIFY(!lstPack->verticalScrollBar()->isVisible());
        QVERIFY(!lstPack->horizontalScrollBar()->isVisible());
        QCOMPARE(lstPack->verticalScrollBar()->value(), 0);
        QCOMPARE(lstPack->horizontalScrollBar()->value(), 0);
        const QRect inside = QRect(lstPack->viewport()->mapTo(&w, QPoint(0, 0)), lstPack->viewport()->size());
        for (int row = 0; row < lstPack->count(); ++row) {
            const QRect r = rowInWindow(w, row);
            QVERIFY2(inside.contains(r), qPrintable(QStringLiteral("row %1 is not wholly on view").arg(row)));
            // geometry() counts from the marker's parent, so comparing it with the row's rectangle
            // relies on the markers being placed in the window's own coordinates.
            const QPoint centre = child<CircleShape>(&w, "shaDot", row)->geometry().center();
            QVERIFY2(child<CircleShape>(&w, "shaDot", row)->isVisible(),
                qPrintable(QStringLiteral("marker %1 hidden").arg(row)));
            // Both ends count as level. A row 16 px high at y = 40 covers 40 to 55, so a centre at
            // 48 passes and one at 56 fails.
            QVERIFY2(centre.y() >= r.top() && centre.y() <= r.bottom(),
                     qPrintable(QStringLiteral("marker %1 at %2 beside row %3..%4").arg(row).arg(centre.y()).arg(
                         r.top()).arg(r.bottom())));
            QVERIFY(centre.x() < inside.left());
        }
    }

private slots:
    // One fixed style for all tests, since the rectangles and margins that cut() asks for differ
    // from style to style.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void captionsWhole_data()
    {
        QTest::addColumn<QString>("window");
        // These names must match the comparisons in captionsWhole() letter for letter. A name
        // without a branch there leaves the window pointer null and fails the test.
        for (const char* w : {"launcher", "about", "server", "draft info", "seat fixing", "card", "connect",
                              "client status", "client booster", "client rochester", "chat", "deck builder",
                              "save dialog"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void captionsWhole()
    {
        // Each branch brings one window into the state with its longest texts and leaves it in the
        // local pointer, which hides the free function of the same name in this method. Showing
        // and measuring follow once for all branches, so a new window needs a branch here and a
        // row in the data.
        QFETCH(QString, window);
        Table t;
        Desktop& d = *t.desktop;
        QWidget* shown = nullptr;
        QStringList cutLines;
        if (window == QLatin1String("launcher")) {
            shown = &d.get<LauncherWindow>();
        } else if (window == QLatin1String("about")) {
            shown = &d.get<AboutBox>();
        } else if (window == QLatin1String("server")) {
            // The demo sets, the longer one chosen for every pack.
            t.settings().write(Sections::kSets, QStringLiteral("Set0001"), QStringLiteral("Marrowdeep"));
            t.settings().write(Sections::kSets, QStringLiteral("Set0002"), QStringLiteral("Saltglass Coast"));
            ServerWindow& s = d.get<ServerWindow>();
            for (QComboBox* pack : indexed<QComboBox>(&s, "cboPack"))
                pack->setCurrentIndex(1);
            shown = &s;
        } else if (window == QLatin1String("draft info")) {
            // Nothing is filled in here: the names, addresses and codes that the three lists are
            // checked with were set by Table's constructor.
            DraftInfoWindow& info = d.get<DraftInfoWindow>();
            shown = &info;
        } else if (window == QLatin1String("seat fixing")) {
            SeatFixingWindow& fix = d.get<SeatFixingWindow>();
            fix.fill(kNames);
            shown = &fix;
        } else if (window == QLatin1String("card")) {
            CardWindow& card = d.get<CardWindow>();
            child<QLabel>(&card, "lblName")->setText(kLongestName);
            child<QLabel>(&card, "lblCost")->setText(QStringLiteral("{3}{W}{W}"));
            child<QLabel>(&card, "lblType")->setText(kLongestType);
            child<QLabel>(&card, "lblText")->setText(kLongestText);
            child<QLabel>(&card, "lblRarity")->setText(QStringLiteral("Uncommon"));
            child<QLabel>(&card, "lblPT")->setText(QStringLiteral("10/10"));
            shown = &card;
        } else if (window == QLatin1String("connect")) {
            shown = &d.get<ConnectDialog>();
        } else if (window == QLatin1String("client status")) {
            shown = &t.client();
        } else if (window == QLatin1String("client booster")) {
            t.deliver(QStringLiteral("INFOB~ROUN3~"));
            t.booster(Limits::kPackEntries);
            shown = &t.client();
        } else if (window == QLatin1String("client rochester")) {
            t.deliver(QStringLiteral("INFOR130~ROUN3~"));
            t.booster(Limits::kPackEntries);
            shown = &t.client();
        } else if (window == QLatin1String("chat")) {
            shown = &d.get<ChatWindow>();
        } else if (window == QLatin1String("deck builder")) {
            // Every card added to the picked ones is matched by one step of the sideboard count,
            // so both have gone up by 45 before the draft is ended and the window fetched.
            for (int i = 0; i < 45; ++i) {
                t.session->client().picked().AddPickedCard(QStringLiteral("G") + fortyWide(i));
                t.session->deckBuilder().incrementSideboardCount();
            }
            t.deliver(QStringLiteral("OVER~"));
            shown = &d.get<DeckBuilderWindow>();
        } else if (window == QLatin1String("save dialog")) {
            shown = &d.get<SaveDialog>();
        }
        QVERIFY(shown);
        settle(*shown);

        QStringList failures = cutCaptions(*shown);
        if (window == QLatin1String("server"))
            failures += cutRows(*shown, *child<QListWidget>(shown, "lstNames"));
        if (window == QLatin1String("draft info")) {
            // The cast holds because this window name made the pointer refer to a DraftInfoWindow
            // above. The chat branch below relies on the same link.
            auto* info = static_cast<DraftInfoWindow*>(shown);
            for (const QListWidget* list : {child<QListWidget>(info, "lstNames"),
                child<QListWidget>(info, "lstIP"), child<QListWidget>(info, "lstCode")})
                failures += cutRows(*shown, *list);
        }
        if (window == QLatin1String("client rochester")) {
            // The history's two lines both show, whole.
            const QListWidget* history = shown->findChild<QListWidget*>(QStringLiteral("lstHistory"));
            QVERIFY(history);
            QCOMPARE(history->count(), 2);
            for (int row = 0; row < history->count(); ++row) {
                // The whole rectangle of the row must lie in the viewport, so a second line that
                // is only half on view fails too.
                const QRect r = history->visualItemRect(history->item(row));
                if (!history->viewport()->rect().contains(r))
                    failures += QStringLiteral("frmClient.lstHistory row %1 is cut").arg(row);
            }
        }
        if (window == QLatin1String("chat")) {
            auto* chat = static_cast<ChatWindow*>(shown);
            QCOMPARE(child<QListWidget>(chat, "lstNames")->count(), Limits::kSeats);
            failures += cutRows(*shown, *child<QListWidget>(chat, "lstNames"));
        }
        // Failures are gathered and joined, one to a line, so a single run names every cut text of
        // the window instead of stopping at the first.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // A caption set smaller for a long text takes the window's size again for a short one.
    // A name that looks like markup shows as typed in every label that shows a name.
    void namesShowAsTyped_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* w : {"client booster", "client rochester", "seat fixing"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void namesShowAsTyped()
    {
        QFETCH(QString, window);
        // Holds a letter outside ASCII, the '|' that separates pack entries, and a tag. A QLabel
        // left at its default format decides for itself whether a text is rich text, and could
        // then swallow the tag.
        const QString name = QStringLiteral("Zo\u00eb|<b>");
        Table t;
        QWidget* shown = nullptr;
        if (window == QLatin1String("seat fixing")) {
            SeatFixingWindow& fix = t.desktop->get<SeatFixingWindow>();
            QStringList rows = kNames;
            rows[1] = name;
            fix.fill(rows);
            shown = &fix;
        } else {
            // Renames seat 1, which Table had already filled from kNames, before the message that
            // starts the draft display.
            t.deliver(QStringLiteral("NAME1") + name + QStringLiteral("~SEAT11~"));
            t.deliver(window == QLatin1String("client booster") ? QStringLiteral("INFOB~") : QStringLiteral("INFOR130~"));
            shown = &t.client();
        }
        settle(*shown);
        // Counts the labels that hold the name. Without the check at the end, a window that showed
        // the name nowhere would pass.
        int labels = 0;
        for (const QLabel* label : shown->findChildren<QLabel*>()) {
            if (!label->text().contains(name))
                continue;
            ++labels;
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        }
        QVERIFY(labels > 0);
    }

    // Follows one label, seat 3, through a long name and a short one. Its font is read once the
    // window is laid out, must differ after twelve capital W's, and must equal the first reading
    // again for "Di". The middle check matters: if the font had never changed, the last comparison
    // would prove nothing.
    void captionGrowsBack()
    {
        Table t;
        SeatFixingWindow& fix = t.desktop->get<SeatFixingWindow>();
        settle(fix);
        const QFont own = child<QLabel>(&fix, "lblSeat", 3)->font();
        fix.fill(kNames);
        QCoreApplication::processEvents();
        QVERIFY(child<QLabel>(&fix, "lblSeat", 3)->font() != own);
        QVERIFY(cut(*child<QLabel>(&fix, "lblSeat", 3)).isEmpty());
        fix.clear();
        // Four names are enough, as the last of them lands on index 3, the label under test.
        fix.fill({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy"), QStringLiteral("Di")});
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(&fix, "lblSeat", 3)->text(), QStringLiteral("Di"));
        QCOMPARE(child<QLabel>(&fix, "lblSeat", 3)->font(), own);
    }

    // Sixteen long names: all rows show, none scrolls away, every marker stays by its row.
    void packNeverScrolls()
    {
        Table t;
        t.deliver(QStringLiteral("INFOB~"));
        ClientWindow& w = t.client();
        settle(w);
        // The pack arrives when the window is already on screen, so rows and markers have to be
        // arranged in a live layout.
        t.booster(Limits::kPackEntries);
        QCoreApplication::processEvents();
        auto* lstPack = child<QListWidget>(&w, "lstPack");
        QCOMPARE(lstPack->count(), Limits::kPackEntries);
        markersBesideRows(w);
        // A long name is cut at the list's edge, not scrolled to.
        for (int row = 0; row < lstPack->count(); ++row)
            QVERIFY(lstPack->visualItemRect(lstPack->item(row)).right() < lstPack->viewport()->width());

        // The wheel over the list, down and sideways, moves nothing.
        const QPoint at = lstPack->viewport()->rect().center();
        // Wheel angles come in steps of 120 for a usual notch, so 480 is four notches, enough to
        // move any list that can scroll. The negative y turns the wheel down, the negative x
        // sideways. sendEvent() handles the event before it returns, so the check can follow at
        // once.
        for (const QPoint delta : {QPoint(0, -480), QPoint(-480, 0)}) {
            QWheelEvent wheel(at, lstPack->viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(lstPack->viewport(), &wheel);
        }
        markersBesideRows(w);

        // The last row picked, then a new pack: still side by side.
        lstPack->setCurrentRow(Limits::kPackEntries - 1);
        w.client().MakePick(false);
        QCoreApplication::processEvents();
        QCOMPARE(lstPack->count(), Limits::kPackEntries - 1);
        markersBesideRows(w);
        // With one row fewer, the last marker has no row beside it and must be blank: of sixteen,
        // rows 0 to 14 remain and marker 15 is neither filled nor bordered. The full pack sent
        // next must bring it back.
        const CircleShape* last = child<CircleShape>(&w, "shaDot", Limits::kPackEntries - 1);
        QVERIFY(!last->isFilled() && !last->hasBorder());
        t.booster(Limits::kPackEntries);
        QCoreApplication::processEvents();
        markersBesideRows(w);
    }

    // Picks of 40-character names: the picked lists never grow a sideways bar.
    void pickedListsNoSidewaysBar()
    {
        Table t;
        t.deliver(QStringLiteral("INFOB~"));
        ClientWindow& w = t.client();
        settle(w);
        // The cards go straight into the client's picked cards, without packs or picks, since only
        // the width of the lists matters here.
        for (int i = 0; i < 45; ++i)
            w.client().picked().AddPickedCard(QStringLiteral("U") + fortyWide(i));
        QCoreApplication::processEvents();
        for (QListView* list : {child<QListView>(&w, "lstPicked"), child<QListView>(&w, "lstPickedNS")}) {
            // A scroll bar inside a hidden list is never visible, so each list is shown first;
            // otherwise the check would pass whatever the names' width.
            list->setVisible(true);
            QCoreApplication::processEvents();
            QVERIFY2(!list->horizontalScrollBar()->isVisible(), qPrintable(list->objectName()));
        }
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
