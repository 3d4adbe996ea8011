#pragma once

#include "core/cards/DraftPacks.h"
#include "core/cards/PackMaker.h"
#include "core/draft/DraftEngine.h"
#include "core/draft/DraftPhase.h"
#include "core/draft/DraftStart.h"
#include "core/draft/PickChoice.h"
#include "core/draft/Seating.h"
#include "core/protocol/Limits.h"
#include "core/server/Arrivals.h"
#include "core/server/ChatRelay.h"
#include "core/server/Departures.h"
#include "core/server/DraftLogWriter.h"
#include "core/server/HostConsole.h"
#include "core/server/JournalKeeper.h"
#include "core/server/KeepAlive.h"
#include "core/server/PlayerTable.h"
#include "core/server/Rejoin.h"
#include "core/server/SetCheck.h"
#include "core/server/Settling.h"
#include "core/server/SlotTable.h"
#include "core/server/TimerWatch.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class DraftInfo;
class Listener;
class Random;
class Settings;

// The host's lobby: the dispatcher ProcessMessage with the code relay, the one-second
// keep-alive poke, the start of the draft with its seating, and a resumed draft's table. It
// wires the rooms around it: the sockets (SlotTable), the players (PlayerTable), the host's
// controls (HostConsole), the chat (ChatRelay), newcomers' version and name (Arrivals), the pick
// timer's clients (TimerWatch), departures and away seats (Departures), players coming back
// (Rejoin), the end's settling (Settling), the draft logs (DraftLogWriter) and the draft's
// journal with a resumed table's wait (JournalKeeper). Draft commands go to the DraftEngine once
// one is set; what the engine tells becomes wire text here, and a typed signal for whoever shows
// the draft.
//
// Socket numbers follow the server's table: 0 the listener, 1..8 the slots, 9 the overflow.
// Slot indexes (0..7) address the per-player rows.
class DraftServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = Limits::kSlots;
    static constexpr int kOverflow = SlotTable::kOverflow;
    static constexpr int kSilentTicks = KeepAlive::kSilentTicks;
    static constexpr int kNameTicks = KeepAlive::kNameTicks;

    // Packs and seating draw from `random`; packs are made from the set files of the working
    // directory.
    DraftServer(Settings& settings, DraftInfo& draftInfo, std::unique_ptr<Listener> listener, Random& random,
                QObject* parent = nullptr);
    ~DraftServer() override;

    // --- the rooms ---
    SlotTable& slotTable() { return table_; }
    const SlotTable& slotTable() const { return table_; }
    const PlayerTable& players() const { return players_; }
    HostConsole& console() { return console_; }
    DraftLogWriter& logs() { return logs_; }
    // Players coming back: the host's consent, and the refusals it is told of.
    Rejoin& rejoin() { return rejoin_; }

    // To every player; while the draft runs, a connection that is nobody's seat yet is left out.
    void Broadcast(const QString& text, Connection::Pace pace = Connection::Pace::Now);
    void ProcessMessage(int slot, const QString& message);
    // Closes the listener and every socket without a word: the program is ending. Options the
    // running draft kept back are stored.
    void closeAll();

    DraftPhase draftState() const { return draftState_; }
    void setDraftState(DraftPhase state);
    // Seating, filled at draft start: seat 0..7 of a slot index (-1: not seated), slot 1..8
    // of a seat.
    const Seating& seating() const { return seating_; }
    int seatOfSlot(int index) const { return index >= 0 && index < kSlots ? seating_.seatOfSlot[index] : 0; }
    int slotOfSeat(int seat) const { return seat >= 0 && seat < kSlots ? seating_.slotOfSeat[seat] : 0; }
    // The seated players, 0 until StartUp2.
    int playerCount() const { return seating_.playerCount; }

    // --- the start of the draft ---
    enum class StartResult {
        NoPlayers,       // no named row: nothing changed, the host is told "No valid connections"
        UnusableSets,    // a pack in use cannot be made: nothing changed, startRefusal() says why
        AlreadyStarted,  // a draft runs, or is over and newDraft() has not reopened the lobby
        FixingSeats,     // waiting for the host's seating, which StartUp2 then takes
        Started,         // seated at random and under way
    };
    Q_ENUM(StartResult)
    // "Start Draft" with the options the host set: counts the players, stores the options,
    // tells everyone, locks the options (setupLocked), checks for a hole when fixed seats are
    // asked for (connectionHoleFound), then either asks for the host's seating
    // (seatFixingRequested) or seats the players at random and runs StartUp2.
    // Before anything is stored, sent or locked, every pack in use must have a set chosen
    // whose files load and make packs; each such set is read from disk here, once, and its
    // packs are made from memory for the rest of the draft.
    StartResult startDraft(const DraftSetup& setup);
    // Reads and checks the sets of a draft to come before its start, so that the start finds
    // them read (a set whose files change in between is read again then). What is wrong with
    // them is told at the start.
    void readSets(const DraftSetup& setup);
    // Why the last startDraft gave UnusableSets: one line per pack at fault, such as
    // "Pack 2: no set chosen" or "Pack 3: Ice Age — IceAge.nd cannot be read".
    QString startRefusal() const { return startRefusal_; }
    // The second half of the start once the seating is settled (random, or fixed by the host;
    // the name is the old window's): the seating, the announcements, and the engine's first
    // pack or open round. Runs once, after startDraft.
    void StartUp2(const Seating& seating);
    // The options the draft started with (Fix Seats cleared when a hole overruled it).
    const DraftSetup& draftSetup() const { return draftSetup_; }
    // Whether the set's data file is a cube's, whose packs are dealt from the whole cube.
    bool isCube(const QString& set) const { return SetCheck::isCube(set, packMaker_); }
    // The ratings the choices for away seats weigh: read at the start from the sets folder's
    // ratings file, when there is one.
    const PickChoice::Ratings& pickRatings() const { return pickRatings_; }

    // --- a draft interrupted and resumed ---
    // Rebuilds the draft of the journal at `path` exactly: its options, seats, players (every
    // one away), packs and picks; the journal goes on from its last whole line. The seats wait
    // for their players until goOn. Empty when resumed, else why not (nothing changed then).
    QString resumeDraft(const QString& path);
    // The away seats of a resumed draft draft on by themselves from now on.
    void goOn() { journal_.goOn(); }
    // A resumed table waits this many ticks for its players, then goes on; 0 goes on at once.
    // It goes on early once every seat is back.
    void setResumeWait(int ticks) { journal_.setWait(ticks); }
    bool waitingForReturns() const { return journal_.waiting(); }
    // The running draft's journal: its path, empty when none is kept.
    QString journalPath() const { return journal_.path(); }
    // --- after the draft ---
    // Over, and every seated player has sent its code or left: nothing is awaited. A seat
    // away at the end is still awaited: its player may come back for its cards.
    bool draftSettled() const { return settling_.settled(draftState_); }
    // Back to the lobby once a draft is over (whether or not it has settled: the host says
    // so): the seats of players no longer here are freed, the players still connected stay
    // in their rows, the listener opens again and startDraft runs a new draft. False, and
    // nothing changes, unless the draft is over.
    bool newDraft();

    // The draft rules; without one, the draft commands are ignored.
    void setEngine(std::unique_ptr<DraftEngine> engine);
    DraftEngine* engine() const { return engine_.get(); }

    bool silence() const { return chat_.silent(); }
    void setSilence(bool on);       // stored at once as "Server" "Silence"
    bool realPacks() const { return realPacks_; }
    void setRealPacks(bool on);     // stored at once as "Server" "Reality"

    // A failure that ends the program (an unreadable set file); the window shows it and ends.
    void reportFatal(const QString& text);

    QTimer& tmrPoke() { return tmrPoke_; }

    // --- pick deadlines and the pick timer ---
    // The seats the draft waits for now, with how long (empty outside the draft).
    QList<DraftEngine::Wait> waiting() const;
    // The named players whose program did not say it shows the Booster pick timer.
    QStringList olderClients() const { return timers_.olderClients(); }
    // "Bob's program is older and cannot show the pick timer"
    static QString olderClientWarning(const QString& name) { return TimerWatch::olderClientWarning(name); }
    // The waiting seats as one line for the host: "Waiting for Ann (12 s, 50 s left), Bob (12 s)";
    // "Waiting for nobody" when none.
    QString waitingText() const { return timers_.waitingText(waiting()); }

