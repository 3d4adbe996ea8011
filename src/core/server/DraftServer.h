#pragma once

#include "core/draft/DraftPhase.h"
#include "core/draft/DraftStart.h"
#include "core/cards/PackMaker.h"
#include "core/protocol/Connection.h"
#include "core/protocol/Message.h"
#include "core/protocol/Limits.h"
#include "core/server/SlotTable.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

class Clock;
class QThread;
class DraftEngine;
class DraftInfo;
class Listener;
class Random;
class Settings;

// The host's lobby: the dispatcher ProcessMessage with the handshake, chat relay, ping, kick
// and code relay, the per-slot names and lights, the notices of a departure, the one-second
// keep-alive poke, and the start of the draft with its seating. The sockets themselves are
// the SlotTable's; Send / Broadcast / DropPlayer pass through to it. Draft commands go to the
// DraftEngine once one is set.
//
// Socket numbers follow the server's table: 0 the listener, 1..8 the slots, 9 the overflow.
// Slot indexes (0..7) address the per-player rows.
class DraftServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = Limits::kSlots;
    static constexpr int kOverflow = SlotTable::kOverflow;
    static constexpr int kMaxPingTicks = 99;
    static constexpr int kPoorPingTicks = 10;
    // Every client pings each second: this long without a byte is a machine asleep or gone.
    static constexpr int kSilentTicks = 10;
    static constexpr int kNameTicks = 30;
    static inline const QString kNoSetChosen = QStringLiteral("Pack %1: no set chosen");
    static inline const QString kSetAtFault = QStringLiteral("Pack %1: %2 — %3");
    static inline const QString kSetNameUnusable =
        QStringLiteral("its name holds \"|\", \"~\" or a control character, which the players cannot receive");
    // The text of a free row of the player list.
    static const QString kBlankRow;

    // Packs and seating draw from `random`; packs are made from the set files of the working
    // directory.
    DraftServer(Settings& settings, DraftInfo& draftInfo, std::unique_ptr<Listener> listener, Random& random,
                QObject* parent = nullptr);
    ~DraftServer() override;

    // --- listener ---
    bool listen(quint16 port);  // false when the port cannot be taken
    bool isListening() const;
    void closeListener();
    // The port listened on (the one picked after listen(0)); 0 when not listening.
    quint16 port() const;

    // --- the connection table ---
    // slot 0..9; anything else reads as closed and is ignored.
    void Send(int slot, const QString& text);
    void Broadcast(const QString& text);
    void DropPlayer(int slot);
    void ProcessMessage(int slot, const QString& message);

    Connection::State slotState(int slot) const;
    // Any of the sockets 1..9 not closed.
    bool anyConnectionOpen() const;
    // "CLOS~" on every connected socket, as the host quits with players still on.
    void sendClosToConnected();
    // Closes the listener and every socket without a word: the program is ending.
    void closeAll();

    // --- per-slot tables, by slot index 0..7 ---
    QString playerName(int index) const;
    // The rows of the server's player list: a name, or a single space for a free slot.
    QString shownName(int index) const;
    QStringList shownNames() const;
    bool lightVisible(int index) const;
    bool lightBright(int index) const;
    bool versionSeen(int index) const;
    QString pendingMessage(int index) const;
    // The slot's player left while the draft runs: its seat drafts on its own, its slot is
    // kept for it, and a connection that answers "BACK" with its name takes the seat again.
    bool isAway(int index) const;

    DraftPhase draftState() const { return draftState_; }
    void setDraftState(DraftPhase state);
    // Seating, filled at draft start: seat 0..7 of a slot index, slot 1..8 of a seat.
    int seatOfSlot(int index) const;
    int slotOfSeat(int seat) const;

    // --- the start of the draft ---
    enum class StartResult {
        NoPlayers,       // no named row: nothing changed, the host is told "No valid connections"
        UnusableSets,    // a pack in use cannot be made: nothing changed, startRefusal() says why
        AlreadyStarted,  // the draft starts once per run
        FixingSeats,     // waiting for the host's seating, which StartUp2 then takes
        Started,         // seated at random and under way
    };
    Q_ENUM(StartResult)
    // "Start Draft" with the options the host set: counts the players, stores the options,
    // tells everyone, locks the options (setupLocked), closes the listener, checks for a hole
    // when fixed seats are asked for (connectionHoleFound), then either asks for the host's
    // seating (seatFixingRequested) or seats the players at random and runs StartUp2.
    // Before anything is stored, sent or locked, every pack in use must have a set chosen
    // whose files load and make packs; each such set is read from disk here, once, and its
    // packs are made from memory for the rest of the draft.
    StartResult startDraft(const DraftSetup& setup);
    // Why the last startDraft gave UnusableSets: one line per pack at fault, such as
    // "Pack 2: no set chosen" or "Pack 3: Ice Age — IceAge.nd cannot be read".
    QString startRefusal() const { return startRefusal_; }
    // The second half of the start once the seating is settled (random, or fixed by the host;
    // the name is the old window's): the seating tables, the announcements, and the engine's
    // first pack or open round. Runs once, after startDraft.
    void StartUp2(const Seating& seating);
    // The options the draft started with (Fix Seats cleared when a hole overruled it).
    const DraftSetup& draftSetup() const { return draftSetup_; }
    // The seated players, 0 until StartUp2.
    int playerCount() const { return playerCount_; }

    // The draft rules; without one, the draft commands are ignored.
    void setEngine(std::unique_ptr<DraftEngine> engine);
    DraftEngine* engine() const { return engine_.get(); }

    // --- the draft logs, written when the draft ends ---
    // The moment in the logs' header and names; without a clock, the local time.
    void setClock(const Clock* clock) { clock_ = clock; }
    // Where the logs go; empty (the default): "draftlogs" beside the deck files, in the folder
    // the save dialog opens in.
    void setLogFolder(const QString& folder) { logFolder_ = folder; }
    QString logFolder() const;

    // --- the host's controls ---
    // The row selected in the player list (-1: none); a named row enables Ping.
    void selectRow(int row);
    int selectedRow() const { return selectedRow_; }
    void ping();
    void kick();
    int pingTicks() const { return pingTicks_; }
    QString pingText() const { return pingText_; }
    bool pingEnabled() const { return pingEnabled_; }

    bool silence() const { return silence_; }
    void setSilence(bool on);       // stored at once as "Server" "Silence"
    bool realPacks() const { return realPacks_; }
    void setRealPacks(bool on);     // stored at once as "Server" "Reality"

    // A failure that ends the program (an unreadable set file); the window shows it and ends.
    void reportFatal(const QString& text);

    QTimer& tmrPoke() { return tmrPoke_; }
    QTimer& tmrPing() { return tmrPing_; }

