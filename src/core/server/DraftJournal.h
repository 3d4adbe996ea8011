#pragma once

#include "core/cards/DraftPacks.h"
#include "core/draft/DraftStart.h"
#include "core/draft/PackSource.h"
#include "core/draft/Seating.h"
#include "core/protocol/Limits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The running draft's journal: the start (options, sets, seating, names, seat keys), every pack
// as it was drawn and every pick, one line each, appended as they happen. A host killed mid-draft
// rebuilds the same table from it. A turn's lines are gathered and go into the file in one write
// (writeOut) before any peer hears of them, and the kernel keeps them when the process dies; the
// disk is synced on a thread of its own at each round, so the pick path never waits for it. The
// file is the host's own: owner-only permissions.
class DraftJournal {
public:
    static const QString kSuffix;  // ".journal"

    // One pack as the engine drew it, in draw order; no pack when the set could not make one.
    struct Draw {
        bool real = false;
        bool fellBack = false;
        std::optional<QStringList> pack;
    };
    struct Pick {
        int seat = 0;
        int row = 0;
    };
    // What a journal holds, read back.
    struct Contents {
        DraftSetup setup;
        bool realPacks = false;
        Seating seating;
        std::array<QString, Limits::kSlots> names;  // by slot index; empty for nobody
        std::array<QString, Limits::kSlots> keys;   // the seat keys by slot index; empty for none
        QList<Draw> draws;
        QList<Pick> picks;
        int packNumber = 1;   // where the draft stood: the last round begun
        int pickNumber = 1;   // and the pick awaited in it, from 1
        bool over = false;    // the last pick was made
        qint64 wholeBytes = 0;  // the length of the lines taken
        bool cutShort = false;  // a last line without its end (or damaged) was left out
    };

    // The journal at `path`, or nothing with the reason in `error`.
    static std::optional<Contents> read(const QString& path, QString* error);
    // The most recently written journal in `folder` of a draft that did not end; empty for none.
    static QString newestUnfinished(const QString& folder);

    DraftJournal();
    ~DraftJournal();
    DraftJournal(const DraftJournal&) = delete;
    DraftJournal& operator=(const DraftJournal&) = delete;

    // A new journal in `folder` (made when missing) with the draft's start; false with error().
    bool create(const QString& folder, const Contents& start);
    // Goes on writing the journal at `path` after its first `wholeBytes` bytes (what was read).
    bool reopen(const QString& path, qint64 wholeBytes);

    void draw(const Draw& draw);
    void pick(int seat, int row);
    // A round (a Booster pack, a Rochester round) begins: the one before is synced.
    void round(int packNumber, int openerNumber);
    // The lines so far go to the disk, on the journal's own thread; nothing is asked of the disk
    // when no line came since the last sync.
    void sync();
    // The lines gathered so far go into the file (to the kernel, not yet to the disk).
    void writeOut();
    void key(int slotIndex, const QString& key);
    void over();
    // The journal's draft is settled (its logs are written): the file goes.
    void remove();

    bool isOpen() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // The first failure, "<path>: <reason>"; empty while every line went in.
    QString error() const { return error_; }

    // The lines, for the reader's tests and the notes.
    static QByteArray startLines(const Contents& start);
    // For tests: called on the journal's thread as each sync begins, before the disk is waited for.
    static inline void (*syncBegun)() = nullptr;

private:
    void append(const QByteArray& line);
    void fail(const QString& reason);
    void close();
    void syncLoop();

    QString path_;
    QString error_;
    int fd_ = -1;
    QByteArray unwritten_;   // the lines not yet in the file
    bool unsynced_ = false;  // lines went into the file since the last sync was asked for
    std::mutex mutex_;
    std::condition_variable wake_;
    bool syncWanted_ = false;
    bool stopping_ = false;
    std::thread syncer_;
};

// The packs of a draft under its journal: every pack drawn is written down; a resumed draft is
// first served the packs its journal holds, in order, and draws new ones only after them, from
// a cube that no longer holds the cards those packs dealt.
class JournaledPacks : public PackSource {
public:
    explicit JournaledPacks(DraftPacks& maker) : maker_(maker) {}

    void setJournal(DraftJournal* journal) { journal_ = journal; }
    void replay(QList<DraftJournal::Draw> draws) { queue_ = std::move(draws); }
    bool replaying() const { return !queue_.isEmpty(); }

    std::optional<QStringList> randomPack(const QString& set) override;
    RealPack realPack(const QString& set) override;
    bool bringsSnow(const QString& set) const override { return maker_.bringsSnow(set); }

private:
    // The next draw the journal holds, its cards taken out of the set's cube.
    DraftJournal::Draw nextReplayed(const QString& set);

    DraftPacks& maker_;
    DraftJournal* journal_ = nullptr;
    QList<DraftJournal::Draw> queue_;
};
