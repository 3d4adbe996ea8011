/*
 * Tracks one selected row and at most one running ping count for it. A ping disables the button
 * and starts a one-second timer; the PONG shows the count, stops the timer and enables the button
 * again. Rows count from 0 and slots from 1, so calls to the slot table add one: row 0 is slot 1.
 */
#include "core/server/HostConsole.h"

#include "core/protocol/Wire.h"
#include "core/server/PlayerTable.h"
#include "core/server/SlotTable.h"

namespace {
const QString kPoorConnection = QStringLiteral("Detected poor connection");
constexpr int kTickMs = 1000;
} // namespace

HostConsole::HostConsole(SlotTable& table, const PlayerTable& players, QObject* parent)
    : QObject(parent), slots_(table), players_(players)
{
    tmrPing_.setInterval(kTickMs);
    connect(&tmrPing_, &QTimer::timeout, this, &HostConsole::pingTick);
}

bool HostConsole::validRow(int row) const { return row >= 0 && row < PlayerTable::kSlots; }

void HostConsole::selectRow(int row)
{
    // A row out of range becomes -1, which ping and kick then turn away.
    selectedRow_ = validRow(row) ? row : -1;
    setPingEnabled(selectedRow_ >= 0 && players_.shownName(selectedRow_) != PlayerTable::kFreeRow);
}

void HostConsole::ping()
{
    if (!validRow(selectedRow_))
        return;
    const int slot = selectedRow_ + 1;
    if (slots_.slotState(slot) != Connection::State::Connected)
        return;
    slots_.Send(slot, Wire::ping());
    pingTicks_ = 0;
    setPingEnabled(false);
    tmrPing_.start();
    setPingText(QString());
}

void HostConsole::pingTick()
{
    if (!tmrPing_.isActive())
        return;
    if (pingTicks_ < kMaxPingTicks)
        ++pingTicks_;
    // The count stops at its limit: the tick that makes 98 into 99 also ends the timer, and a
    // later PONG shows 99.
    if (pingTicks_ >= kMaxPingTicks)
        tmrPing_.stop();
}

void HostConsole::pong(int slot)
{
    setPingText(QString::number(pingTicks_));
    // The limit itself still passes: 10 ticks send nothing, 11 send the notice.
    if (pingTicks_ > kPoorPingTicks)
        slots_.Send(slot, Wire::stat(kPoorConnection));
    tmrPing_.stop();
    if (selectedRow_ >= 0)
        setPingEnabled(true);
}

void HostConsole::kick()
{
    if (!validRow(selectedRow_) || players_.shownName(selectedRow_) == PlayerTable::kFreeRow)
        return;
    // An away seat's row keeps its name, but there is no connection left to close.
    if (slots_.slotState(selectedRow_ + 1) == Connection::State::Closed)
        return;
    // Read before the drop, since the row may no longer show this name afterwards.
    const QString name = players_.shownName(selectedRow_);
    // During the draft the seat goes away and drafts on: its player may come back.
    slots_.DropPlayer(selectedRow_ + 1);
    emit kicked(name);
}

void HostConsole::setPingEnabled(bool enabled)
{
    if (enabled == pingEnabled_)
        return;
    pingEnabled_ = enabled;
    emit pingEnabledChanged(enabled);
}

void HostConsole::setPingText(const QString& text)
{
    pingText_ = text;
    emit pingTextChanged(text);
}
