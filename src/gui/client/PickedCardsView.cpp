/*
 * Shows the picked cards in two list views laid on the same spot, one sorted and one in pick
 * order, with a strip of colour bars above them. A press on the strip is caught by eventFilter(),
 * turned into twips, matched to a group by stripPressed() and passed to PickedCards. The bar
 * borders change only when shownChanged comes back, so PickedCards alone decides what is shown.
 * sorted_ remembers which list is in use while setViewsVisible() hides both.
 */
#include "gui/client/PickedCardsView.h"

#include "core/client/PickedCards.h"
#include "core/protocol/Limits.h"
#include "gui/base/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
const QColor kShownBorder(255, 255, 255);
const QColor kHiddenBorder(0, 0, 0);
// One fill per group, in group order; a missing entry would be an invalid default QColor.
const QColor kBarFill[Limits::kGroups] = {
    {0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {170, 108, 0}, {255, 255, 0}, {192, 192, 208},
};
constexpr int kListLeft = 3360, kListTop = 600, kListWidth = 2295, kListHeight = 2985;
constexpr int kBarHeight = 135;
} // namespace

ColorBar::ColorBar(const QColor& fill, QWidget* parent) : QWidget(parent), fill_(fill), border_(kHiddenBorder)
{
    // Presses belong to the strip, which finds the bar from where they land.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorBar::setBorderColor(const QColor& colour)
{
    border_ = colour;
    update();
}

void ColorBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fill_);
    p.setPen(border_);
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle, so it is
    // made one pixel smaller to keep the whole border inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// This object is a child of window and goes with it; picked is kept by reference and must outlive
// it.
PickedCardsView::PickedCardsView(PickedCards& picked, QWidget* window) : QObject(window), picked_(picked)
{
    // Shape1 outlines the place of the two views, behind them.
    Shape1 = Twips::place<QFrame>(window, "Shape1", kListLeft, kListTop, kListWidth, kListHeight);
    Shape1->setFrameShape(QFrame::Box);
    lstPicked = Twips::place<QListView>(window, "lstPicked", kListLeft, kListTop, kListWidth, kListHeight);
    lstPicked->setModel(&picked_.sorted());
    lstPickedNS = Twips::place<QListView>(window, "lstPickedNS", kListLeft, kListTop, kListWidth, kListHeight);
    lstPickedNS->setModel(&picked_.pickOrder());
    lstPickedNS->hide();
    for (QListView* list : {lstPicked, lstPickedNS})
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    lblStuff = Twips::place<QLabel>(window, "lblStuff", 4080, 220, 855, 135, QStringLiteral("colors"));
    lblStuff->setAlignment(Qt::AlignCenter);
    QFont small = lblStuff->font();
    small.setPointSizeF(6);
    lblStuff->setFont(small);

    fraColors = Twips::place<QFrame>(window, "fraColors", 3540, 360, Limits::kGroups * kBarWidth, kBarHeight);
    fraColors->setFrameShape(QFrame::NoFrame);
    fraColors->installEventFilter(this);
    for (int g = 0; g < Limits::kGroups; ++g) {
        auto* bar = Twips::place<ColorBar>(fraColors, QStringLiteral("shaBar(%1)").arg(g), kBarWidth * g, 0,
                                           kBarWidth, kBarHeight, kBarFill[g]);
        // shownChanged reports later changes only, so the starting state is read here.
        bar->setBorderColor(picked_.isShown(g) ? kShownBorder : kHiddenBorder);
        shaBar.append(bar);
    }

    connect(&picked_, &PickedCards::shownChanged, this, [this](int group, bool shown) {
        shaBar.at(group)->setBorderColor(shown ? kShownBorder : kHiddenBorder);
    });
    connect(lstPicked, &QListView::pressed, this,
            [this](const QModelIndex& index) { emit sortedLinePressed(index.data().toString()); });
}

bool PickedCardsView::stripPressed(double x, double y, bool rightButton)
{
    // x = 500 gives 500 / 240 = 2.08, so bar 2. Rounding down matters left of the strip: x = -10
    // becomes -1 and is refused, where a plain cast would give 0 and hit the first bar.
    const double bar = std::floor(x / kBarWidth);
    if (y < 0 || y > kStripClickHeight || bar < 0 || bar >= Limits::kGroups)
        return false;
    return picked_.chooseGroup(static_cast<int>(bar), rightButton);
}

void PickedCardsView::setSorted(bool sorted)
{
    sorted_ = sorted;
    lstPickedNS->setVisible(!sorted);
    lstPicked->setVisible(sorted);
    fraColors->setEnabled(sorted);
}

void PickedCardsView::setViewsVisible(bool visible)
{
    // sorted_ is left alone, so the same list comes back after both were hidden.
    lstPicked->setVisible(visible && sorted_);
    lstPickedNS->setVisible(visible && !sorted_);
}

void PickedCardsView::setListsHeight(int twips)
{
    // The hidden list is resized too, so a switch of views finds the same height.
    for (QWidget* w : {static_cast<QWidget*>(Shape1), static_cast<QWidget*>(lstPicked), static_cast<QWidget*>(lstPickedNS)})
        w->resize(w->width(), Twips::px(twips));
}

bool PickedCardsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fraColors && event->type() == QEvent::MouseButtonPress) {
        // An event filter sees presses even on a disabled widget, so the disabled strip has to be
        // checked for here. The press is swallowed, not handed on.
        if (!fraColors->isEnabled())
            return true;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF at = mouse->position();
        stripPressed(Twips::fromPx(qFloor(at.x())), Twips::fromPx(qFloor(at.y())),
                             mouse->button() == Qt::RightButton);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
