#include "core/server/JournalTrial.h"

#include "core/draft/DraftEngine.h"
#include "core/draft/DraftEngines.h"
#include "core/draft/DraftTable.h"
#include "core/draft/PackSource.h"

#include <memory>
#include <optional>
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
    void turnStarted(int, int) override {}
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

} // namespace

QString JournalTrial::misfit(const DraftJournal::Contents& journal, const QString& path)
{
    QuietTable quiet(journal.realPacks);
    TrialPacks packs(journal.draws);
    const std::unique_ptr<DraftEngine> trial = makeDraftEngine(journal.setup, journal.seating, quiet, packs);
    trial->setHeld(true);
    trial->start();
    for (qsizetype i = 0; i < journal.picks.size(); ++i) {
        if (quiet.failed || !trial->replayPick(journal.picks.at(i).seat, journal.picks.at(i).row))
            return path + QStringLiteral(": pick %1 does not fit the draft").arg(i + 1);
    }
    return QString();
}
