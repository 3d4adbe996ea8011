#pragma once

#include "core/cards/CardLookup.h"
#include "gui/base/Desk.h"

#include <QStringList>
#include <QWidget>

class QLabel;

// frmCard: a small frameless card showing the details of one card, filled by the card
// lookup. A press anywhere on it hides it.
class CardWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::Card;

    explicit CardWindow(Desk& desktop);

    // Shows the window, hands the keyboard focus back to the window the player was using
    // (focusReturned), and looks the card up (cardName without its colour letter) in the
    // draft's pack sets. The caller places the window beside itself first.
    void Card(const QString& cardName, const QStringList& packSets);

private:
    // The controls; tests find them by their object names.
    QLabel* lblName;
    QLabel* lblCost;
    QLabel* lblType;
    QLabel* lblText;
    QLabel* lblRarity;
    QLabel* lblPT;

signals:
    // The card is up: the visible window the player was reading from takes the focus back.
    void focusReturned();
    // The player pressed on the card and it hid: the draft client window takes input again.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void write(CardLookup::Label label, const QString& text);
    void dismiss();

    Desk& desktop_;
    CardLookup lookup_;
};
