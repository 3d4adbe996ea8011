/*
 * Shows the session's chat log, the player names and an input box, and sends what is typed. Return
 * in the box goes through eventFilter to sendTyped and on to the log's submit; new lines come back
 * by the log's linesChanged signal, on which showLines rebuilds the list. Resizing runs layOut,
 * which must give the log its line limit before showLines divides the height by it. A close after
 * the draft empties the log and sets startAfresh_, which sends the next show or save back to the
 * stored placement.
 */
#include "gui/chat/ChatWindow.h"

#include "core/Session.h"
#include "core/chat/ChatLog.h"
#include "core/shell/Settings.h"
#include "gui/base/CaptionFit.h"
#include "gui/base/Prompter.h"
#include "gui/base/Twips.h"
#include "gui/base/WindowPlacement.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace {
const QString kPositionKey = QStringLiteral("Message");

// Display-only lists: the keyboard always stays in the input box. The layout places them.
QListWidget* displayList(const char* name, const QFont& font, QWidget* parent)
{
    auto* list = Twips::place<QListWidget>(parent, name, 0, 0, 0, 0);
    list->setFont(font);
    list->setFocusPolicy(Qt::NoFocus);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}
} // namespace

ChatWindow::ChatWindow(Desk& desktop)
    : QWidget(nullptr), desktop_(desktop), chat_(desktop.session().chatLog())
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("Not an IRC Client"));
    setMinimumSize(WindowPlacement::clientSizeOf(kMinWidth, kMinHeight));

    txtSend = Twips::place<QLineEdit>(this, "txtSend", 0, 0, 0, 0);
    txtSend->installEventFilter(this);

    QFont courier(QStringLiteral("Courier"), 10, QFont::Bold);
    courier.setPointSizeF(9.75);
    courier.setStyleHint(QFont::TypeWriter);
    messageFont_ = courier;
    lstMessage = displayList("lstMessage", courier, this);
    lstMessage->setUniformItemSizes(true);
    lstMessage->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QFont names = font();
    names.setPointSizeF(8.25);
    names.setBold(true);
    lstNames = displayList("lstNames", names, this);
    CaptionFit::fitLines(*lstNames);
    for (const QString& row : chat_.names())
        lstNames->addItem(row);

    txtSend->setEnabled(chat_.inputEnabled());
    // The log's signals report later changes only, so what it already holds is drawn once here.
    showLines();

    connect(&chat_, &ChatLog::linesChanged, this, &ChatWindow::showLines);
    connect(&chat_, &ChatLog::nameRowChanged, this, [this](int index, const QString& text) {
        // An index with no row gives null and is ignored; rows are added only in the constructor.
        if (QListWidgetItem* item = lstNames->item(index))
            item->setText(text);
    });
    connect(&chat_, &ChatLog::inputEnabledChanged, txtSend, &QLineEdit::setEnabled);

    // The design size, for whatever part of the stored size cannot be read.
    setOuterSizeTwips(kMinWidth, kMinHeight);
    restorePlacement();
    txtSend->setFocus();
}

void ChatWindow::Receive(const QString& text)
{
    // Showing comes first: after a close, showEvent restores the placement, and with it the log's
    // limits, before this line is added.
    show();
    chat_.Receive(text);
}

void ChatWindow::restorePlacement()
{
    const Settings& settings = desktop_.session().settings();
    WindowPlacement::restorePosition(*this, settings, kPositionKey);
    // A malformed position still lets the size through, part by part.
    WindowPlacement::restoreSize(*this, settings, Keys::kMessageSize.key);
    // Called outright, because a resize to the same size sends no resize event and a hidden window
    // gets its event only when shown.
    layOut();
}

QSize ChatWindow::outerSizeTwips() const { return WindowPlacement::outerSizeTwips(*this); }

void ChatWindow::setOuterSizeTwips(int width, int height)
{
    // Each side is clamped on its own: 5000 by 3000 becomes 5895 by 3000.
    resize(WindowPlacement::clientSizeOf(qMax(width, kMinWidth), qMax(height, kMinHeight)));
}

