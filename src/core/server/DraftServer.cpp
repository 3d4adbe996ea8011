#include "core/server/DraftServer.h"

#include "core/draft/DraftEngines.h"
#include "core/cards/SetData.h"
#include "core/protocol/Message.h"
#include "core/protocol/Wire.h"
#include "core/draft/DraftEngine.h"
#include "core/table/DraftInfo.h"
#include "core/server/DraftLog.h"
#include "core/server/HostRequest.h"
#include "core/server/Listener.h"
#include "core/shell/Clock.h"
#include "core/shell/Random.h"
#include "core/shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <memory>
#include <QHash>

namespace {

// What the server tells its players, in one place.
const QString kYouAreUsingVersion = QStringLiteral("You are using version ");
const QString kServerVersion = QStringLiteral("This server is version ") + Wire::kVersion;
const QString kOldClientVersion = QStringLiteral("You are using version 1.3");
const QString kOldVersion = QStringLiteral(" is using an old version.");
const QString kJoined = QStringLiteral(" has joined");
const QString kKickingDuplicate = QStringLiteral("Kicking duplicate ");
const QString kIntentionallyDropped = QStringLiteral(" intentionally dropped.");
const QString kDisconnected = QStringLiteral(" disconnected");
const QString kKicked = QStringLiteral("Kicked ");
const QString kSilentDraft = QStringLiteral("-silent draft-");
const QString kPoorConnection = QStringLiteral("Detected poor connection");
const QString kDraftsOnItsOwn = QStringLiteral("'s seat drafts on its own until they return.");
const QString kIsBack = QStringLiteral(" is back.");
const QString kDraftInProgress = QStringLiteral("Draft in progress");

constexpr int kTickMs = 1000;

} // namespace

const QString DraftServer::kBlankRow = QStringLiteral(" ");

DraftServer::DraftServer(Settings& settings, DraftInfo& draftInfo, std::unique_ptr<Listener> listener,
                         Random& random, QObject* parent)
    : QObject(parent), settings_(settings), draftInfo_(draftInfo), random_(random), packMaker_(random_),
      table_(std::move(listener))
{
    shownNames_.fill(kBlankRow);
    silence_ = settings_.readFlag(Keys::kSilence);
    realPacks_ = settings_.readFlag(Keys::kReality);

    connect(&table_, &SlotTable::listeningChanged, this, &DraftServer::listeningChanged);
    connect(&table_, &SlotTable::messageReceived, this, &DraftServer::ProcessMessage);
    connect(&table_, &SlotTable::slotFreed, this, &DraftServer::slotFreed);

    tmrPing_.setInterval(kTickMs);
    connect(&tmrPing_, &QTimer::timeout, this, &DraftServer::pingTick);
    // The poke runs from the start; before Listen it simply finds no connected slot.
    tmrPoke_.setInterval(kTickMs);
    connect(&tmrPoke_, &QTimer::timeout, this, &DraftServer::pokeTick);
    tmrPoke_.start();
}

DraftServer::~DraftServer()
{
    table_.disconnect(this);
    // Logs on their way to the disk are finished first; nobody is told any more.
    if (logWriter_) {
        logWriter_->disconnect(this);
        logWriter_->wait();
        delete logWriter_;
    }
}

// --- the connection table ----------------------------------------------------------------

bool DraftServer::listen(quint16 port) { return table_.listen(port); }
bool DraftServer::isListening() const { return table_.isListening(); }
void DraftServer::closeListener() { table_.closeListener(); }
quint16 DraftServer::port() const { return table_.port(); }

Connection::State DraftServer::slotState(int slot) const { return table_.slotState(slot); }
bool DraftServer::anyConnectionOpen() const { return table_.anyConnectionOpen(); }
void DraftServer::Send(int slot, const QString& text) { table_.Send(slot, text); }
void DraftServer::Broadcast(const QString& text)
{
    if (draftState_ != DraftPhase::Drafting) {
        table_.Broadcast(text);
    } else {
        // While the draft runs, a connection that is nobody's seat yet hears only its own answers.
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (admitted_[slot - 1])
                Send(slot, text);
        }
    }
    emit broadcastSent(text);
}
void DraftServer::DropPlayer(int slot) { table_.DropPlayer(slot); }

