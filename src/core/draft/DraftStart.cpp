/*
 * Turns the host's draft options into what is stored, read back and announced. settingsToStore and
 * storedSetup are a pair: they use the same keys, and reading back checks the numbers before using
 * them. The announcements are built from a Seating and a DraftSetup as lists of finished messages
 * whose order is the sending order. Nothing here keeps state or sends anything itself.
 */
#include "core/draft/DraftStart.h"

#include "core/protocol/Wire.h"
#include "core/shell/Settings.h"

#include <algorithm>

namespace {
const QString kDraftInProgress = QStringLiteral("Draft in progress");
const QString kFixingSeats = QStringLiteral("*Server is fixing seat order.*");
const QString kDraftIs = QStringLiteral("Draft is ");
const QString kSetSeparator = QStringLiteral(" - ");

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The Booster pick timer, stored beside the Rochester one.
const SettingKey kBoosterTimed{Sections::kServer, QStringLiteral("BoosterTimed")};
const SettingKey kBoosterTime{Sections::kServer, QStringLiteral("BoosterTime")};

// Keeps a count from outside the stored range from reaching past the six choosers: 8 becomes 6 and
// -1 becomes 0.
int usablePackCount(const DraftSetup& setup)
{
    return std::clamp(setup.packCount, 0, static_cast<int>(DraftSetup::kPackChoosers));
}
} // namespace

QString DraftSetup::packSet(int packNumber) const
{
    // Packs count from 1 and the list from 0, so pack 1 reads index 0; a list shorter than six is
    // allowed.
    return packNumber >= 1 && packNumber <= packSets.size() ? packSets.at(packNumber - 1) : QString();
}

namespace DraftStart {

int countPlayers(const QStringList& rows)
{
    return static_cast<int>(SeatingRules::namedRows(rows).size());
}

// The scroll value runs against the seconds: 25 gives "5", and 0 gives "30".
QString secondsText(int timeValue) { return QString::number(30 - timeValue); }

QList<QPair<QString, QString>> settingsToStore(const DraftSetup& setup)
{
    QList<QPair<QString, QString>> values{
        {Keys::kDraftType.key, QString(typeLetter(setup.type))},
        {Keys::kTimed.key, flag(setup.timed)},
        {Keys::kTime.key, QString::number(setup.timeValue)},
        {kBoosterTimed.key, flag(setup.boosterTimed)},
        {kBoosterTime.key, QString::number(setup.boosterSeconds)},
        {Keys::kFixSeats.key, flag(setup.fixSeats)},
        {Keys::kPackCount.key, QString::number(setup.packCount)},
    };
    // All six choosers are written whatever the pack count, a missing one as an empty text, so a
    // later start finds every pack key present.
    for (int pack = 1; pack <= DraftSetup::kPackChoosers; ++pack)
        values.append({Keys::pack(pack).key, setup.packSet(pack)});
    return values;
}

DraftSetup storedSetup(const Settings& settings)
{
    DraftSetup setup;
    // Only "B" means Booster; any other stored text is a Rochester draft.
    setup.type = settings.read(Keys::kDraftType) == QString(typeLetter(DraftType::Booster)) ? DraftType::Booster
                                                                                            : DraftType::Rochester;
    setup.timed = settings.readFlag(Keys::kTimed);
    // An unreadable or out-of-range number leaves the default from DraftSetup in place, here 25,
    // which is a 5-second turn.
    if (const auto v = settings.readNumber(Keys::kTime); v && *v >= 0 && *v <= DraftSetup::kMaxTimeValue)
        setup.timeValue = *v;
    setup.boosterTimed = settings.readFlag(kBoosterTimed);
    if (const auto v = settings.readNumber(kBoosterTime);
        v && *v >= DraftSetup::kMinBoosterSeconds && *v <= DraftSetup::kMaxBoosterSeconds)
        setup.boosterSeconds = *v;
    setup.fixSeats = settings.readFlag(Keys::kFixSeats);

    const auto count = settings.readNumber(Keys::kPackCount);
    // Leaving here keeps packSets empty and packCount at its default of 3; the options read above
    // stay as stored.
    if (!count || *count < DraftSetup::kMinPacks || *count > DraftSetup::kPackChoosers)
        return setup;
    setup.packCount = *count;
    for (int pack = 1; pack <= DraftSetup::kPackChoosers; ++pack)
        setup.packSets.append(settings.read(Keys::pack(pack)));
    // A first run is ready to draft: until a start has stored the packs, every pack is of the
    // first registered set.
    const auto server = settings.readAll(Sections::kServer);
    // Looks for the keys themselves, not their values, so a pack stored with an empty text still
    // counts as stored and is not overwritten below.
    const bool packsStored = std::any_of(server.cbegin(), server.cend(), [](const auto& entry) {
        for (int pack = 1; pack <= DraftSetup::kPackChoosers; ++pack) {
            if (entry.first == Keys::pack(pack).key)
                return true;
        }
        return false;
    });
    const auto sets = settings.readAll(Sections::kSets);
    // fill keeps the list's length, so the six entries appended above all become the first set's
    // value.
    if (!packsStored && !sets.isEmpty())
        setup.packSets.fill(sets.first().second);
    return setup;
}

QString draftInProgress() { return Wire::stat(kDraftInProgress); }
QString fixingSeatsNotice() { return Wire::mesg(kFixingSeats); }

QStringList seatMessages(const Seating& seating)
{
    QStringList messages;
    // Seating numbers its slots from 1, while the SEAT message is given both slot and seat counted
    // from 0.
    for (int seat = 0; seat < seating.playerCount; ++seat)
        messages.append(Wire::seat(seating.slotOfSeat[seat] - 1, seat));
    return messages;
}

QStringList draftPackSets(const DraftSetup& setup)
{
    QStringList sets;
    // The list has six entries whatever the count: with three packs, entries 4 to 6 are empty even
    // if their choosers hold a text.
    for (int pack = 1; pack <= DraftSetup::kPackChoosers; ++pack)
        sets.append(pack <= usablePackCount(setup) ? setup.packSet(pack) : QString());
    return sets;
}

namespace {

QString paksMessage(const DraftSetup& setup) { return Wire::paksPieces(draftPackSets(setup)).join(QString()); }

QString infoMessage(const DraftSetup& setup)
{
    // An untimed Booster table uses the form without arguments, while the Rochester message
    // carries its seconds even when its timer is off.
    if (setup.type == DraftType::Booster)
        return setup.boosterTimed ? Wire::infoBooster(true, setup.boosterSeconds) : Wire::infoBooster();
    return Wire::infoRochester(setup.timed, secondsText(setup.timeValue));
}

} // namespace

QStringList announcements(const Seating& seating, const DraftSetup& setup)
{
    QStringList messages = seatMessages(seating);
    messages.append(paksMessage(setup));
    // Cut to the packs in play, so that the empty entries do not leave trailing separators: three
    // packs read "Draft is A - B - C".
    messages.append(Wire::mesg(kDraftIs + draftPackSets(setup).mid(0, usablePackCount(setup)).join(kSetSeparator)));
    messages.append(infoMessage(setup));
    return messages;
}

QStringList tableSetup(const Seating& seating, const DraftSetup& setup)
{
    QStringList messages = seatMessages(seating);
    messages.append(paksMessage(setup));
    messages.append(infoMessage(setup));
    return messages;
}

} // namespace DraftStart