void ChatWindow::savePlacement()
{
    // A closed chat window is gone; made afresh it would stand where the store puts it.
    if (startAfresh_)
        restorePlacement();
    Settings& settings = desktop_.session().settings();
    WindowPlacement::savePosition(*this, settings, kPositionKey);
    WindowPlacement::saveSize(*this, settings, Keys::kMessageSize.key);
}

void ChatWindow::keepStoredPlacement(Settings& settings)
{
    WindowPlacement::keepPosition(settings, kPositionKey);
    WindowPlacement::keepSize(settings, Keys::kMessageSize.key, QSize(kMinWidth, kMinHeight));
}

void ChatWindow::layOut()
{
    // The minimum size keeps the window from getting smaller than its design size.
    const QSize outer = outerSizeTwips();
    // At the smallest size, 5895 by 2385, the lists are 1620 high and the message list is 4335
    // wide. The names start at 4320, overlapping it by 15, and end at 5775, level with the input
    // box's right edge.
    const int w = outer.width();
    const int h = outer.height();
    const int listWidth = w - 1560;
    const int listHeight = h - 765;
    txtSend->setGeometry(Twips::rect(0, 0, w - 120, 285));
    lstMessage->setGeometry(Twips::rect(0, 360, listWidth, listHeight));
    lstNames->setGeometry(Twips::rect(listWidth - 15, 360, 1455, listHeight));
    chat_.setLimits(ChatLog::lineLimitFor(listHeight), ChatLog::wrapWidthFor(listWidth));
    showLines();
}

// The rows share the list's height between the lines it keeps, so every kept line is on view;
// the font steps down only where it would not fit in its row.
void ChatWindow::showLines()
{
    const int limit = qMax(1, chat_.lineLimit());
    // A viewport 110 pixels high with a limit of 9 gives rows of 12, leaving 2 over. The floors of
    // 1 keep the divisor and the row height above zero.
    const int rowPx = qMax(1, lstMessage->viewport()->height() / limit);
    QFont font = messageFont_;
    // A font sized in points reports pixelSize() as -1, so QFontInfo supplies the real size.
    // Starting from messageFont_ each time lets the text grow back when the window does. The loop
    // stops at 6 pixels even if that is still too tall.
    for (int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
         size > 6 && QFontMetrics(font).height() > rowPx; --size)
        font.setPixelSize(size - 1);
    if (font != lstMessage->font())
        lstMessage->setFont(font);
    lstMessage->clear();
    for (const QString& line : chat_.lines()) {
        auto* item = new QListWidgetItem(line, lstMessage);
        item->setSizeHint(QSize(0, rowPx));
    }
    lstMessage->scrollToBottom();
}

void ChatWindow::sendTyped()
{
    // The cleaned text goes back into the box, so what stays there after an ignored submit is what
    // was submitted.
    txtSend->setText(ChatLog::withoutLineBreaks(txtSend->text()));
    const ChatLog::Outcome outcome = chat_.submit(txtSend->text());
    if (outcome == ChatLog::Outcome::Ignored)
        return;
    if (outcome == ChatLog::Outcome::Reserved)
        desktop_.prompter().warn(this, ChatLog::kErrorTitle, ChatLog::kTildeReserved);
    txtSend->clear();
    txtSend->setFocus();
}

bool ChatWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSend && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both Enter keys are consumed here even while the box is disabled, so neither reaches the
        // line edit itself.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (txtSend->isEnabled())
                sendTyped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    layOut();
}

void ChatWindow::showEvent(QShowEvent* event)
{
    // Cleared so that later shows leave the window where the player put it; savePlacement leaves
    // the flag set.
    if (startAfresh_) {
        startAfresh_ = false;
        restorePlacement();
    }
    QWidget::showEvent(event);
}

void ChatWindow::closeEvent(QCloseEvent* event)
{
    if (desktop_.hasEnded()) {
        event->accept();
        return;
    }
    // The chat belongs to the draft client: it stays while the client window is up.
    if (desktop_.isShowing(WindowId::Client)) {
        event->ignore();
        return;
    }
    event->accept();
    chat_.reset();
    startAfresh_ = true;
}
