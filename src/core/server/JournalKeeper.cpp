/*
 * Owns the draft's journal from its opening until the logs are written, and brings a stored draft
 * back. A new draft goes through begin; a resumed one through readForResume, reopen and replay,
 * after which the engine stays held until goOn releases it. Events pass through write, which does
 * nothing without a journal and reports the first failure. The packs_ member holds a bare pointer
 * to the same journal, so it is set anew whenever a journal is opened or finished.
 */
#include "core/server/JournalKeeper.h"

#include "core/cards/DraftPacks.h"
#include "core/draft/DraftEngine.h"
#include "core/draft/DraftStart.h"
#include "core/draft/Seating.h"
#include "core/server/JournalTrial.h"
#include "core/server/PlayerTable.h"
#include "core/server/Rejoin.h"
#include "core/server/SetCheck.h"

#include <QAbstractEventDispatcher>

JournalKeeper::JournalKeeper(DraftPacks& packs, const Seating& seating, QObject* parent)
    : QObject(parent), seating_(seating), draftPacks_(packs), packs_(packs)
{
    // Before the event loop waits, whatever the busy turns wrote is in the file (a turn that sends
    // anything has written it out before its first byte already).
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread()))
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &JournalKeeper::writeOut);
}

// Moving the spare out leaves it null, so a second call builds a fresh journal.
std::unique_ptr<DraftJournal> JournalKeeper::takeSpare()
{
    return spare_ ? std::move(spare_) : std::make_unique<DraftJournal>();
}

template <class F>
void JournalKeeper::write(F&& lines)
{
    if (!journal_)
        return;
    lines(*journal_);
    report();
}

void JournalKeeper::writeOut()
{
    if (!journal_)
        return;
    journal_->writeOut();
    report();
}

void JournalKeeper::report()
{
    // A journal that has failed keeps its error, and this runs after each write: the flag lets the
    // host hear of it once per journal.
    if (!failureTold_ && !journal_->error().isEmpty()) {
        failureTold_ = true;
        emit failed(journal_->error());
    }
}

void JournalKeeper::begin(const QString& folder, const DraftSetup& setup, bool realPacks, const PlayerTable& players,
                          const Rejoin& rejoin)
{
    DraftJournal::Contents start;
    start.setup = setup;
    start.realPacks = realPacks;
    start.seating = seating_;
    for (int i = 0; i < Limits::kSlots; ++i) {
        start.names[i] = players.playerName(i);
        if (seating_.isSeated(i))
            start.keys[i] = rejoin.keyOf(i);
    }
    journal_ = takeSpare();
    opened(journal_->create(folder, start));
}

// Gives the contents only if the draft can go on: not over, its sets without problems, and the
// trial finding no misfit. The checks stop at the first refusal, so the trial sees only a draft
// that passed the others.
std::optional<DraftJournal::Contents> JournalKeeper::readForResume(const QString& path, PackMaker& maker,
                                                                   QString* error)
{
    std::optional<DraftJournal::Contents> c = DraftJournal::read(path, error);
    if (!c)
        return std::nullopt;
    QString refusal;
    if (c->over)
        refusal = path + QStringLiteral(": the draft was over");
    else if (const QStringList problems = SetCheck::problems(c->setup, c->seating.playerCount, maker, draftPacks_);
             !problems.isEmpty())
        refusal = problems.join(QLatin1Char('\n'));
    else
        refusal = JournalTrial::misfit(*c, path);
    if (refusal.isEmpty())
        return c;
    if (error)
        *error = refusal;
    return std::nullopt;
}

void JournalKeeper::reopen(const QString& path, const DraftJournal::Contents& contents)
{
    journal_ = takeSpare();
    opened(journal_->reopen(path, contents.wholeBytes));
    // The stored draws are queued before the engine starts, so that the replayed rounds get the
    // same packs as before.
    packs_.replay(contents.draws);
}

void JournalKeeper::opened(bool ok)
{
    // A failed opening is told right here, so the flag starts as already told; a good one starts
    // with its failure still to tell.
    failureTold_ = !ok;
    if (!ok) {
        emit failed(journal_->error());
        journal_.reset();
    }
    // After a failure this is null, and packs_ lets go of the journal too.
    packs_.setJournal(journal_.get());
}

void JournalKeeper::replay(DraftEngine& engine, const QList<DraftJournal::Pick>& picks)
{
    // Held and with all seats away before start, so the engine begins the replay in the state in
    // which the table will wait for its players.
    engine.setHeld(true);
    for (int seat = 0; seat < seating_.playerCount; ++seat)
        engine.setAway(seat, true);
    replaying_ = true;
    engine.start();
    for (const DraftJournal::Pick& p : picks)
        engine.replayPick(p.seat, p.row);
    replaying_ = false;
}

void JournalKeeper::finish()
{
    // The finished journal is kept, not removed: until logsWritten its file is the draft's only
    // sure record.
    finished_ = std::move(journal_);
    packs_.setJournal(nullptr);
    // The next draft's journal has its thread running before that draft starts.
    spare_ = std::make_unique<DraftJournal>();
}

void JournalKeeper::logsWritten()
{
    if (finished_) {
        finished_->remove();
        finished_.reset();
    }
}

// Replaying a pack's last pick can open a round the journal has no draws for. That round is new,
// and is written although the replay still runs.
void JournalKeeper::round(int packNumber, int openerNumber)
{
    // While the journal's packs are still being served, the round is one it already holds.
    if (!replaying_ || !packs_.replaying())
        write([&](DraftJournal& j) { j.round(packNumber, openerNumber); });
}

void JournalKeeper::pick(int seat, int row)
{
    // Replayed picks were read from this journal; writing them again would double them at the next
    // resume.
    if (!replaying_)
        write([&](DraftJournal& j) { j.pick(seat, row); });
}

void JournalKeeper::key(int index, const QString& key)
{
    // A resumed draft lets the seat's player back with the newest key the journal holds.
    if (seating_.isSeated(index))
        write([&](DraftJournal& j) { j.key(index, key); });
}

void JournalKeeper::over()
{
    write([](DraftJournal& j) { j.over(); });
}

bool JournalKeeper::waiting() const { return engine_ && engine_->isHeld(); }

void JournalKeeper::setWait(int ticks)
{
    if (ticks <= 0)
        goOn();
    else
        waitTicks_ = ticks;
}

void JournalKeeper::goOn()
{
    // -1 means no countdown. It is cleared even when nothing waits, so an old count cannot release
    // a later hold.
    waitTicks_ = -1;
    if (!waiting())
        return;
    engine_->setHeld(false);
    emit wentOn();
}

void JournalKeeper::tick()
{
    // After setWait(3) the third tick reaches 0 and goes on; at -1 ticks pass without effect.
    if (waitTicks_ > 0 && --waitTicks_ == 0)
        goOn();
}

void JournalKeeper::seatReturned()
{
    if (!waiting())
        return;
    // One seat still away keeps the table waiting; the last to return releases it before the
    // countdown ends.
    for (int seat = 0; seat < seating_.playerCount; ++seat) {
        if (engine_->isAway(seat))
            return;
    }
    goOn();
}