public slots:
    // The one-second tick: the keep-alive poke, then the count of silent connections, then the
    // draft's deadlines. A named player from whom no message has arrived for kSilentTicks is
    // dropped as if it had closed; a connection without an accepted name kNameTicks after its
    // HELO is closed.
    void pokeTick();

signals:
    void draftStateChanged(DraftPhase state);
    void silenceChanged(bool on);
    void realPacksChanged(bool on);
    void fatal(const QString& text);
    // The draft has started: its options can no longer change.
    void setupLocked();
    // Fixed seats were asked for with a free row before a named one: seating will be random.
    void connectionHoleFound();
    // The host arranges the seats of the players on these rows; StartUp2 follows with the result.
    void seatFixingRequested(const QStringList& rows);
    // Every message sent to the whole table, after it went out: what a log of the draft shows.
    // Nothing reads meaning out of it; the signals below say what happened.
    void broadcastSent(const QString& text);

    // What the table has been told, after it went out.
    void playerJoined(int index, const QString& name, const QString& address);
    // A player left before the draft, or while it is over; its row is free.
    void playerLeft(int index);
    void playerSeated(int index, int seat);
    // A Booster pack (openerNumber 0) or a Rochester round began.
    void roundStarted(int packNumber, int openerNumber);
    void snowOffered();
    void draftEnded();
    // After the end, the last awaited code arrived or its player left: see draftSettled().
    void draftSettledChanged();
    // newDraft() reopened the lobby: the options may change and a new draft may start.
    void lobbyReopened();
    // A player's code, as it came, relayed to the table.
    void codeRelayed(int index, const QString& code);
    // A seated player left during the draft (away) or came back.
    void awayChanged(int index, bool away);
    // A journal was read back: the draft stands at pack packNumber, pick pickNumber;
    // cutShort: its last line was incomplete and was left out.
    void draftResumed(int packNumber, int pickNumber, bool cutShort);
    // The resumed table's away seats draft on by themselves.
    void wentOn();
    // The journal could not be written ("<path>: <reason>"); the draft goes on without it.
    void journalFailed(const QString& why);
    // Once a second while the draft runs: waiting() may read differently.
    void waitingChanged();