void DraftServer::slotFreed(int slot)
{
    const int index = slot - 1;
    if (draftState_ == DraftPhase::Drafting) {
        // A seated player's seat drafts on; a connection that never was a player's leaves
        // without a word.
        if (admitted_[index])
            seatGoesAway(index);
        return;
    }
    Broadcast(Wire::mesg(playerNames_[index] + kDisconnected));
    if (draftState_ == DraftPhase::NotStarted) {
        Broadcast(Wire::drop(index));
        draftInfo_.setName(index, kBlankRow);
        draftInfo_.setAddress(index, kBlankRow);
    }
    setShownName(index, kBlankRow);
    playerNames_[index].clear();
    admitted_[index] = false;
    setLight(index, false);
}

void DraftServer::seatGoesAway(int index)
{
    if (away_[index])
        return;
    away_[index] = true;
    table_.setReserved(index + 1, true);
    setLight(index, false);
    emit awayChanged(index, true);
    const QString name = playerNames_[index];
    Broadcast(Wire::mesg(name + kDisconnected));
    Broadcast(Wire::mesg(name + kDraftsOnItsOwn));
    // Before the seating is settled there is no engine yet: it learns of the seat at its start.
    if (engine_ && seating_.isSeated(index))
        engine_->setAway(seatOfSlot_[index], true);
}

// --- players coming back -------------------------------------------------------------------

void DraftServer::onNewcomer(int slot, const Message& m)
{
    switch (m.command) {
    case Command::Back:
        onBack(slot, m.payload);
        break;
    case Command::Ping:
        Send(slot, Wire::pong());
        break;
    case Command::Name:
        refuseNewcomer(slot);
        break;
    default:
        // Nobody's yet: no chat, no code, no pick, no version notice to the table.
        break;
    }
}

void DraftServer::refuseNewcomer(int slot)
{
    Send(slot, Wire::stat(kDraftInProgress));
    Send(slot, Wire::clos());
    table_.closeQuietly(slot);
}

void DraftServer::onBack(int slot, const QString& name)
{
    int index = -1;
    for (int i = 0; i < kSlots && index < 0; ++i) {
        if (away_[i] && playerNames_[i] == name)
            index = i;
    }
    // A connection of that player that nobody has noticed is dead yet: same name, same address.
    bool takeOver = false;
    const QString address = table_.peerAddress(slot);
    for (int i = 0; i < kSlots && index < 0; ++i) {
        if (admitted_[i] && !away_[i] && i + 1 != slot && playerNames_[i] == name && !address.isEmpty()
            && table_.peerAddress(i + 1) == address) {
            index = i;
            takeOver = true;
        }
    }
    if (index < 0 || !seating_.isSeated(index)) {
        refuseNewcomer(slot);
        return;
    }

    const int seatSlot = index + 1;
    if (takeOver)
        table_.closeQuietly(seatSlot);
    if (!table_.moveConnection(slot, seatSlot)) {
        refuseNewcomer(slot);
        return;
    }
    table_.setReserved(seatSlot, false);
    away_[index] = false;
    setLight(index, true);
    emit awayChanged(index, false);
    if (engine_)
        engine_->setAway(seatOfSlot_[index], false);

    const unsigned generation = table_.generation(seatSlot);
    resume(seatSlot);
    if (!still(seatSlot, generation))
        return;  // lost again while hearing the table: it is away once more
    for (int k = 1; k <= kSlots; ++k) {
        if (k != seatSlot && admitted_[k - 1])
            Send(k, Wire::mesg(name + kIsBack));
    }
}