public slots:
    // The one-second tick: the keep-alive poke, then the count of silent connections. A named
    // player from whom nothing has arrived for kSilentTicks is dropped as if it had closed;
    // a connection without an accepted name kNameTicks after its HELO is closed.
    void pokeTick();
    void pingTick();

signals:
    void nameRowChanged(int index, const QString& text);
    void lightChanged(int index, bool visible, bool bright);
    void pingTextChanged(const QString& text);
    void pingEnabledChanged(bool enabled);
    void listeningChanged(bool listening);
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
    void broadcastSent(const QString& text);
    // A seated player left during the draft (away) or came back.
    void awayChanged(int index, bool away);
    // The draft ended and its logs went into `folder` (written off the event thread, so this
    // comes a little after OVER); failed: the file or folder not written.
    void draftLogsWritten(const QString& folder);
    void draftLogsFailed(const QString& where);

private:
    void slotFreed(int slot);
    void seatGoesAway(int index);
    // A connection that is no player's yet while the draft runs: a player coming back, or not.
    void onNewcomer(int slot, const Message& m);
    void onBack(int slot, const QString& name);
    void refuseNewcomer(int slot);
    void resume(int slot);
    // What the engine broadcasts that a returning player must hear again, and the end.
    void noteBroadcast(const QString& text);
    void writeDraftLogs();
    bool still(int slot, unsigned generation) const { return table_.still(slot, generation); }
    bool validIndex(int index) const { return index >= 0 && index < kSlots; }

    void onVers(int slot, const QString& payload);
    void onName(int slot, const QString& name);
    void onPong(int slot);
    void onMesg(int slot, const QString& line);

    // The lines of a refusal for the given options, loading each set in use; empty when the
    // draft can start.
    QStringList checkSets(const DraftSetup& setup);
    void startEngine(const Seating& seating);
    void dropSilent();

    void toggleLight(int index);
    void setShownName(int index, const QString& text);
    void setLight(int index, bool visible);
    void setPingEnabled(bool enabled);
    void setPingText(const QString& text);

    Settings& settings_;
    DraftInfo& draftInfo_;
    Random& random_;
    PackMaker packMaker_;
    SlotTable table_;
    std::unique_ptr<DraftEngine> engine_;

    std::array<QString, kSlots> playerNames_;
    std::array<bool, kSlots> admitted_{};
    std::array<QString, kSlots> shownNames_;
    std::array<bool, kSlots> lightShown_{};
    std::array<bool, kSlots> lightBright_{};
    std::array<bool, kSlots> versionSeen_{};
    std::array<int, kSlots> seatOfSlot_{};
    std::array<int, kSlots> slotOfSeat_{};
    std::array<bool, kSlots> away_{};
    Seating seating_;
    // The codes relayed so far, in order, by slot index: a returning player hears them again.
    QList<QPair<int, QString>> codes_;
    QString lastRound_;
    bool snowAnnounced_ = false;
    const Clock* clock_ = nullptr;
    QThread* logWriter_ = nullptr;  // the logs being written, if any
    QString logFolder_;

    DraftPhase draftState_ = DraftPhase::NotStarted;
    DraftSetup draftSetup_;
    QString startRefusal_;
    bool awaitingSeating_ = false;
    int playerCount_ = 0;
    int selectedRow_ = -1;
    int pingTicks_ = 0;
    QString pingText_;
    bool pingEnabled_ = false;
    bool silence_ = false;
    bool realPacks_ = false;

    QTimer tmrPoke_;
    QTimer tmrPing_;
};
