/*
 * Runs the player's side of a Rochester draft: server commands open and close picks, and the
 * answers go out through sendRequested. onTurn opens the pick on this player's turn, MakePick
 * takes a card and reports it, and onPick removes the row once the server announces it. onReview
 * and onPause stop picking; the first is answered when its countdown ends, the second when
 * confirmPause is called. Both timers count down the same tick_, so the display follows whichever
 * value was set last.
 */
#include "core/client/RochesterPicking.h"

#include "core/client/FreeRow.h"
#include "core/client/PackOnDisplay.h"
#include "core/client/PickedCards.h"
#include "core/client/TableModel.h"
#include "core/protocol/Wire.h"

#include <QTimer>

const QString RochesterPicking::kTimedReview = QStringLiteral("20 seconds for pack review...");
const QString RochesterPicking::kUntimedReview = QStringLiteral("5 seconds for pack review (untimed draft)");
const QString RochesterPicking::kPackFinished = QStringLiteral("Pack finished. Review drafted cards...");
const QString RochesterPicking::kPicked = QStringLiteral(" picked ");
const QString RochesterPicking::kGoofgrabbed = QStringLiteral(" goofgrabbed ");

RochesterPicking::RochesterPicking(PackOnDisplay& pack, TableModel& table, PickedCards& picked, QObject* parent)
    : QObject(parent),
      pack_(pack),
      table_(table),
      picked_(picked),
      tmrRoch_(new QTimer(this)),
      tmrReview_(new QTimer(this)),
      history_(kHistoryLines, FreeRow::kText)
{
    tmrRoch_->setObjectName(QStringLiteral("tmrRoch"));
    tmrRoch_->setInterval(kTickIntervalMs);
    connect(tmrRoch_, &QTimer::timeout, this, &RochesterPicking::pickTick);

    tmrReview_->setObjectName(QStringLiteral("tmrReview"));
    tmrReview_->setInterval(kTickIntervalMs);
    connect(tmrReview_, &QTimer::timeout, this, &RochesterPicking::reviewTick);
}

RochesterPicking::~RochesterPicking() = default;

QString RochesterPicking::lastPick(int seat) const
{
    return seat >= 0 && seat < Limits::kSeats ? lastPicks_[seat] : QString();
}

// ":" and two digits: ":25", ":05", ":00".
QString RochesterPicking::tickText() const { return QStringLiteral(":%1").arg(tick_, 2, 10, QLatin1Char('0')); }

// --- the server's commands ----------------------------------------------------------------

void RochesterPicking::onTurn(const QString& payload)
{
    // Seats count from 1 in the message and from 0 here: a 3 means seat 2.
    const auto picker = Wire::digit(payload, 1, Limits::kSeats);
    if (!picker)
        return;
    const int seat = *picker - 1;
    setAllNamesDisabled(seat);
    if (seat != table_.mySeat()) {
        // Someone else's turn: no pick is open here, whatever came before.
        closePick();
        return;
    }
    pack_.openPick();
    // Without a time limit the pick is open all the same, but no timer runs to force it.
    if (table_.pickSeconds() > 0) {
        setTick(table_.pickSeconds());
        setTickEnabled(true);
        tmrRoch_->start();
    }
}

void RochesterPicking::onPick(const QString& payload)
{
    const auto pick = Wire::parseRpck(payload);
    // A row the pack does not have was never picked: nothing is shown or removed.
    if (!pick || !pack_.isRow(pick->index))
        return;
    // Read before removeRow, which moves the next card into this row. The player's own pick is
    // announced here too, but MakePick has already filed it, so it is not added to picked_ again.
    const QString name = pack_.cardName(pick->index);
    lastPicks_[pick->seat] = name;
    emit lastPickChanged(pick->seat, name);
    addHistory(table_.seatName(pick->seat) + (pick->automatic ? kGoofgrabbed : kPicked) + name);
    pack_.removeRow(pick->index);
}