void DraftServer::resume(int slot)
{
    const int index = slot - 1;
    QStringList messages{Wire::helo(slot)};
    for (int i = 0; i < kSlots; ++i)
        messages.append(Wire::nameOf(i, playerNames_[i]));
    for (const QString& announcement : DraftStart::announcements(seating_, draftSetup_)) {
        // The notice of the sets was chat; the rest sets the table up.
        if (!announcement.startsWith(lettersOf(Command::Mesg)))
            messages.append(announcement);
    }
    if (!lastRound_.isEmpty())
        messages.append(lastRound_);
    if (snowAnnounced_)
        messages.append(Wire::snow());
    if (engine_) {
        for (const QString& entry : engine_->record().taken(seatOfSlot_[index]))
            messages.append(Wire::pick(entry));
    }
    for (const auto& [codeIndex, code] : codes_)
        messages.append(Wire::codeRelay(codeIndex, code));
    if (engine_)
        messages.append(engine_->resumeMessages(seatOfSlot_[index]));

    const unsigned generation = table_.generation(slot);
    for (const QString& message : messages) {
        if (!still(slot, generation))
            return;
        Send(slot, message);
    }
}

// --- the draft logs ------------------------------------------------------------------------

QString DraftServer::logFolder() const
{
    if (!logFolder_.isEmpty())
        return logFolder_;
    QString decks = settings_.read(Keys::kSavePath);
    if (decks.isEmpty() || !QFileInfo(decks).isDir())
        decks = QDir::currentPath();
    return QDir(decks).filePath(DraftLog::kFolder);
}

void DraftServer::writeDraftLogs()
{
    if (!engine_)
        return;
    QStringList namesBySeat;
    for (int seat = 0; seat < seating_.playerCount; ++seat)
        namesBySeat.append(playerNames_[seating_.slotOfSeat[seat] - 1]);
    const QDateTime when = clock_ ? clock_->now() : QDateTime::currentDateTime();
    const QString folder = logFolder();
    const DraftRecord record = engine_->record();
    const QStringList sets = DraftStart::draftPackSets(draftSetup_);

    // Written on a thread of their own: the last pick's messages must not wait on the disk.
    auto written = std::make_shared<DraftLog::Written>();
    QThread* writer = QThread::create(
        [=] { *written = DraftLog::write(folder, record, namesBySeat, sets, when); });
    logWriter_ = writer;
    connect(writer, &QThread::finished, this, [this, writer, written] {
        if (logWriter_ == writer)
            logWriter_ = nullptr;
        writer->deleteLater();
        if (written->error.isEmpty())
            emit draftLogsWritten(written->folder);
        else
            emit draftLogsFailed(written->error);
    });
    writer->start();
}

void DraftServer::noteBroadcast(const QString& text)
{
    const Message m = Message::split(text.endsWith(Wire::kTerminator) ? text.chopped(1) : text);
    if (m.command == Command::Roun)
        lastRound_ = text;
    else if (m.command == Command::Snow)
        snowAnnounced_ = true;
    else if (m.command == Command::Over)
        writeDraftLogs();
}

void DraftServer::sendClosToConnected() { table_.sendClosToConnected(); }

void DraftServer::closeAll()
{
    tmrPoke_.stop();
    tmrPing_.stop();
    table_.closeAll();
}

// --- the start of the draft --------------------------------------------------------------

DraftServer::StartResult DraftServer::startDraft(const DraftSetup& setup)
{
    if (draftState_ != DraftPhase::NotStarted)
        return StartResult::AlreadyStarted;
    if (DraftStart::countPlayers(shownNames()) == 0)
        return StartResult::NoPlayers;
    const QStringList problems = checkSets(setup);
    if (!problems.isEmpty()) {
        startRefusal_ = problems.join(QLatin1Char('\n'));
        return StartResult::UnusableSets;
    }
    startRefusal_.clear();

    setDraftState(DraftPhase::Drafting);
    draftSetup_ = setup;
    settings_.write(Sections::kServer, DraftStart::settingsToStore(setup));
    Broadcast(DraftStart::draftInProgress());
    emit setupLocked();
    // The listener stays open: a player who loses the connection can come back.

    // The rows are read afresh at each step: any broadcast may have dropped a player.
    if (draftSetup_.fixSeats && SeatingRules::hasConnectionHole(shownNames())) {
        draftSetup_.fixSeats = false;
        emit connectionHoleFound();
    }
    if (draftSetup_.fixSeats) {
        Broadcast(DraftStart::fixingSeatsNotice());
        awaitingSeating_ = true;
        emit seatFixingRequested(shownNames());
        return StartResult::FixingSeats;
    }
    awaitingSeating_ = true;
    StartUp2(SeatingRules::randomSeating(shownNames(), random_));
    return StartResult::Started;
}

