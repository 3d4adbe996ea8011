#pragma once

#include "core/protocol/Limits.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class RochesterPicking;
class TableModel;

// fraRoch: the Rochester table of the client window. Seats run clockwise around the frame,
// each with its name label and, below it, the last card that seat picked; in the middle the
// countdown and, along the bottom, the two latest events. cmdOK, which ends the look over the
// picks after a finished pack, stands in the frame's top right corner. The picking fills the
// history, the last picks, the countdown and cmdOK; the table model the seat names, their
// enabling and whether the countdown shows.
class RochesterTableView : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 5655;
    static constexpr int kHeight = 3135;

    explicit RochesterTableView(QWidget* parent = nullptr);

    // Shows what the picking and the table show from now on, and hands cmdOK's press to the
    // picking.
    void follow(RochesterPicking& picking, const TableModel& table);

private:
    // The controls; tests find them by their object names.
    std::array<QLabel*, Limits::kSeats> lblNameR;
    std::array<QLineEdit*, Limits::kSeats> txtLastPick;
    QLabel* lblTick;
    QListWidget* lstHistory;
    QPushButton* cmdOK;

public slots:
    void setSeatName(int seat, const QString& name);
    void setNameEnabled(int seat, bool enabled);
    void showHistory(const QStringList& lines);
    void showLastPick(int seat, const QString& name);
};
