#include "core/server/DraftServer.h"

#include "core/cards/RatingLookup.h"
#include "core/cards/SetData.h"
#include "core/chat/ChatLog.h"
#include "core/draft/DraftEngine.h"
#include "core/draft/DraftEngines.h"
#include "core/protocol/Wire.h"
#include "core/server/EngineWire.h"
#include "core/server/Listener.h"
#include "core/server/SetCheck.h"
#include "core/shell/Random.h"
#include "core/shell/Settings.h"
#include "core/table/DraftInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

namespace {

// A table that hears nothing: a journal is tried on it before the real table is touched.
class QuietTable : public DraftTable {
public:
    explicit QuietTable(bool realPacks) : realPacks_(realPacks) {}
    bool realPacks() const override { return realPacks_; }
    void realPacksFellBack() override { realPacks_ = false; }
    void packFailed() override { failed = true; }
    void draftStateChanged(DraftPhase) override {}
    void roundStarted(int, int) override {}
    void snowOffered() override {}
    void packDealt(int, const QStringList&) override {}
    void seatPassed(int) override {}
    void packOpened(const QStringList&) override {}
    void reviewStarted() override {}
    void seatReady(int) override {}
    void turnStarted(int) override {}
    void cardTaken(int, int, bool) override {}
    void pauseStarted() override {}
    void draftOver() override {}
    bool failed = false;

private:
    bool realPacks_;
};

// The journal's packs for a trial: past them, any pack will do (no pick of the journal
// follows a pack it does not hold), so nothing is drawn from the sets or a cube.
class TrialPacks : public PackSource {
public:
    explicit TrialPacks(QList<DraftJournal::Draw> draws) : draws_(std::move(draws)) {}
    std::optional<QStringList> randomPack(const QString&) override
    {
        return draws_.isEmpty() ? std::optional<QStringList>(QStringList{QString()}) : draws_.takeFirst().pack;
    }
    RealPack realPack(const QString& set) override
    {
        const bool fellBack = !draws_.isEmpty() && draws_.first().fellBack;
        return {randomPack(set), fellBack};
    }
    bool bringsSnow(const QString&) const override { return false; }

private:
    QList<DraftJournal::Draw> draws_;
};

// What the server tells its players, in one place.
const QString kYouAreUsingVersion = QStringLiteral("You are using version ");
const QString kServerVersion = QStringLiteral("This server is version ") + Wire::kVersion;
const QString kOldClientVersion = QStringLiteral("You are using version 1.3");
const QString kOldVersion = QStringLiteral(" is using an old version.");
const QString kJoined = QStringLiteral(" has joined");
const QString kKickingDuplicate = QStringLiteral("Kicking duplicate ");
const QString kNameTaken = QStringLiteral("Name taken");
const QString kIntentionallyDropped = QStringLiteral(" intentionally dropped.");
const QString kDisconnected = QStringLiteral(" disconnected");
const QString kKicked = QStringLiteral("Kicked ");
const QString kSilentDraft = QStringLiteral("-silent draft-");
const QString kDraftsOnItsOwn = QStringLiteral("'s seat drafts on its own until they return.");
const QString kOlderProgram = QStringLiteral("'s program is older and cannot show the pick timer");
const QString kWaitingFor = QStringLiteral("Waiting for ");
const QString kNobody = QStringLiteral("nobody");
const QString kSlowDown = QStringLiteral("*Slow down: your lines are not relayed for a while.*");

constexpr int kTickMs = 1000;

} // namespace

// What the engine tells goes to the table as wire text, and to the host as typed signals. Its
// calls run inside the engine: none of them may replace or destroy it.
class DraftServer::EngineEvents : public EngineWire {
public:
    explicit EngineEvents(DraftServer& server) : s_(server) {}

    bool realPacks() const override { return s_.realPacks_; }
    void realPacksFellBack() override { s_.setRealPacks(false); }
    void packFailed() override { s_.reportFatal(SetData::kErrorReadingFile); }
    void draftStateChanged(DraftPhase phase) override { s_.setDraftState(phase); }

