#include "core/server/DraftServer.h"

#include "core/cards/RatingLookup.h"
#include "core/draft/DraftEngine.h"
#include "core/draft/DraftEngines.h"
#include "core/protocol/Wire.h"
#include "core/server/EngineEvents.h"
#include "core/server/Listener.h"
#include "core/server/SetCheck.h"
#include "core/shell/Random.h"
#include "core/shell/Settings.h"
#include "core/table/DraftInfo.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// What the server tells its players.
const QString kIntentionallyDropped = QStringLiteral(" intentionally dropped.");
const QString kKicked = QStringLiteral("Kicked ");

constexpr int kTickMs = 1000;

} // namespace

DraftServer::DraftServer(Settings& settings, DraftInfo& draftInfo, std::unique_ptr<Listener> listener,
                         Random& random, QObject* parent)
    : QObject(parent), settings_(settings), draftInfo_(draftInfo), random_(random), packMaker_(random_),
      packs_(packMaker_, random_),
      table_(std::move(listener)), console_(table_, players_), logs_(settings_),
      chat_(table_, players_, [this](const QString& text) { Broadcast(text); }), timers_(players_, seating_),
      keepAlive_(table_, players_),
      rejoin_(table_, players_, seating_, draftSetup_),
      departures_(table_, players_, draftInfo_, rejoin_, seating_, [this](const QString& text) { Broadcast(text); }),
      arrivals_(table_, players_, chat_, rejoin_, draftInfo_, [this](const QString& text) { Broadcast(text); }),
      settling_(players_, seating_), events_(std::make_unique<EngineEvents>(*this)),
      realPacks_(settings_.readFlag(Keys::kReality))
{
    chat_.setSilent(settings_.readFlag(Keys::kSilence));
    connect(&table_, &SlotTable::messageReceived, this, &DraftServer::ProcessMessage);
    connect(&table_, &SlotTable::slotFreed, this, &DraftServer::slotFreed);
    connect(&console_, &HostConsole::kicked, this,
            [this](const QString& name) { Broadcast(Wire::mesg(kKicked + name)); });
    connect(&rejoin_, &Rejoin::returned, this, &DraftServer::seatReturned);
    connect(&arrivals_, &Arrivals::playerJoined, this, &DraftServer::playerJoined);
    connect(&departures_, &Departures::playerLeft, this, &DraftServer::playerLeft);
    connect(&departures_, &Departures::awayChanged, this, &DraftServer::awayChanged);
    connect(&departures_, &Departures::awaitedLeft, this, &DraftServer::checkSettled);
    connect(&settling_, &Settling::settledChanged, this, &DraftServer::draftSettledChanged);
    connect(&rejoin_, &Rejoin::keyIssued, &journal_, &JournalKeeper::key);
    // Once the finished draft's logs are on disk, its journal has nothing left to save.
    connect(&logs_, &DraftLogWriter::written, &journal_, &JournalKeeper::logsWritten);
    connect(&journal_, &JournalKeeper::failed, this, &DraftServer::journalFailed);
    connect(&journal_, &JournalKeeper::wentOn, this, &DraftServer::wentOn);
    // What a turn of the event loop wrote in the journal is on file before any peer hears of it.
    table_.setBeforeSending([this] { journal_.writeOut(); });

    // The poke runs from the start; before Listen it simply finds no connected slot.
    tmrPoke_.setInterval(kTickMs);
    connect(&tmrPoke_, &QTimer::timeout, this, &DraftServer::pokeTick);
    tmrPoke_.start();
}

DraftServer::~DraftServer()
{
    table_.disconnect(this);
    // The journal goes before the table, whose connections still say their last words.
    table_.setBeforeSending(nullptr);
}

void DraftServer::Broadcast(const QString& text, Connection::Pace pace)
{
    if (draftState_ != DraftPhase::Drafting) {
        table_.Broadcast(text, pace);
    } else {
        // While the draft runs, a connection that is nobody's seat yet hears only its own answers.
        const QByteArray bytes = text.toLatin1();
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (players_.admitted(slot - 1))
                table_.Send(slot, bytes, pace);
        }
    }
    emit broadcastSent(text);
}

// --- departures and returns ------------------------------------------------------------------

void DraftServer::slotFreed(int slot)
{
    const int index = slot - 1;
    // Whoever comes into the slot next says anew what it understands.
    timers_.reset(index);
    chat_.reset(index);
    if (draftState_ == DraftPhase::NotStarted)
        lastCodes_[index].reset();
    departures_.slotFreed(index, draftState_);
}

void DraftServer::seatReturned(int index)
{
    departures_.seatReturned(index);
    journal_.seatReturned();
}

void DraftServer::draftOver()
{
    rejoin_.noteOver();
    emit draftEnded();
    journal_.finish();
    if (engine_)
        logs_.write(engine_->record(), players_, seating_, DraftStart::draftPackSets(draftSetup_));
    settings_.save();
    checkSettled();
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
    if (draftState_ == DraftPhase::Over && !settling_.awayAwaited(draftState_))
        closeReturns();
    settling_.check(draftState_);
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
    journal_.clearWait();
    rejoin_.reset();
    seating_ = Seating{};
    draftSetup_ = DraftSetup{};
    awaitingSeating_ = false;
    settling_.reset();
    lastCodes_ = {};
    setDraftState(DraftPhase::NotStarted);
    // The listener closed at the end; newcomers may join the next draft.
    if (const quint16 port = table_.port(); port == 0 && lastPort_ != 0)
        table_.listen(lastPort_);
    emit lobbyReopened();
    return true;
}

