#pragma once

#include "core/protocol/Limits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// What every seat was handed and what it took, in the order it happened: the draft's memory.
// The engines fill it from the passes and the Rochester turns; a returning player's picks are
// rebuilt from it, the server's own picks for an away seat weigh what it holds, and the draft
// logs are written from it at the end.
class DraftRecord {
public:
    struct Pick {
        int packNumber = 0;  // 1..6
        QStringList pack;    // the entries as the seat saw them, in row order
        int taken = 0;       // the row taken
        QString entry() const { return taken >= 0 && taken < pack.size() ? pack.at(taken) : QString(); }
    };

    void add(int seat, int packNumber, const QStringList& pack, int taken);

    // The picks of a seat, in pick order; nothing for a seat outside the table.
    QList<Pick> picks(int seat) const;
    // The entries a seat has taken, in pick order.
    QStringList taken(int seat) const;

private:
    static bool validSeat(int seat) { return seat >= 0 && seat < Limits::kSeats; }
    std::array<QList<Pick>, Limits::kSeats> seats_;
};