    void roundStarted(int packNumber, int openerNumber) override
    {
        // A round the journal already holds is not written again.
        if (!s_.replaying_ || !s_.journaledPacks_.replaying())
            s_.journalWrite([&](DraftJournal& j) { j.round(packNumber, openerNumber); });
        EngineWire::roundStarted(packNumber, openerNumber);
        s_.rejoin_.noteRound(roundMessage(packNumber, openerNumber));
        emit s_.roundStarted(packNumber, openerNumber);
    }
    void snowOffered() override
    {
        EngineWire::snowOffered();
        s_.rejoin_.noteSnow();
        emit s_.snowOffered();
    }
    void packDealt(int seat, const QStringList& pack) override
    {
        // Each Booster pick round's picks reach the disk, the pick path never waiting for it.
        if (seat == 0)
            s_.journalWrite([](DraftJournal& j) { j.sync(); });
        EngineWire::packDealt(seat, pack);
    }
    void seatPassed(int seat) override
    {
        if (!s_.replaying_ && s_.engine_) {
            const QList<DraftRecord::Pick> picks = s_.engine_->record().picks(seat);
            if (!picks.isEmpty())
                s_.journalWrite([&](DraftJournal& j) { j.pick(seat, picks.last().taken); });
        }
        EngineWire::seatPassed(seat);
    }
    void cardTaken(int seat, int index, bool automatic) override
    {
        if (!s_.replaying_)
            s_.journalWrite([&](DraftJournal& j) { j.pick(seat, index); });
        EngineWire::cardTaken(seat, index, automatic);
    }
    void draftOver() override
    {
        s_.journalWrite([](DraftJournal& j) { j.over(); });
        EngineWire::draftOver();
        s_.draftOver();
    }

protected:
    void wireSend(int slot, const QString& text) override { s_.table_.Send(slot, text); }
    void wireBroadcast(const QString& text) override { s_.Broadcast(text); }
    int wireSlotOfSeat(int seat) const override { return s_.slotOfSeat(seat); }
    bool wireKnowsTimer(int slot) const override { return slot >= 1 && slot <= kSlots && s_.knowsTimer_[slot - 1]; }

private:
    DraftServer& s_;
};

DraftServer::DraftServer(Settings& settings, DraftInfo& draftInfo, std::unique_ptr<Listener> listener,
                         Random& random, QObject* parent)
    : QObject(parent), settings_(settings), draftInfo_(draftInfo), random_(random), packMaker_(random_),
      packs_(packMaker_, random_),
      table_(std::move(listener)), console_(table_, players_), logs_(settings_),
      rejoin_(table_, players_, seating_, draftSetup_), events_(std::make_unique<EngineEvents>(*this)),
      silence_(settings_.readFlag(Keys::kSilence)), realPacks_(settings_.readFlag(Keys::kReality))
{
    connect(&table_, &SlotTable::messageReceived, this, &DraftServer::ProcessMessage);
    connect(&table_, &SlotTable::slotFreed, this, &DraftServer::slotFreed);
    connect(&console_, &HostConsole::kicked, this,
            [this](const QString& name) { Broadcast(Wire::mesg(kKicked + name)); });
    connect(&rejoin_, &Rejoin::returned, this, &DraftServer::seatReturned);
    // A returning player's new key: a resumed draft lets it back with that one.
    connect(&rejoin_, &Rejoin::keyIssued, this, [this](int index, const QString& key) {
        if (draftState_ == DraftPhase::Drafting && seating_.isSeated(index))
            journalWrite([&](DraftJournal& j) { j.key(index, key); });
    });
    // Once the finished draft's logs are on disk, its journal has nothing left to save.
    connect(&logs_, &DraftLogWriter::written, this, [this] {
        if (finishedJournal_) {
            finishedJournal_->remove();
            finishedJournal_.reset();
        }
    });

    // The poke runs from the start; before Listen it simply finds no connected slot.
    tmrPoke_.setInterval(kTickMs);
    connect(&tmrPoke_, &QTimer::timeout, this, &DraftServer::pokeTick);
    tmrPoke_.start();
}

DraftServer::~DraftServer() { table_.disconnect(this); }

