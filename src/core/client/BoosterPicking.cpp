#include "core/client/BoosterPicking.h"

#include "core/client/PackOnDisplay.h"
#include "core/client/PickedCards.h"
#include "core/protocol/Wire.h"

#include <QTimer>

namespace {
// Far above any table's pick time: a larger figure is no clock of ours.
constexpr std::int32_t kMaxClockSeconds = 999;
} // namespace

BoosterPicking::BoosterPicking(PackOnDisplay& pack, PickedCards& picked, QObject* parent)
    : QObject(parent), pack_(pack), picked_(picked), tmrBooster_(new QTimer(this))
{
    tmrBooster_->setObjectName(QStringLiteral("tmrBooster"));
    tmrBooster_->setInterval(kTickIntervalMs);
    connect(tmrBooster_, &QTimer::timeout, this, &BoosterPicking::pickTick);
    connect(&pack_, &PackOnDisplay::selectionChosen, this, &BoosterPicking::selectionChosen);
}

BoosterPicking::~BoosterPicking() = default;

QString BoosterPicking::tickText() const { return QStringLiteral(":%1").arg(tick_, 2, 10, QLatin1Char('0')); }

void BoosterPicking::receivePack(const QString& payload)
{
    selectionSent_.clear();
    pack_.show(payload, true);
    const int seconds = nextSeconds_;
    nextSeconds_ = 0;
    if (seconds > 0 && pack_.pickOpen()) {
        setTick(seconds);
        setTickEnabled(true);
        tmrBooster_->start();
    } else {
        stopCountdown();
    }
}

void BoosterPicking::onClock(const QString& payload)
{
    const std::optional<std::int32_t> seconds = Wire::parseInt32(payload);
    if (seconds && *seconds > 0 && *seconds <= kMaxClockSeconds)
        nextSeconds_ = int(*seconds);
}

void BoosterPicking::pickTick()
{
    if (!tmrBooster_->isActive())
        return;
    if (tick_ > 0)
        setTick(tick_ - 1);
    // At ":00" the server takes the card: the label waits for it.
    if (tick_ == 0)
        tmrBooster_->stop();
}

void BoosterPicking::selectionChosen(int row)
{
    if (!timed_ || !pack_.pickOpen() || !pack_.isRow(row))
        return;
    const QString entry = pack_.entry(row);
    if (entry == selectionSent_)
        return;
    selectionSent_ = entry;
    emit sendRequested(Wire::bsel(entry));
}

void BoosterPicking::onTaken(const QString& entry)
{
    // Only the pack still open for a pick can have had a card taken from it; the entry must be
    // one of its rows.
    if (!pack_.pickOpen() || entry.isEmpty())
        return;
    const QStringList entries = pack_.entries();
    const qsizetype row = entries.indexOf(entry);
    if (row < 0)
        return;
    stopCountdown();
    pack_.removeRow(int(row));
    picked_.AddPickedCard(entry);
    pack_.closePick();
}

void BoosterPicking::MakePick(bool automatic)
{
    const std::optional<int> row = pack_.rowToPick(automatic);
    if (!row)
        return;
    stopCountdown();
    const QString entry = pack_.entry(*row);
    pack_.removeRow(*row);
    picked_.AddPickedCard(entry);
    pack_.closePick();
    // The card and the pass leave together. The neighbour gets what is left; after the last
    // card that is the empty pack.
    emit sendRequested(Wire::card(entry) + Wire::bpck(pack_.packText()));
}

void BoosterPicking::stopCountdown()
{
    tmrBooster_->stop();
    setTick(0);
    setTickEnabled(false);
}

void BoosterPicking::setTick(int seconds)
{
    if (tick_ == seconds)
        return;
    tick_ = seconds;
    emit tickTextChanged(tickText());
}

void BoosterPicking::setTickEnabled(bool enabled)
{
    if (tickEnabled_ == enabled)
        return;
    tickEnabled_ = enabled;
    emit tickEnabledChanged(enabled);
}
