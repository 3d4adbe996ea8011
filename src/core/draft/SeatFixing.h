#pragma once

#include "core/draft/Seating.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

// The host's arrangement of the table before a draft with fixed seats: eight seat labels, each
// holding a player's name or "-", and a swap of two names by clicking one and then the other.
// Each label remembers whose name it shows, so the seating read back never depends on
// matching captions (a player may well be called "-").
class SeatFixing : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeats = Seating::kMaxPlayers;
    enum class Look { Grey, White, Red };

    explicit SeatFixing(QObject* parent = nullptr);

    static QString emptySeat() { return QStringLiteral("-"); }

    // Every label "-", disabled and grey; nothing selected; waiting for a new filling.
    void clear();
    // Label r gets the name of every row r that holds one: white and clickable.
    void fill(const QStringList& rows);
    // A click on label seat: the first selects it (red), the second swaps the two captions and
    // turns the first white again. Clicks on disabled labels or outside 0..7 do nothing.
    void click(int seat);
    // The host is done (OK, or the window closed): reports the seating shown, once per filling.
    void confirm();

    QString caption(int seat) const;
    bool isEnabled(int seat) const;
    Look look(int seat) const;
    int selectedSeat() const { return selectedSeat_; }
    // The player on label s sits at seat s.
    Seating seating() const;

signals:
    void labelChanged(int seat);
    void confirmed(const Seating& seating);

private:
    struct Label {
        QString caption;
        int slotIndex = -1;  // whose name the caption is, -1 for "-"
        bool enabled = false;
        Look look = Look::Grey;
    };
    void set(int seat, const Label& label);

    std::array<Label, kSeats> labels_;
    int selectedSeat_ = -1;
    bool awaiting_ = false;
};