void DraftServer::Broadcast(const QString& text)
{
    if (draftState_ != DraftPhase::Drafting) {
        table_.Broadcast(text);
    } else {
        // While the draft runs, a connection that is nobody's seat yet hears only its own answers.
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (players_.admitted(slot - 1))
                table_.Send(slot, text);
        }
    }
    emit broadcastSent(text);
}

// --- departures and returns ------------------------------------------------------------------

void DraftServer::slotFreed(int slot)
{
    const int index = slot - 1;
    // Whoever comes into the slot next says anew what it understands.
    knowsTimer_[index] = false;
    chatRate_.reset(index);
    if (draftState_ == DraftPhase::Drafting) {
        // A seated player's seat drafts on; a connection that never was a player's leaves
        // without a word.
        if (players_.admitted(index))
            seatGoesAway(index);
        return;
    }
    // A connection that never had a name leaves without a notice: nobody knew it.
    if (players_.admitted(index))
        Broadcast(Wire::mesg(players_.playerName(index) + kDisconnected));
    if (draftState_ == DraftPhase::NotStarted) {
        lastCodes_[index].reset();
        Broadcast(Wire::drop(index));
        draftInfo_.setName(index, PlayerTable::kFreeRow);
        draftInfo_.setAddress(index, PlayerTable::kFreeRow);
    }
    const bool wasPlayer = players_.admitted(index);
    players_.release(index);
    rejoin_.forgetKey(index);
    if (wasPlayer)
        emit playerLeft(index);
    checkSettled();
}

void DraftServer::seatGoesAway(int index)
{
    if (players_.at(index).away)
        return;
    players_.setAway(index, true);
    table_.setReserved(index + 1, true);
    players_.setLamp(index, false);
    emit awayChanged(index, true);
    const QString name = players_.playerName(index);
    Broadcast(Wire::mesg(name + kDisconnected));
    Broadcast(Wire::mesg(name + kDraftsOnItsOwn));
    checkSettled();
    // Before the seating is settled there is no engine yet: it learns of the seat at its start.
    if (engine_ && seating_.isSeated(index))
        engine_->setAway(seating_.seatOfSlot[index], true);
}

void DraftServer::seatReturned(int index)
{
    players_.setLamp(index, true);
    emit awayChanged(index, false);
    if (engine_)
        engine_->setAway(seating_.seatOfSlot[index], false);
    // A resumed table goes on as soon as everybody is back.
    if (waitingForReturns()) {
        for (int seat = 0; seat < seating_.playerCount; ++seat) {
            if (engine_->isAway(seat))
                return;
        }
        goOn();
    }
}

void DraftServer::draftOver()
{
    rejoin_.noteOver();
    emit draftEnded();
    // Kept until the logs are on disk; a next draft keeps a journal of its own meanwhile.
    finishedJournal_ = std::move(journal_);
    journaledPacks_.setJournal(nullptr);
    if (engine_)
        logs_.write(engine_->record(), players_, seating_, DraftStart::draftPackSets(draftSetup_));
    checkSettled();
}

bool DraftServer::draftSettled() const
{
    if (draftState_ != DraftPhase::Over)
        return false;
    // An away seat may still come back for its cards and send a code.
    for (int index = 0; index < kSlots; ++index) {
        if (seating_.isSeated(index) && players_.admitted(index) && !coded_[index])
            return false;
    }
    return true;
}

bool DraftServer::awayAwaited() const
{
    for (int index = 0; index < kSlots; ++index) {
        if (seating_.isSeated(index) && players_.admitted(index) && players_.at(index).away && !coded_[index])
            return true;
    }
    return false;
}

void DraftServer::closeReturns()
{
    if (draftState_ == DraftPhase::Drafting || !table_.draftRunning())
        return;
    table_.setDraftRunning(false);
    rejoin_.close();
}

void DraftServer::checkSettled()
{
    if (draftState_ == DraftPhase::Over && !awayAwaited())
        closeReturns();
    if (settled_ || !draftSettled())
        return;
    settled_ = true;
    emit draftSettledChanged();
}