QStringList DraftServer::checkSets(const DraftSetup& setup)
{
    QStringList problems;
    QHash<QString, std::optional<QString>> checked;  // each set is read once, however many packs use it
    for (int pack = 1; pack <= setup.packCount; ++pack) {
        const QString set = setup.packSet(pack);
        if (set.trimmed().isEmpty()) {
            problems.append(kNoSetChosen.arg(pack));
            continue;
        }
        if (!checked.contains(set)) {
            // The name travels in PAKS, where "|" parts the fields and "~" ends the message.
            checked.insert(set, SetData::isWireSafe(set) ? packMaker_.load(set) : std::optional<QString>(kSetNameUnusable));
        }
        if (const std::optional<QString>& problem = checked.value(set))
            problems.append(kSetAtFault.arg(pack).arg(set, *problem));
    }
    return problems;
}

void DraftServer::StartUp2(const Seating& seating)
{
    if (!awaitingSeating_)
        return;
    awaitingSeating_ = false;

    seating_ = seating;
    seatOfSlot_ = seating.seatOfSlot;
    slotOfSeat_ = seating.slotOfSeat;
    playerCount_ = seating.playerCount;
    for (const QString& message : DraftStart::announcements(seating, draftSetup_))
        Broadcast(message);

    startEngine(seating);
}

void DraftServer::startEngine(const Seating& seating)
{
    // The hooks run inside the engine: none of them may replace or destroy it.
    DraftHooks hooks;
    hooks.send = [this](int slot, const QString& text) { Send(slot, text); };
    hooks.broadcast = [this](const QString& text) {
        Broadcast(text);
        noteBroadcast(text);
    };
    hooks.realPacks = [this] { return realPacks_; };
    hooks.realPacksFellBack = [this] { setRealPacks(false); };
    hooks.makePack = [this](const QString& set) { return packMaker_.MakePack(set); };
    hooks.makeRealPack = [this](const QString& set, bool& fellBack) { return packMaker_.MakeRealPack(set, fellBack); };
    hooks.packFailed = [this] { reportFatal(SetData::kErrorReadingFile); };
    hooks.setDraftState = [this](DraftPhase phase) { setDraftState(phase); };
    hooks.bringsSnow = &SetData::bringsSnow;

    setEngine(makeDraftEngine(draftSetup_, seating, std::move(hooks)));
    if (!engine_)
        return;
    // Players lost while the host fixed the seats start away.
    for (int index = 0; index < kSlots; ++index) {
        if (away_[index] && seating.isSeated(index))
            engine_->setAway(seating.seatOfSlot[index], true);
    }
    engine_->start();
}

// --- the dispatcher ----------------------------------------------------------------------

void DraftServer::ProcessMessage(int slot, const QString& message)
{
    if (slot < 1 || slot > kOverflow || message.size() < 4)
        return;
    const Message m = Message::split(message);
    // While the draft runs, a connection that is nobody's seat yet only says who it is.
    if (slot == kOverflow || (draftState_ == DraftPhase::Drafting && !admitted_[slot - 1])) {
        if (draftState_ == DraftPhase::Drafting)
            onNewcomer(slot, m);
        return;
    }
    toggleLight(slot - 1);

    switch (m.command) {
    case Command::Vers:
        onVers(slot, m.payload);
        break;
    case Command::Name:
        onName(slot, m.payload);
        break;
    case Command::Drop:
        Broadcast(Wire::mesg(playerNames_[slot - 1] + kIntentionallyDropped));
        break;
    case Command::Ping:
        Send(slot, Wire::pong());
        break;
    case Command::Pong:
        onPong(slot);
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
    case Command::Card:
        // Accepted: the pick itself arrives with the BPCK or RPCK that follows.
        break;
    case Command::Code:
        codes_.append({slot - 1, m.payload});
        Broadcast(Wire::codeRelay(slot - 1, m.payload));
        break;
    // What only a server sends, or no peer of ours: ignored.
    case Command::Unknown:
    case Command::Back:  // only a newcomer's answer, while the draft runs
    case Command::Pick:
    case Command::Addr:
    case Command::Boos:
    case Command::Bsta:
    case Command::Clos:
    case Command::Helo:
    case Command::Info:
    case Command::Over:
    case Command::Paks:
    case Command::Revw:
    case Command::Roun:
    case Command::Rpau:
    case Command::Rsta:
    case Command::Seat:
    case Command::Snow:
    case Command::Stat:
    case Command::Test:
    case Command::Turn:
        break;
    }
}

