/*
 * Shows one card in a small frameless window that takes no focus, and hides it at a mouse press. A
 * request shows the window, signals that focus should go back, then starts a lookup, whose
 * labelWritten signals fill the labels one at a time. Presses on a label and on the bare window
 * end in the same dismissal, which hides the window and emits dismissed.
 */
#include "gui/cards/CardWindow.h"

#include "gui/base/Twips.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CardWindow::CardWindow(Desk& desktop)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), desktop_(desktop)
{
    setObjectName(QStringLiteral("frmCard"));
    setWindowTitle(QStringLiteral("Card"));
    // It sits beside the list the player is reading from; that list keeps the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // At 15 twips a pixel this is 209 x 199 pixels.
    setFixedSize(Twips::size(3135, 2985));
    QFont base = font();
    base.setPointSizeF(8.25);
    setFont(base);

    auto makeLabel = [this](const char* name, int left, int top, int width, int height, Qt::Alignment align) {
        auto* label = Twips::place<QLabel>(this, name, left, top, width, height);
        label->setAlignment(align);
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TranslucentBackground);
        // The filter lets the window see a label's mouse press before the label does.
        label->installEventFilter(this);
        return label;
    };
    auto fontOf = [&base](double points, bool bold) {
        QFont f = base;
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };

    lblName = makeLabel("lblName", 120, 120, 2895, 255, Qt::AlignLeft | Qt::AlignTop);
    lblName->setFont(fontOf(8.25, true));
    // The cost shares the name's row: both end at 3015 twips (120 + 2895 and 2040 + 975).
    lblCost = makeLabel("lblCost", 2040, 120, 975, 255, Qt::AlignRight | Qt::AlignTop);
    lblType = makeLabel("lblType", 120, 360, 2895, 255, Qt::AlignLeft | Qt::AlignTop);
    lblText = makeLabel("lblText", 120, 600, 2895, 1935, Qt::AlignLeft | Qt::AlignTop);
    lblText->setFont(fontOf(6.75, false));
    lblText->setWordWrap(true);
    lblRarity = makeLabel("lblRarity", 120, 2760, 1095, 135, Qt::AlignLeft | Qt::AlignTop);
    lblRarity->setFont(fontOf(6.75, false));
    lblPT = makeLabel("lblPT", 1800, 2640, 1215, 255, Qt::AlignRight | Qt::AlignTop);
    lblPT->setFont(fontOf(12, true));

    connect(&lookup_, &CardLookup::labelWritten, this, &CardWindow::write);
}

void CardWindow::Card(const QString& cardName, const QStringList& packSets)
{
    show();
    emit focusReturned();
    // The lookup comes last; a label keeps the previous card's text until write replaces it.
    lookup_.lookup(cardName, packSets);
}

void CardWindow::write(CardLookup::Label label, const QString& text)
{
    switch (label) {
    case CardLookup::Label::Name: lblName->setText(text); break;
    case CardLookup::Label::Cost: lblCost->setText(text); break;
    case CardLookup::Label::Type: lblType->setText(text); break;
    case CardLookup::Label::Text: lblText->setText(text); break;
    case CardLookup::Label::Rarity: lblRarity->setText(text); break;
    case CardLookup::Label::PowerToughness: lblPT->setText(text); break;
    }
}

void CardWindow::dismiss()
{
    hide();
    emit dismissed();
}

bool CardWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Every label hides the card, the rarity too: a press anywhere on it means "away".
    if (event->type() == QEvent::MouseButtonPress && watched->parent() == this) {
        dismiss();
        // Returning true ends the press here, so it cannot travel on to mousePressEvent and emit
        // dismissed twice.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CardWindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    dismiss();
}

void CardWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline reaches one pixel past the given width and height; at 209 wide, 208 puts
    // the right edge on the last visible column.
    p.drawRect(0, 0, width() - 1, height() - 1);  // shaBorder
}