bool DraftServer::newDraft()
{
    if (draftState_ != DraftPhase::Over)
        return false;
    // Whoever was still awaited at the end no longer is.
    closeReturns();
    // The seats of players who are gone end with the draft that kept them.
    for (int index = 0; index < kSlots; ++index) {
        if (players_.at(index).away) {
            table_.setReserved(index + 1, false);
            players_.setAway(index, false);
            players_.release(index);
            emit playerLeft(index);
        }
        if (!players_.admitted(index)) {
            Broadcast(Wire::drop(index));
            draftInfo_.setName(index, PlayerTable::kFreeRow);
            draftInfo_.setAddress(index, PlayerTable::kFreeRow);
        }
        draftInfo_.setCode(index, PlayerTable::kFreeRow);
    }
    setEngine(nullptr);
    resumeTicks_ = -1;
    rejoin_.reset();
    seating_ = Seating{};
    draftSetup_ = DraftSetup{};
    awaitingSeating_ = false;
    coded_ = {};
    lastCodes_ = {};
    settled_ = false;
    setDraftState(DraftPhase::NotStarted);
    // The listener closed at the end; newcomers may join the next draft.
    if (const quint16 port = table_.port(); port == 0 && lastPort_ != 0)
        table_.listen(lastPort_);
    emit lobbyReopened();
    return true;
}

void DraftServer::closeAll()
{
    tmrPoke_.stop();
    console_.tmrPing().stop();
    table_.closeAll();
}

// --- the start of the draft --------------------------------------------------------------

DraftServer::StartResult DraftServer::startDraft(const DraftSetup& setup)
{
    if (draftState_ != DraftPhase::NotStarted)
        return StartResult::AlreadyStarted;
    const int players = DraftStart::countPlayers(players_.shownNames());
    if (players == 0)
        return StartResult::NoPlayers;
    const QStringList problems = SetCheck::problems(setup, players, packMaker_, packs_);
    if (!problems.isEmpty()) {
        startRefusal_ = problems.join(QLatin1Char('\n'));
        return StartResult::UnusableSets;
    }
    startRefusal_.clear();
    // Read afresh at each start: the group may have learned from last night's logs meanwhile.
    const QString ratingsFile = setsFolder().filePath(CardRatings::kFileName);
    pickRatings_ = QFileInfo(ratingsFile).isFile() ? RatingLookup::load(ratingsFile) : PickChoice::Ratings();

    setDraftState(DraftPhase::Drafting);
    draftSetup_ = setup;
    // Stored as the host asked, once the first packs are out: a trip to the disk must not
    // hold them back.
    optionsToSave_ = DraftStart::settingsToStore(setup);
    Broadcast(DraftStart::draftInProgress());
    emit setupLocked();
    // The listener stays open: a player who loses the connection can come back.

    // The rows are read afresh at each step: any broadcast may have dropped a player.
    if (draftSetup_.fixSeats && SeatingRules::hasConnectionHole(players_.shownNames())) {
        draftSetup_.fixSeats = false;
        emit connectionHoleFound();
    }
    awaitingSeating_ = true;
    if (draftSetup_.fixSeats) {
        Broadcast(DraftStart::fixingSeatsNotice());
        emit seatFixingRequested(players_.shownNames());
        return StartResult::FixingSeats;
    }
    StartUp2(SeatingRules::randomSeating(players_.shownNames(), random_));
    return StartResult::Started;
}

void DraftServer::StartUp2(const Seating& seating)
{
    if (!awaitingSeating_)
        return;
    awaitingSeating_ = false;

    seating_ = seating;
    // The SEAT messages come first, one per seat in seat order.
    const QStringList announcements = DraftStart::announcements(seating, draftSetup_);
    for (int i = 0; i < announcements.size(); ++i) {
        Broadcast(announcements.at(i));
        if (i < seating.playerCount)
            emit playerSeated(seating.slotOfSeat[i] - 1, i);
    }
    startEngine();
}

