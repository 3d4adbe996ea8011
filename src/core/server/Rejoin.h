#pragma once

#include "core/protocol/Limits.h"
#include "core/protocol/Message.h"
#include "core/protocol/Wire.h"
#include "core/server/SlotTable.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class DraftEngine;
class PlayerTable;
struct DraftSetup;
struct Seating;

// Players coming back while the draft runs, and the secret keys that make them who they say.
// Every admitted player is given a seat key of its own; "BACK" with the seat's name and key
// takes an away seat again (or a live one whose old connection nobody has noticed is dead,
// from the same address) and hears the table as it stands, with a fresh key. Without a key
// only the host's consent hands out an away seat; a wrong key never does.
class Rejoin : public QObject {
    Q_OBJECT
public:
    // The host has this long to answer whether a player without its key may come back.
    static constexpr int kConsentTicks = 30;
    static const QString kSeatTakenBack;  // to the connection replaced by its seat's key

    // The seating and the options are the lobby's own records, read as they stand.
    Rejoin(SlotTable& table, PlayerTable& players, const Seating& seating, const DraftSetup& setup,
           QObject* parent = nullptr);

    // A fresh key for the seat of slot index `index` (its old one stops working), as SKEY
    // sends it: 128 bits from the system's secure source, in lowercase hex.
    QString issueKey(int index);
    void forgetKey(int index);
    // The seat's key as last issued (empty: none), and a resumed draft's key put back.
    QString keyOf(int index) const;
    void restoreKey(int index, const QString& key);

    void setEngine(const DraftEngine* engine) { engine_ = engine; }
    // What the table has heard that a returning player must hear again.
    void noteRound(const QString& roun) { lastRound_ = roun; }
    void noteSnow() { snowAnnounced_ = true; }
    // The draft has ended: a seat away at the end comes back to its picks and OVER.
    void noteOver() { over_ = true; }
    // Each seat's last code only: a returning player hears each seat's code once.
    void noteCode(int index, const QString& code)
    {
        if (index >= 0 && index < Limits::kSlots)
            codes_[index] = code;
    }
    void noteAddress(int index, const QString& address);

    // A message from a slot's connection that had no name yet when the draft started.
    void onNewcomer(int slot, const Message& m);
    // The host lets the player waiting for the away seat of that name come back (from that
    // address, when one is given). False when nobody waits for it any more.
    bool allow(const QString& name, const QString& address = QString());
    void deny(const QString& name, const QString& address = QString());
    // Nobody comes back any more: the listener and every waiting return close, the keys go.
    void close();
    // A new draft: nothing of the last one is told again.
    void reset();

signals:
    // The away player of slot index `index` has its seat again, just before it hears the table.
    void returned(int index);
    // The seat of slot index `index` has a new key, not yet sent.
    void keyIssued(int index, const QString& key);
    // A return for the seat of slot index `index` was refused: a wrong or missing key, or the
    // host said no or did not answer in time.
    void returnRefused(int index, const QString& name, const QString& address);
    // Somebody without the key asks for the away seat: the host decides with allow or deny.
    void consentRequested(int index, const QString& name, const QString& address);

private:
    struct Consent {
        SlotTable::WaiterId waiter;
        int index;
        QString address;
    };

    void onAnswer(SlotTable::WaiterId waiter, const QString& message);
    void onBack(SlotTable::WaiterId waiter, const Wire::BackOf& back);
    void onExpired(SlotTable::WaiterId waiter);
    // The slot index of the seated player of that name, or -1.
    int seatNamed(const QString& name) const;
    bool keyMatches(int index, const QString& key) const;
    void refuse(SlotTable::WaiterId waiter);
    void refuseSeat(SlotTable::WaiterId waiter, int index, const QString& address);
    void refuseSlot(int slot);
    // Every host question still open for the seat is answered no: the seat is taken.
    void dropConsents(int index);
    void seat(SlotTable::WaiterId waiter, int index, bool takeOver);
    void resume(int slot);
    QStringList resumeMessages(int index, const QString& key) const;

    SlotTable& slots_;
    PlayerTable& players_;
    const Seating& seating_;
    const DraftSetup& setup_;
    const DraftEngine* engine_ = nullptr;
    std::array<QByteArray, Limits::kSlots> keys_;
    QList<Consent> consents_;
    // The last code relayed for each slot index.
    std::array<std::optional<QString>, Limits::kSlots> codes_{};
    std::array<QString, Limits::kSlots> addresses_;  // as each player joined, by slot index
    QString lastRound_;
    bool snowAnnounced_ = false;
    bool over_ = false;
};
