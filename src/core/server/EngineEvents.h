#pragma once

#include "core/server/DraftServer.h"
#include "core/server/EngineWire.h"

// What the engine tells goes to the table as wire text, to the host as typed signals, and into
// the draft's journal. Its calls run inside the engine: none of them may replace or destroy it.
class DraftServer::EngineEvents : public EngineWire {
public:
    explicit EngineEvents(DraftServer& server) : s_(server) {}

    bool realPacks() const override;
    void realPacksFellBack() override;
    void packFailed() override;
    void draftStateChanged(DraftPhase phase) override;

    void roundStarted(int packNumber, int openerNumber) override;
    void snowOffered() override;
    void packDealt(int seat, const QStringList& pack) override;
    void seatPassed(int seat) override;
    void cardTaken(int seat, int index, bool automatic) override;
    void draftOver() override;

protected:
    void wireSend(int slot, const QString& text) override;
    void wireBroadcast(const QString& text) override;
    void wireBroadcastSoon(const QString& text) override;
    void wireHurry(int slot) override;
    int wireSlotOfSeat(int seat) const override;
    bool wireKnowsTimer(int slot) const override;

private:
    DraftServer& s_;
};