void DraftServer::startEngine()
{
    // The journal is kept beside the logs; a draft that cannot keep one still runs.
    DraftJournal::Contents start;
    start.setup = draftSetup_;
    start.realPacks = realPacks_;
    start.seating = seating_;
    for (int i = 0; i < kSlots; ++i) {
        start.names[i] = players_.playerName(i);
        if (seating_.isSeated(i))
            start.keys[i] = rejoin_.keyOf(i);
    }
    journal_ = std::make_unique<DraftJournal>();
    journalFailureTold_ = false;
    if (!journal_->create(logs_.logFolder(), start)) {
        journalFailureTold_ = true;
        emit journalFailed(journal_->error());
        journal_.reset();
    }
    journaledPacks_.setJournal(journal_.get());
    setEngine(makeDraftEngine(draftSetup_, seating_, *events_, journaledPacks_));
    const auto saveOptions = qScopeGuard([this] {
        if (optionsToSave_.isEmpty())
            return;
        table_.flush();  // the first packs leave before the disk is waited for
        settings_.write(Sections::kServer, std::exchange(optionsToSave_, {}));
    });
    if (!engine_)
        return;
    engine_->setPickRatings(pickRatings_);
    // Players lost while the host fixed the seats start away.
    for (int index = 0; index < kSlots; ++index) {
        if (players_.at(index).away && seating_.isSeated(index))
            engine_->setAway(seating_.seatOfSlot[index], true);
    }
    engine_->start();
}

template <class F>
void DraftServer::journalWrite(F&& write)
{
    if (!journal_)
        return;
    write(*journal_);
    if (!journalFailureTold_ && !journal_->error().isEmpty()) {
        journalFailureTold_ = true;
        emit journalFailed(journal_->error());
    }
}

QString DraftServer::resumeDraft(const QString& path)
{
    if (draftState_ != DraftPhase::NotStarted)
        return QStringLiteral("a draft is already under way");
    QString error;
    const std::optional<DraftJournal::Contents> c = DraftJournal::read(path, &error);
    if (!c)
        return error;
    if (c->over)
        return path + QStringLiteral(": the draft was over");
    const QStringList problems = SetCheck::problems(c->setup, c->seating.playerCount, packMaker_, packs_);
    if (!problems.isEmpty())
        return problems.join(QLatin1Char('\n'));
    {
        // Every pick must fit the draft before anything of the table changes.
        QuietTable quiet(c->realPacks);
        TrialPacks packs(c->draws);
        const std::unique_ptr<DraftEngine> trial = makeDraftEngine(c->setup, c->seating, quiet, packs);
        trial->setHeld(true);
        trial->start();
        for (qsizetype i = 0; i < c->picks.size(); ++i) {
            if (quiet.failed || !trial->replayPick(c->picks.at(i).seat, c->picks.at(i).row))
                return path + QStringLiteral(": pick %1 does not fit the draft").arg(i + 1);
        }
    }

    journal_ = std::make_unique<DraftJournal>();
    journalFailureTold_ = false;
    if (!journal_->reopen(path, c->wholeBytes)) {
        journalFailureTold_ = true;
        emit journalFailed(journal_->error());
        journal_.reset();
    }
    journaledPacks_.setJournal(journal_.get());

    const QString ratingsFile = setsFolder().filePath(CardRatings::kFileName);
    pickRatings_ = QFileInfo(ratingsFile).isFile() ? RatingLookup::load(ratingsFile) : PickChoice::Ratings();
    draftSetup_ = c->setup;
    realPacks_ = c->realPacks;
    emit realPacksChanged(realPacks_);
    seating_ = c->seating;
    for (int index = 0; index < kSlots; ++index) {
        if (!seating_.isSeated(index))
            continue;
        players_.admit(index, c->names[index]);
        players_.setAway(index, true);
        players_.setLamp(index, false);
        table_.setReserved(index + 1, true);
        draftInfo_.setName(index, c->names[index]);
        rejoin_.restoreKey(index, c->keys[index]);
    }
    setDraftState(DraftPhase::Drafting);
    emit setupLocked();
    for (int seat = 0; seat < seating_.playerCount; ++seat)
        emit playerSeated(seating_.slotOfSeat[seat] - 1, seat);
    for (int seat = 0; seat < seating_.playerCount; ++seat)
        emit awayChanged(seating_.slotOfSeat[seat] - 1, true);

    journaledPacks_.replay(c->draws);
    replaying_ = true;
    setEngine(makeDraftEngine(draftSetup_, seating_, *events_, journaledPacks_));
    engine_->setPickRatings(pickRatings_);
    engine_->setHeld(true);
    for (int seat = 0; seat < seating_.playerCount; ++seat)
        engine_->setAway(seat, true);
    engine_->start();
    for (const DraftJournal::Pick& p : c->picks)
        engine_->replayPick(p.seat, p.row);
    replaying_ = false;
    emit draftResumed(c->packNumber, c->pickNumber, c->cutShort);
    return QString();
}

