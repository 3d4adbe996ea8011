#include "core/draft/DraftStart.h"

#include "core/protocol/Wire.h"

#include <algorithm>

namespace {
const QString kDraftInProgress = QStringLiteral("Draft in progress");
const QString kFixingSeats = QStringLiteral("*Server is fixing seat order.*");
const QString kDraftIs = QStringLiteral("Draft is ");
const QString kSetSeparator = QStringLiteral(" - ");

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

int usablePackCount(const DraftSetup& setup)
{
    return std::clamp(setup.packCount, 0, static_cast<int>(DraftSetup::kPackChoosers));
}
} // namespace

QString DraftSetup::packSet(int packNumber) const
{
    return packNumber >= 1 && packNumber <= packSets.size() ? packSets.at(packNumber - 1) : QString();
}

namespace DraftStart {

int countPlayers(const QStringList& rows)
{
    return static_cast<int>(SeatingRules::namedRows(rows).size());
}

QString secondsText(int timeValue) { return QString::number(30 - timeValue); }

QList<QPair<QString, QString>> settingsToStore(const DraftSetup& setup)
{
    QList<QPair<QString, QString>> values{
        {QStringLiteral("DraftType"), QString(typeLetter(setup.type))},
        {QStringLiteral("Timed"), flag(setup.timed)},
        {QStringLiteral("Time"), QString::number(setup.timeValue)},
        {QStringLiteral("FixSeats"), flag(setup.fixSeats)},
        {QStringLiteral("PackCount"), QString::number(setup.packCount)},
    };
    for (int pack = 1; pack <= DraftSetup::kPackChoosers; ++pack)
        values.append({QStringLiteral("Pack") + QString::number(pack), setup.packSet(pack)});
    return values;
}

QString draftInProgress() { return Wire::stat(kDraftInProgress); }
QString fixingSeatsNotice() { return Wire::mesg(kFixingSeats); }

QStringList seatMessages(const Seating& seating)
{
    QStringList messages;
    for (int seat = 0; seat < seating.playerCount; ++seat)
        messages.append(Wire::seat(seating.slotOfSeat[seat] - 1, seat));
    return messages;
}

QStringList draftPackSets(const DraftSetup& setup)
{
    QStringList sets;
    for (int pack = 1; pack <= DraftSetup::kPackChoosers; ++pack)
        sets.append(pack <= usablePackCount(setup) ? setup.packSet(pack) : QString());
    return sets;
}

QStringList announcements(const Seating& seating, const DraftSetup& setup)
{
    QStringList messages = seatMessages(seating);
    messages.append(Wire::paksPieces(draftPackSets(setup)).join(QString()));
    messages.append(Wire::mesg(kDraftIs + draftPackSets(setup).mid(0, usablePackCount(setup)).join(kSetSeparator)));
    messages.append(setup.type == DraftType::Booster ? Wire::infoBooster()
                                  : Wire::infoRochester(setup.timed, secondsText(setup.timeValue)));
    return messages;
}

} // namespace DraftStart
