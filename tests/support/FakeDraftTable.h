#pragma once

#include "NumberedPack.h"

#include "core/cards/SetData.h"
#include "core/draft/PackSource.h"
#include "core/draft/Seating.h"
#include "core/protocol/Wire.h"
#include "core/server/EngineWire.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The server side of an engine: records every send and broadcast as wire text, and makes packs
// whose entries name the pack they were made as ("#<pack>.<card>"). Its fields steer how packs
// are made (real or random, broken sets, sheets that run out) and count what the engine told.
struct FakeDraftTable : EngineWire, PackSource {
    QStringList log;                  // "*:text" for a broadcast, "<slot>:text" for a send
    std::array<QStringList, 9> sent;  // by slot 1..8
    QStringList broadcasts;
    std::array<bool, 9> knowsTimer{};  // by slot 1..8: the client sent CAPS
    std::function<void(int slot)> onSend;  // runs inside the engine, after each send
    Seating seating;  // who sits where, for the packs dealt to one seat

    int packSize = 15;
    bool real = false;
    bool sheetMissing = false;
    int sheetStuckAt = 0;  // the real pack (counted from 1) from which the sheet walk falls back
    int realPackSize = 0;  // 0: real packs are packSize too
    int brokenAt = -1;     // the pack number (counted from 1 over the draft) whose set file fails
    int made = 0;
    int realMade = 0;
    QStringList kinds;  // "R" real, "M" random, in the order made
    int fellBack = 0;
    int failed = 0;
    QString state = QStringLiteral("D");

    int sendCount() const
    {
        int n = 0;
        for (const QStringList& s : sent)
            n += int(s.size());
        return n;
    }

    bool realPacks() const override { return real; }
    void realPacksFellBack() override
    {
        real = false;
        ++fellBack;
    }
    void packFailed() override { ++failed; }
    void draftStateChanged(DraftPhase phase) override { state = phaseLetter(phase); }

    std::optional<QStringList> randomPack(const QString& set) override
    {
        if (made + 1 == brokenAt)
            return std::nullopt;
        kinds.append(QStringLiteral("M"));
        return makePack(set, packSize);
    }
    RealPack realPack(const QString& set) override
    {
        if (made + 1 == brokenAt)
            return {};
        ++realMade;
        if (sheetMissing || (sheetStuckAt > 0 && realMade >= sheetStuckAt)) {
            kinds.append(QStringLiteral("M"));
            return {makePack(set, packSize), true};
        }
        kinds.append(QStringLiteral("R"));
        return {makePack(set, realPackSize > 0 ? realPackSize : packSize), false};
    }
    bool bringsSnow(const QString& set) const override { return SetData::bringsSnow(set); }

protected:
    void wireSend(int slot, const QString& text) override
    {
        sent.at(size_t(slot)).append(text);
        log.append(QString::number(slot) + QLatin1Char(':') + text);
        if (onSend)
            onSend(slot);
    }
    void wireBroadcast(const QString& text) override
    {
        broadcasts.append(text);
        log.append(QStringLiteral("*:") + text);
    }
    int wireSlotOfSeat(int seat) const override { return seating.slotOfSeat[seat]; }
    bool wireKnowsTimer(int slot) const override { return knowsTimer.at(size_t(slot)); }

private:
    QStringList makePack(const QString& set, int size) { return Wire::packEntries(numberedPack(set, ++made, size)); }
};