bool DraftServer::waitingForReturns() const { return engine_ && engine_->isHeld(); }

void DraftServer::goOn()
{
    resumeTicks_ = -1;
    if (!waitingForReturns())
        return;
    engine_->setHeld(false);
    emit wentOn();
}

void DraftServer::setResumeWait(int ticks)
{
    if (ticks <= 0)
        goOn();
    else
        resumeTicks_ = ticks;
}

// --- the dispatcher ----------------------------------------------------------------------

void DraftServer::ProcessMessage(int slot, const QString& message)
{
    if (slot < 1 || slot > kOverflow || message.size() < 4)
        return;
    const Message m = Message::split(message);
    // A flood of PINGs is answered a few times a second; the rest cost nothing.
    if (m.command == Command::Ping && ++pingsThisTick_[slot] > Limits::kPingsPerTick)
        return;
    // While the draft runs, a connection that is nobody's seat yet only says who it is. Those
    // that came after the start wait without a slot, and Rejoin hears them from the SlotTable.
    if (slot == kOverflow || (table_.draftRunning() && !players_.admitted(slot - 1))) {
        if (table_.draftRunning())
            rejoin_.onNewcomer(slot, m);
        return;
    }
    players_.toggleLamp(slot - 1);

    switch (m.command) {
    case Command::Vers:
        onVers(slot, m.payload);
        break;
    case Command::Name:
        onName(slot, m.payload);
        break;
    case Command::Drop:
        Broadcast(Wire::mesg(players_.playerName(slot - 1) + kIntentionallyDropped));
        break;
    case Command::Ping:
        table_.Send(slot, Wire::pong());
        break;
    case Command::Pong:
        console_.pong(slot);
        break;
    case Command::Mesg:
        onMesg(slot, m.payload);
        break;
    case Command::Bpck:
    case Command::Rand:
    case Command::Rpck:
    case Command::Rpok:
    case Command::Rrok:
        if (engine_)
            engine_->handle(slot, m.command, m.payload);
        break;
    case Command::Code:
        onCode(slot, m.payload);
        break;
    case Command::Caps:
        onCaps(slot, m.payload);
        break;
    case Command::Bsel:
        if (engine_)
            engine_->handle(slot, m.command, m.payload);
        break;
    case Command::Card:
        // Accepted: the pick itself arrives with the BPCK or RPCK that follows.
        break;
    // BACK is only a newcomer's answer, while the draft runs; the rest only a server sends, or
    // no peer of ours: ignored.
    case Command::Back: case Command::Unknown: case Command::Pick: case Command::Addr: case Command::Boos: case Command::Bsta:
    case Command::Btak: case Command::Btim:
    case Command::Clos: case Command::Helo: case Command::Info: case Command::Over: case Command::Paks:
    case Command::Revw: case Command::Roun: case Command::Rpau: case Command::Rsta: case Command::Seat:
    case Command::Skey: case Command::Snow: case Command::Stat: case Command::Test: case Command::Turn:
        break;
    }
}

void DraftServer::onVers(int slot, const QString& payload)
{
    if (payload != Wire::kVersion) {
        table_.Send(slot, Wire::mesg(kYouAreUsingVersion + payload));
        table_.Send(slot, Wire::mesg(kServerVersion));
        // No name has been given yet, so the slot number stands for the player.
        Broadcast(Wire::mesg(QString::number(slot) + kOldVersion));
    }
    players_.setVersionSeen(slot - 1);
}