void RochesterPicking::onReview()
{
    setAllNamesDisabled();
    // A new pack is looked at, not picked from, until the first turn.
    closePick();
    // This class's closePick leaves the ink alone, so the grey is set separately.
    pack_.setInk(PackOnDisplay::Ink::Grey);
    const bool untimed = table_.pickSeconds() < 1;
    addHistory(untimed ? kUntimedReview : kTimedReview);
    setTick(untimed ? kUntimedReviewSeconds : kTimedReviewSeconds);
    setTickEnabled(true);
    // An untimed draft counts down its review too; reviewTick hides the countdown again when the
    // pick time is 0.
    table_.setCountdownShown(true);
    tmrReview_->start();
}

void RochesterPicking::onPause()
{
    closePick();
    addHistory(kPackFinished);
    setPaused(true);
    setAllNamesDisabled();
}

void RochesterPicking::confirmPause()
{
    // One confirmation per finished pack.
    if (!paused_)
        return;
    emit sendRequested(Wire::rpok());
    setPaused(false);
    emit cardWindowHideRequested();
}

// --- the countdowns -----------------------------------------------------------------------

void RochesterPicking::pickTick()
{
    if (!tmrRoch_->isActive())
        return;
    // Zero stays on show for one interval before the pick is forced: from 3 the ticks give 2, 1
    // and 0, and the fourth takes a random row.
    if (tick_ <= 0) {
        MakePick(true);
        return;
    }
    setTick(tick_ - 1);
}

void RochesterPicking::reviewTick()
{
    if (!tmrReview_->isActive())
        return;
    if (tick_ > 0) {
        setTick(tick_ - 1);
        return;
    }
    // Stopped before the answer goes out, so one review sends one answer.
    tmrReview_->stop();
    setTickEnabled(false);
    if (table_.pickSeconds() == 0)
        table_.setCountdownShown(false);
    emit sendRequested(Wire::rrok());
}

// --- the pick -----------------------------------------------------------------------------

void RochesterPicking::MakePick(bool automatic)
{
    // Closed out of turn and after the one pick of a turn; an automatic pick draws its row.
    const std::optional<int> row = pack_.rowToPick(automatic);
    if (!row)
        return;
    // Stopped only once a row is certain: a try with no row selected has returned above and leaves
    // the countdown running.
    tmrRoch_->stop();

    const QString entry = pack_.entry(*row);
    emit sendRequested(Wire::card(entry));
    // The row stays on show until the server tells everybody about the pick.
    emit cardWindowHideRequested();
    picked_.AddPickedCard(entry);
    // Greys the ink and closes the pick in the pack, so rowToPick refuses a second one in the same
    // turn.
    pack_.closePick();
    if (automatic)
        emit sendRequested(Wire::rand());
    // The row number still fits, because nothing has been removed from the pack since it was
    // chosen.
    emit sendRequested(Wire::rpck(*row));
    setTick(0);
    setTickEnabled(false);
}

// --- state --------------------------------------------------------------------------------

void RochesterPicking::setAllNamesDisabled(int exceptSeat)
{
    for (int seat = 0; seat < Limits::kSeats; ++seat)
        table_.setRochesterNameEnabled(seat, seat == exceptSeat);
}

void RochesterPicking::closePick()
{
    tmrRoch_->stop();
    pack_.setPickOpen(false);
}

void RochesterPicking::addHistory(const QString& line)
{
    // Always the two latest events: the oldest goes as a new one comes.
    history_.removeFirst();
    // The list starts out filled with blank lines, so there is an oldest line to drop even at the
    // first event, and its length stays the same.
    history_.append(line);
    emit historyChanged(history_);
}

void RochesterPicking::setTick(int seconds)
{
    // The text is sent out even for an unchanged value, unlike the flags below.
    tick_ = seconds;
    emit tickTextChanged(tickText());
}

void RochesterPicking::setTickEnabled(bool enabled)
{
    if (tickEnabled_ == enabled)
        return;
    tickEnabled_ = enabled;
    emit tickEnabledChanged(enabled);
}

void RochesterPicking::setPaused(bool paused)
{
    if (paused_ == paused)
        return;
    paused_ = paused;
    emit pausedChanged(paused);
}
