#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QWidget>

class PickedCards;
class QFrame;
class QLabel;
class QListView;

// One bar of the colour strip: a filled rectangle whose border tells whether its group is shown.
class ColorBar : public QWidget {
    Q_OBJECT
public:
    ColorBar(const QColor& fill, QWidget* parent);
    QColor fillColor() const { return fill_; }
    QColor borderColor() const { return border_; }
    void setBorderColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor border_;
};

// The picked-card area of the client window: the colour-sorted view lstPicked, the pick-order
// view lstPickedNS, the outline Shape1 behind them and the colour strip fraColors with its eight
// bars and caption. The controls are made on the given window at their places there; the lists
// show the PickedCards' list models, so scroll position and selection survive a pick.
class PickedCardsView : public QObject {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 240;   // twips, one bar of the colour strip per group
    static constexpr int kStripClickHeight = 120;

    PickedCardsView(PickedCards& picked, QWidget* window);

    // A mouse button went down on the colour strip at (x, y) twips from its top left corner.
    // A left click shows or hides one group, a right click shows that group alone; clicks
    // outside a bar or on a group without picks change nothing. True when something changed.
    bool stripPressed(double x, double y, bool rightButton);

    // The Sort box: ticked shows the sorted view and enables the strip, unticked shows the
    // pick-order view and disables the strip.
    void setSorted(bool sorted);
    bool isSorted() const { return sorted_; }
    // Shows the view the Sort box chooses, or hides both (a Rochester pack being drafted).
    void setViewsVisible(bool visible);
    // Both lists' height in twips (4100 in a Booster draft).
    void setListsHeight(int twips);

private:
    // The controls; tests find them by their object names.
    QListView* lstPicked;
    QListView* lstPickedNS;
    QFrame* Shape1;
    QLabel* lblStuff;
    QFrame* fraColors;
    QList<ColorBar*> shaBar;  // shaBar(0..7), by colour group

signals:
    // A mouse button went down on a line of the sorted view (it is selected); the window shows
    // the card's details when the Info box is ticked and the line names a card.
    void sortedLinePressed(const QString& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PickedCards& picked_;
    bool sorted_ = true;
};