void DraftServer::onVers(int slot, const QString& payload)
{
    if (payload != Wire::kVersion) {
        Send(slot, Wire::mesg(kYouAreUsingVersion + payload));
        Send(slot, Wire::mesg(kServerVersion));
        // No name has been given yet, so the slot number stands for the player.
        Broadcast(Wire::mesg(QString::number(slot) + kOldVersion));
    }
    versionSeen_[slot - 1] = true;
}

void DraftServer::onName(int slot, const QString& name)
{
    const int index = slot - 1;
    const unsigned generation = table_.generation(slot);
    if (!still(slot, generation))
        return;
    // No client of ours sends a blank name; one that does stays unnamed, as if it had sent none.
    if (HostRequest::isBlankName(name))
        return;

    // Clients of the older version send no VERS.
    if (!versionSeen_[index]) {
        Send(slot, Wire::mesg(kOldClientVersion));
        Send(slot, Wire::mesg(kServerVersion));
    }
    if (!still(slot, generation))
        return;

    // Free rows hold a single space, so that name counts as taken too.
    for (const QString& shown : shownNames_) {
        if (shown == name) {
            DropPlayer(slot);
            Broadcast(Wire::mesg(kKickingDuplicate + name));
            return;
        }
    }

    playerNames_[index] = name;
    admitted_[index] = true;
    setShownName(index, name);
    setLight(index, true);

    // Any of these broadcasts may find this very slot broken and drop it; a dropped player
    // must not be announced after its departure.
    Broadcast(Wire::mesg(name + kJoined));
    if (!still(slot, generation))
        return;
    Broadcast(Wire::nameOf(index, name));
    if (!still(slot, generation))
        return;
    const QString address = table_.peerAddress(slot);
    Broadcast(Wire::addr(index, address));
    if (!still(slot, generation))
        return;
    draftInfo_.setName(index, name);
    draftInfo_.setAddress(index, address);
    for (int i = 0; i < kSlots; ++i)
        Send(slot, Wire::nameOf(i, playerNames_[i]));
}

void DraftServer::onPong(int slot)
{
    setPingText(QString::number(pingTicks_));
    if (pingTicks_ > kPoorPingTicks)
        Send(slot, Wire::stat(kPoorConnection));
    tmrPing_.stop();
    if (selectedRow_ >= 0)
        setPingEnabled(true);
}

void DraftServer::onMesg(int slot, const QString& line)
{
    if (silence_) {
        Send(slot, Wire::mesg(kSilentDraft));
        return;
    }
    const int index = slot - 1;
    if (!admitted_[index])
        return;
    // A chat line carries its sender's name as text; it must be the sender's own.
    const QString& name = playerNames_[index];
    const QString said = QLatin1Char('<') + name + QStringLiteral("> ");
    const QString acted = QLatin1Char('*') + name + QLatin1Char(' ');
    if (line.startsWith(said) || line.startsWith(acted))
        Broadcast(Wire::mesg(line));
    else
        Broadcast(Wire::mesg(said + line));
}

// --- the host's controls -----------------------------------------------------------------

void DraftServer::selectRow(int row)
{
    selectedRow_ = validIndex(row) ? row : -1;
    setPingEnabled(selectedRow_ >= 0 && shownNames_[selectedRow_] != kBlankRow);
}