void DraftServer::onName(int slot, const QString& name)
{
    const int index = slot - 1;
    const unsigned generation = table_.generation(slot);
    // Only the sender hears of a refused name. A newcomer is turned away, as a full server
    // turns one away; a player already named keeps the name it has.
    if (const QString refusal = PlayerTable::nameRefusal(name); !refusal.isEmpty()) {
        table_.Send(slot, Wire::stat(refusal));
        if (!players_.admitted(index))
            table_.closeQuietly(slot);
        return;
    }

    // Clients of the older version send no VERS.
    if (!players_.at(index).versionSeen) {
        table_.Send(slot, Wire::mesg(kOldClientVersion));
        table_.Send(slot, Wire::mesg(kServerVersion));
    }
    if (!table_.still(slot, generation))
        return;

    // Free rows hold a single space, so that name counts as taken too.
    if (players_.shownNames().contains(name)) {
        // Told why before the door closes, so that it reads as a name to change, not a fault.
        table_.Send(slot, Wire::stat(kNameTaken));
        table_.Send(slot, Wire::clos());
        table_.DropPlayer(slot);
        Broadcast(Wire::mesg(kKickingDuplicate + name));
        return;
    }

    if (!players_.admitted(index))
        chatRate_.reset(index);
    players_.admit(index, name);
    if (!announceJoin(slot, name))
        return;
    for (int i = 0; i < kSlots; ++i)
        table_.Send(slot, Wire::nameOf(i, players_.playerName(i)));
    // To this connection alone: what lets its player take the seat back if the link is lost.
    table_.Send(slot, Wire::skey(rejoin_.issueKey(index)));
}

bool DraftServer::announceJoin(int slot, const QString& name)
{
    // Any of these broadcasts may find this very slot broken and drop it; a dropped player
    // must not be announced after its departure.
    const int index = slot - 1;
    const unsigned generation = table_.generation(slot);
    const auto stillAfter = [&](const QString& text) {
        Broadcast(text);
        return table_.still(slot, generation);
    };
    if (!stillAfter(Wire::mesg(name + kJoined)) || !stillAfter(Wire::nameOf(index, name)))
        return false;
    const QString address = table_.peerAddress(slot);
    if (!stillAfter(Wire::addr(index, address)))
        return false;
    emit playerJoined(index, name, address);
    draftInfo_.setName(index, name);
    draftInfo_.setAddress(index, address);
    rejoin_.noteAddress(index, address);
    return true;
}

void DraftServer::onMesg(int slot, const QString& line)
{
    const int index = slot - 1;
    // Every answer counts, the silent draft's too: a flood earns its sender one notice.
    switch (chatRate_.line(index)) {
    case ChatRate::Verdict::Relay:
        break;
    case ChatRate::Verdict::SlowDown:
        table_.Send(slot, Wire::mesg(kSlowDown));
        return;
    case ChatRate::Verdict::Drop:
        return;
    }
    if (silence_) {
        table_.Send(slot, Wire::mesg(kSilentDraft));
        return;
    }
    if (!players_.admitted(index))
        return;
    // A chat line carries its sender's name as text; it must be the sender's own. What follows
    // the name is cut, so that every relayed line fits every client.
    const QString name = players_.playerName(index);
    QString head = ChatLog::saidPrefix(name);
    QString said = line;
    if (line.startsWith(head) || line.startsWith(ChatLog::actedPrefix(name))) {
        if (!line.startsWith(head))
            head = ChatLog::actedPrefix(name);
        said = line.mid(head.size());
    }
    Broadcast(Wire::mesg(head + said.left(Limits::kChatChars)));
}

void DraftServer::onCode(int slot, const QString& code)
{
    // A code is a number of a few digits; the seat keeps only its last one, and the same code
    // again tells nobody anything new.
    if (code.size() > Limits::kCodeChars || lastCodes_[slot - 1] == code)
        return;
    lastCodes_[slot - 1] = code;
    rejoin_.noteCode(slot - 1, code);
    Broadcast(Wire::codeRelay(slot - 1, code));
    // The host's own table shows every code, whether or not the host plays.
    draftInfo_.setCode(slot - 1, code);
    emit codeRelayed(slot - 1, code);
    if (draftState_ == DraftPhase::Over && slot - 1 < kSlots) {
        coded_[slot - 1] = true;
        checkSettled();
    }
}

