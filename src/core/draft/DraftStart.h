#pragma once

#include "core/draft/DraftPhase.h"
#include "core/draft/Seating.h"
#include "core/protocol/Limits.h"
#include "core/shell/Titles.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The draft options as the host set them on the server window when "Start Draft" was pressed.
struct DraftSetup {
    static constexpr int kPackChoosers = Limits::kPacks;
    static constexpr int kMinPacks = 3;
    static constexpr int kMaxTimeValue = 29;
    static constexpr int kMinCubePackSize = 9;
    static constexpr int kMaxCubePackSize = 15;
    // The Booster pick timer: the seconds of a full pack's pick.
    static constexpr int kMinBoosterSeconds = 20;
    static constexpr int kMaxBoosterSeconds = 120;
    static constexpr int kDefaultBoosterSeconds = 60;

    DraftType type = DraftType::Booster;  // optBooster or optRochester
    bool timed = true;     // chkTimed
    int timeValue = 25;    // vsbSecs, 0..29: the pick limit is 30 - value seconds
    bool fixSeats = false; // chkFixSeats
    int packCount = 3;     // 3..6, from the selected optPack
    QStringList packSets;  // the texts of the six cboPack choosers, pack 1 first
    int cubePackSize = kMaxCubePackSize;  // the cards of each pack a cube deals, 9..15
    // chkTimed and the seconds while Booster is chosen: off unless the host asks for it.
    bool boosterTimed = false;
    int boosterSeconds = kDefaultBoosterSeconds;

    // The seconds of a Rochester turn: 30 - timeValue.
    int rochesterSeconds() const { return 30 - timeValue; }

    // The set of pack number 1..6, empty for a chooser that is missing.
    QString packSet(int packNumber) const;
};

class Settings;

// The parts of starting a draft that need no window: what is counted, stored and announced.
namespace DraftStart {

inline const QString kTitle = Titles::kProgram;
inline const QString kNoPlayers = QStringLiteral("No valid connections");
inline const QString kConnectionHole = QStringLiteral("Can't fix seat with connection hole.");

// The players of the draft: the rows of the player list that hold a name.
int countPlayers(const QStringList& rows);
// The text of lblSecs for a scroll value: 30 - value.
QString secondsText(int timeValue);

// The "Server" keys written at the start, in order, with their values; the Booster timer's
// two follow the Rochester ones.
QList<QPair<QString, QString>> settingsToStore(const DraftSetup& setup);
// The options the server window opens with: what settingsToStore wrote, read back. A stored
// value that is not usable leaves the designed option (Booster unless "B" is missing, three
// packs, 5 seconds). packSets holds the six stored choices (the first registered set six
// times while no pack has been stored), or nothing at all when the stored pack count is
// unusable: then no choice is restored either.
DraftSetup storedSetup(const Settings& settings);

// "STATDraft in progress~", to everyone as soon as the draft starts.
QString draftInProgress();
// "MESG*Server is fixing seat order.*~", to everyone before the seat-fixing window opens.
QString fixingSeatsNotice();

// One SEAT per player, in seat order.
QStringList seatMessages(const Seating& seating);
// The six PAKS fields' set names: the draft's packs, empty beyond the pack count.
QStringList draftPackSets(const DraftSetup& setup);
// The announcements of StartUp2 in the order they go out: the SEAT messages, PAKS, the
// "Draft is" line, INFO. PAKS is one complete message, so nothing can come between its fields.
QStringList announcements(const Seating& seating, const DraftSetup& setup);
// The same without the chat notice of the sets: what sets a returning player's table up again.
QStringList tableSetup(const Seating& seating, const DraftSetup& setup);

} // namespace DraftStart