private:
    class EngineEvents;

    void slotFreed(int slot);
    // After OVER went out: the end is told and the logs are written.
    void draftOver();

    void onCode(int slot, const QString& code);

    void startEngine();
    // The seats and players of a resumed draft, every one away.
    void restoreSeats(const DraftJournal::Contents& journal);
    // The ratings file of the sets folder, read afresh.
    void loadPickRatings();
    void checkSettled();
    void seatReturned(int index);
    // After the end: the listener and the returns close, as nobody is awaited any more.
    void closeReturns();

    Settings& settings_;
    DraftInfo& draftInfo_;
    Random& random_;
    PackMaker packMaker_;
    DraftPacks packs_;
    PickChoice::Ratings pickRatings_;
    SlotTable table_;
    PlayerTable players_;
    HostConsole console_;
    DraftLogWriter logs_;
    ChatRelay chat_;
    TimerWatch timers_;
    KeepAlive keepAlive_;
    // The last code of each slot index, as relayed; empty before any.
    std::array<std::optional<QString>, kSlots> lastCodes_{};
    Seating seating_;
    DraftSetup draftSetup_;
    Rejoin rejoin_;
    Departures departures_;
    Arrivals arrivals_;
    Settling settling_;
    std::unique_ptr<EngineEvents> events_;
    JournalKeeper journal_{packs_, seating_};
    std::unique_ptr<DraftEngine> engine_;

    DraftPhase draftState_ = DraftPhase::NotStarted;
    QString startRefusal_;
    bool awaitingSeating_ = false;
    quint16 lastPort_ = 0;  // listened on until the end closed the listener
    bool realPacks_ = false;

    QTimer tmrPoke_;
};