void DraftServer::onCaps(int slot, const QString& payload)
{
    if (const std::optional<QStringList> words = Wire::parseCaps(payload))
        knowsTimer_[slot - 1] = words->contains(Wire::kCapBoosterTimer);
}

// Every connection is poked, a newcomer's too, so a dead one is noticed.
void DraftServer::pokeTick()
{
    table_.Broadcast(Wire::poke());
    table_.tick();
    chatRate_.tick();
    pingsThisTick_.fill(0);
    dropSilent();
    if (resumeTicks_ > 0 && --resumeTicks_ == 0)
        goOn();
    // The deadlines come after the silent are dropped: an away seat is drafted at once.
    if (engine_ && draftState_ == DraftPhase::Drafting) {
        engine_->tick();
        emit waitingChanged();
    }
}

QList<DraftEngine::Wait> DraftServer::waiting() const
{
    if (!engine_ || draftState_ != DraftPhase::Drafting)
        return {};
    return engine_->waiting();
}

QStringList DraftServer::olderClients() const
{
    QStringList names;
    for (int index = 0; index < kSlots; ++index) {
        if (players_.admitted(index) && !knowsTimer_[index])
            names.append(players_.playerName(index));
    }
    return names;
}

QString DraftServer::olderClientWarning(const QString& name) { return name + kOlderProgram; }

QString DraftServer::waitingText() const
{
    QStringList seats;
    for (const DraftEngine::Wait& w : waiting()) {
        const int slot = slotOfSeat(w.seat);
        QString text = players_.playerName(slot - 1) + QStringLiteral(" (%1 s").arg(w.waited);
        if (w.left >= 0)
            text += QStringLiteral(", %1 s left").arg(w.left);
        seats.append(text + QLatin1Char(')'));
    }
    return kWaitingFor + (seats.isEmpty() ? kNobody : seats.join(QStringLiteral(", ")));
}

void DraftServer::dropSilent()
{
    for (int slot = 1; slot <= kSlots; ++slot) {
        // A drop broadcasts and may drop others in turn: each slot is read afresh.
        if (table_.slotState(slot) == Connection::State::Closed)
            continue;
        if (players_.admitted(slot - 1) ? table_.silentTicks(slot) >= kSilentTicks
                                        : table_.occupiedTicks(slot) >= kNameTicks)
            table_.DropPlayer(slot);
    }
    // A connection held on the overflow socket has as long as any newcomer to say who it is.
    if (table_.slotState(kOverflow) != Connection::State::Closed && table_.occupiedTicks(kOverflow) >= kNameTicks)
        table_.closeQuietly(kOverflow);
}

void DraftServer::setSilence(bool on)
{
    silence_ = on;
    settings_.writeFlag(Keys::kSilence, on);
    emit silenceChanged(on);
}

void DraftServer::setRealPacks(bool on)
{
    realPacks_ = on;
    settings_.writeFlag(Keys::kReality, on);
    emit realPacksChanged(on);
}

QDir DraftServer::setsFolder() const
{
    return QDir(packMaker_.folder().isEmpty() ? QDir::currentPath() : packMaker_.folder());
}

bool DraftServer::isCube(const QString& set) const
{
    const std::optional<QByteArray> bytes = SetData::readFile(set, packMaker_.folder());
    return bytes && SetData::isCube(*bytes);
}

void DraftServer::reportFatal(const QString& text) { emit fatal(text); }

void DraftServer::setDraftState(DraftPhase state)
{
    if (state == draftState_)
        return;
    draftState_ = state;
    // At the end the door stays open while a seat that was away may still come for its cards.
    const bool returnsOpen = state == DraftPhase::Drafting || (state == DraftPhase::Over && awayAwaited());
    table_.setDraftRunning(returnsOpen);
    if (state == DraftPhase::Over) {
        lastPort_ = table_.port();
        if (!returnsOpen)
            rejoin_.close();
    }
    emit draftStateChanged(state);
}

void DraftServer::setEngine(std::unique_ptr<DraftEngine> engine)
{
    engine_ = std::move(engine);
    rejoin_.setEngine(engine_.get());
}