void DraftServer::ping()
{
    if (!validIndex(selectedRow_))
        return;
    const int slot = selectedRow_ + 1;
    if (slotState(slot) != Connection::State::Connected)
        return;
    Send(slot, Wire::ping());
    pingTicks_ = 0;
    setPingEnabled(false);
    tmrPing_.start();
    setPingText(QString());
}

void DraftServer::pingTick()
{
    if (!tmrPing_.isActive())
        return;
    if (pingTicks_ < kMaxPingTicks)
        ++pingTicks_;
    if (pingTicks_ >= kMaxPingTicks)
        tmrPing_.stop();
}

void DraftServer::kick()
{
    if (!validIndex(selectedRow_) || shownNames_[selectedRow_] == kBlankRow)
        return;
    const QString name = shownNames_[selectedRow_];
    DropPlayer(selectedRow_ + 1);
    Broadcast(Wire::mesg(kKicked + name));
}

// Every connection is poked, a newcomer's too, so a dead one is noticed.
void DraftServer::pokeTick()
{
    table_.Broadcast(Wire::poke());
    table_.tick();
    dropSilent();
}

void DraftServer::dropSilent()
{
    for (int slot = 1; slot <= kSlots; ++slot) {
        const int index = slot - 1;
        // A drop broadcasts and may drop others in turn: each slot is read afresh.
        if (table_.slotState(slot) == Connection::State::Closed)
            continue;
        if (admitted_[index] ? table_.silentTicks(slot) >= kSilentTicks : table_.occupiedTicks(slot) >= kNameTicks)
            DropPlayer(slot);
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

void DraftServer::reportFatal(const QString& text) { emit fatal(text); }

// --- tables ------------------------------------------------------------------------------

QString DraftServer::playerName(int index) const { return validIndex(index) ? playerNames_[index] : QString(); }

QString DraftServer::shownName(int index) const { return validIndex(index) ? shownNames_[index] : kBlankRow; }

QStringList DraftServer::shownNames() const { return QStringList(shownNames_.begin(), shownNames_.end()); }

bool DraftServer::lightVisible(int index) const { return validIndex(index) && lightShown_[index]; }

bool DraftServer::lightBright(int index) const { return validIndex(index) && lightBright_[index]; }

bool DraftServer::versionSeen(int index) const { return validIndex(index) && versionSeen_[index]; }

bool DraftServer::isAway(int index) const { return validIndex(index) && away_[index]; }

QString DraftServer::pendingMessage(int index) const { return table_.pendingMessage(index); }

void DraftServer::setDraftState(DraftPhase state)
{
    if (state == draftState_)
        return;
    draftState_ = state;
    table_.setDraftRunning(state == DraftPhase::Drafting);
    if (state == DraftPhase::Over) {
        // Coming back ends with the draft: the listener closes, as it always did at the start.
        closeListener();
        table_.closeQuietly(kOverflow);
        // A newcomer that has not said who it is yet has no seat to come back to any more.
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (!admitted_[slot - 1])
                table_.closeQuietly(slot);
        }
    }
    emit draftStateChanged(state);
}

int DraftServer::seatOfSlot(int index) const { return validIndex(index) ? seatOfSlot_[index] : 0; }

int DraftServer::slotOfSeat(int seat) const { return validIndex(seat) ? slotOfSeat_[seat] : 0; }

void DraftServer::setEngine(std::unique_ptr<DraftEngine> engine) { engine_ = std::move(engine); }

void DraftServer::toggleLight(int index)
{
    lightBright_[index] = !lightBright_[index];
    emit lightChanged(index, lightShown_[index], lightBright_[index]);
}

void DraftServer::setShownName(int index, const QString& text)
{
    shownNames_[index] = text;
    emit nameRowChanged(index, text);
}

void DraftServer::setLight(int index, bool visible)
{
    lightShown_[index] = visible;
    emit lightChanged(index, visible, lightBright_[index]);
}

void DraftServer::setPingEnabled(bool enabled)
{
    if (enabled == pingEnabled_)
        return;
    pingEnabled_ = enabled;
    emit pingEnabledChanged(enabled);
}

void DraftServer::setPingText(const QString& text)
{
    pingText_ = text;
    emit pingTextChanged(text);
}
