#pragma once

#include "core/draft/SeatFixing.h"
#include "gui/base/Desk.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

// frmFixSeats: the eight seats around the table with the players on them; the host swaps two
// names by clicking one and then the other. "OK" or closing the window settles the seating,
// reported once through seatingConfirmed().
class SeatFixingWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::SeatFixing;

    explicit SeatFixingWindow(Desk& desktop);

    // Resets every seat to "-" (grey, not clickable).
    void clear();
    // Puts the name of every non-blank row r of the server's player list on seat r.
    void fill(const QStringList& rows);

    SeatFixing& seatFixing() { return model_; }

private:
    // The controls; tests find them by their object names.
    QList<QLabel*> lblSeat;  // lblSeat(0..7), the index is the seat
    QLabel* Label1;  // the instruction under the seats
    QPushButton* cmdOK;

signals:
    void seatingConfirmed(const Seating& seating);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showLabel(int seat);
    void confirm();

    Desk& desktop_;
    SeatFixing model_;
};
