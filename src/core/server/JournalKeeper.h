#pragma once

#include "core/server/DraftJournal.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DraftEngine;
class PackMaker;
class PlayerTable;
class Rejoin;

// The running draft's journal: made at the start or reopened by a resume, written as the draft
// goes, and kept past the end until the draft's logs are on disk. A resumed table's seats wait
// here, held, until the host lets them go on or every player is back. A draft that cannot keep
// a journal still runs: its first failure is told once, and nothing more is written.
class JournalKeeper : public QObject {
    Q_OBJECT
public:
    JournalKeeper(DraftPacks& packs, const Seating& seating, QObject* parent = nullptr);

    // Where the engine draws its packs: each one drawn is written down, and a resumed draft is
    // served the journal's own packs first.
    PackSource& packs() { return packs_; }
    // The engine held while a resumed table waits; none between drafts.
    void setEngine(DraftEngine* engine) { engine_ = engine; }

    // A new journal in `folder`, starting with the draft's options, seats, names and keys.
    void begin(const QString& folder, const DraftSetup& setup, bool realPacks, const PlayerTable& players,
               const Rejoin& rejoin);
    // The journal at `path`, when a draft can go on from it: not over, its sets load (into the
    // packs, as at a start) and its picks fit them; else nothing, with the reason in `error`.
    std::optional<DraftJournal::Contents> readForResume(const QString& path, PackMaker& maker, QString* error);
    // Goes on with the journal at `path`, read as `contents`: its packs are served first.
    void reopen(const QString& path, const DraftJournal::Contents& contents);
    // Starts the engine held, every seat away, and makes the journal's picks again; none is
    // written down twice. The seats wait for their players until goOn.
    void replay(DraftEngine& engine, const QList<DraftJournal::Pick>& picks);
    // The draft is over: its journal stays until logsWritten, a next draft keeping its own.
    void finish();
    void logsWritten();
    // The running draft's journal, empty when none is kept.
    QString path() const { return journal_ ? journal_->path() : QString(); }

    // --- what the draft does, written down while a journal is kept ---
    // A round already in the journal being replayed is not written again.
    void round(int packNumber, int openerNumber);
    // Picks made again from the journal are not written again.
    void pick(int seat, int row);
    // A seat's new key; only a running draft keeps a journal.
    void key(int index, const QString& key);
    void over();
    // The lines of this turn go into the file: before any byte of it leaves, and before the
    // event loop waits when none does.
    void writeOut();

    // --- the resumed table's wait ---
    bool waiting() const;
    // The seats wait this many ticks, then go on; 0 goes on at once.
    void setWait(int ticks);
    void goOn();
    void tick();
    // A seat's player is back: once every seat is, the table goes on.
    void seatReturned();
    // A new draft: no wait counts down.
    void clearWait() { waitTicks_ = -1; }

signals:
    // "<path>: <reason>", once per journal.
    void failed(const QString& why);
    void wentOn();

private:
    template <class F>
    void write(F&& lines);
    // The journal's first failure, told once.
    void report();
    std::unique_ptr<DraftJournal> takeSpare();
    // After a create or reopen: a journal that could not be opened is told of and dropped.
    void opened(bool ok);

    const Seating& seating_;
    DraftPacks& draftPacks_;
    JournaledPacks packs_;
    // A journal not yet begun, its sync thread already running: none is started on the way
    // from Start Draft to the first pack.
    std::unique_ptr<DraftJournal> spare_ = std::make_unique<DraftJournal>();
    std::unique_ptr<DraftJournal> journal_;
    std::unique_ptr<DraftJournal> finished_;
    bool failureTold_ = false;
    bool replaying_ = false;
    int waitTicks_ = -1;
    DraftEngine* engine_ = nullptr;
};