void DraftServer::closeAll()
{
    settings_.save();
    tmrPoke_.stop();
    console_.tmrPing().stop();
    table_.closeAll();
}

// --- the start of the draft --------------------------------------------------------------

void DraftServer::readSets(const DraftSetup& setup)
{
    if (draftState_ == DraftPhase::NotStarted)
        SetCheck::problems(setup, 1, packMaker_, packs_);
}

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
    loadPickRatings();

    setDraftState(DraftPhase::Drafting);
    draftSetup_ = setup;
    // Kept as the host asked, but on disk only once the draft is over (or the table closes):
    // a trip to the disk must not hold back a pick. The journal has them meanwhile.
    settings_.writeLater(Sections::kServer, DraftStart::settingsToStore(setup));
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
    journal_.begin(logs_.logFolder(), draftSetup_, realPacks_, players_, rejoin_);
    setEngine(makeDraftEngine(draftSetup_, seating_, *events_, journal_.packs()));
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

QString DraftServer::resumeDraft(const QString& path)
{
    if (draftState_ != DraftPhase::NotStarted)
        return QStringLiteral("a draft is already under way");
    QString error;
    // Every pick must fit the draft before anything of the table changes.
    const std::optional<DraftJournal::Contents> c = journal_.readForResume(path, packMaker_, &error);
    if (!c)
        return error;

    journal_.reopen(path, *c);
    loadPickRatings();
    draftSetup_ = c->setup;
    realPacks_ = c->realPacks;
    emit realPacksChanged(realPacks_);
    restoreSeats(*c);
    setEngine(makeDraftEngine(draftSetup_, seating_, *events_, journal_.packs()));
    engine_->setPickRatings(pickRatings_);
    journal_.replay(*engine_, c->picks);
    emit draftResumed(c->packNumber, c->pickNumber, c->cutShort);
    return QString();
}

void DraftServer::restoreSeats(const DraftJournal::Contents& journal)
{
    seating_ = journal.seating;
    for (int index = 0; index < kSlots; ++index) {
        if (!seating_.isSeated(index))
            continue;
        players_.admit(index, journal.names[index]);
        players_.setAway(index, true);
        players_.setLamp(index, false);
        table_.setReserved(index + 1, true);
        draftInfo_.setName(index, journal.names[index]);
        rejoin_.restoreKey(index, journal.keys[index]);
    }
    setDraftState(DraftPhase::Drafting);
    emit setupLocked();
    for (int seat = 0; seat < seating_.playerCount; ++seat)
        emit playerSeated(seating_.slotOfSeat[seat] - 1, seat);
    for (int seat = 0; seat < seating_.playerCount; ++seat)
        emit awayChanged(seating_.slotOfSeat[seat] - 1, true);
}

// --- the dispatcher ----------------------------------------------------------------------

void DraftServer::ProcessMessage(int slot, const QString& message)
{
    if (slot < 1 || slot > kOverflow || message.size() < 4)
        return;
    const Message m = Message::split(message);
    // A flood of PINGs is answered a few times a second; the rest cost nothing.
    if (m.command == Command::Ping && !keepAlive_.answersPing(slot))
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
        arrivals_.onVers(slot, m.payload);
        break;
    case Command::Name:
        arrivals_.onName(slot, m.payload);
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
        chat_.relay(slot, m.payload);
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
        timers_.onCaps(slot, m.payload);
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
    settling_.noteCode(slot - 1, draftState_);
    checkSettled();
}

// Every connection is poked, a newcomer's too, so a dead one is noticed.
void DraftServer::pokeTick()
{
    table_.Broadcast(Wire::poke());
    table_.tick();
    chat_.tick();
    keepAlive_.tick();
    journal_.tick();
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

void DraftServer::setSilence(bool on)
{
    chat_.setSilent(on);
    settings_.writeFlag(Keys::kSilence, on);
    emit silenceChanged(on);
}

void DraftServer::setRealPacks(bool on)
{
    realPacks_ = on;
    settings_.writeFlag(Keys::kReality, on);
    emit realPacksChanged(on);
}

void DraftServer::loadPickRatings()
{
    const QDir folder(packMaker_.folder().isEmpty() ? QDir::currentPath() : packMaker_.folder());
    const QString file = folder.filePath(CardRatings::kFileName);
    pickRatings_ = QFileInfo(file).isFile() ? RatingLookup::load(file) : PickChoice::Ratings();
}

void DraftServer::reportFatal(const QString& text) { emit fatal(text); }

void DraftServer::setDraftState(DraftPhase state)
{
    if (state == draftState_)
        return;
    draftState_ = state;
    // At the end the door stays open while a seat that was away may still come for its cards.
    const bool returnsOpen = state == DraftPhase::Drafting || (state == DraftPhase::Over && settling_.awayAwaited(state));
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
    departures_.setEngine(engine_.get());
    journal_.setEngine(engine_.get());
}
