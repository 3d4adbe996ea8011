#pragma once

#include "core/client/BoosterPicking.h"
#include "core/client/ClientLink.h"
#include "core/client/PackOnDisplay.h"
#include "core/client/PickedCards.h"
#include "core/client/RochesterPicking.h"
#include "core/client/SeatKeys.h"
#include "core/client/TableModel.h"
#include "core/draft/DraftPhase.h"
#include "core/protocol/Message.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Connection;
class Random;
class Settings;

// One player's side of the draft. It owns the link to the server (ClientLink), what the
// server says about the table (TableModel), the pack on display (PackOnDisplay), the Booster
// pick (BoosterPicking), the Rochester turns, reviews and pauses (RochesterPicking) and the
// picked cards, and HandleServerMessage hands each command to the part it concerns. It knows
// no window: the client window shows the parts' state, and the session wires the parts to
// the chat, the draft information and the deck builder.
class DraftClient : public QObject {
    Q_OBJECT
public:
    static const QString kLoopback;  // "127.0.0.1"
    static const QString kDraftInProgress;  // the server's status while a draft runs
    static const QString kReturnRefused;    // the status after the server kept the seat from us
    static const QString kNameTaken;        // the server's status for a name another player has

    DraftClient(std::unique_ptr<Connection> connection, Random& random, QObject* parent = nullptr);
    ~DraftClient() override;

    ClientLink& link() { return link_; }
    const ClientLink& link() const { return link_; }
    TableModel& table() { return table_; }
    const TableModel& table() const { return table_; }
    // The pack on display, in either draft type.
    PackOnDisplay& pack() { return pack_; }
    const PackOnDisplay& pack() const { return pack_; }
    BoosterPicking& booster() { return booster_; }
    RochesterPicking& rochester() { return rochester_; }
    const RochesterPicking& rochester() const { return rochester_; }
    // The cards this player has picked, and the lines of their two views.
    PickedCards& picked() { return picked_; }
    const PickedCards& picked() const { return picked_; }

    // --- the connection, as the windows and the deck builder use it ---
    QString clientName() const { return link_.clientName(); }
    void setClientName(const QString& name) { link_.setClientName(name); }
    void startConnection(const QString& name, const QString& host, quint16 port)
    {
        greeted_ = false;
        link_.startConnection(name, host, port);
    }
    // To the server; once the draft was ended here (buildFromPicks), the deck's code is only
    // shown on this side, as if the server had relayed it.
    void Send(const QString& text);
    bool isClosed() const { return link_.isClosed(); }
    // The player leaves by choice: the seat's key goes with it.
    void quit()
    {
        seatKeys_.forget();
        link_.quit();
    }

    // Where the seat key is kept besides memory, so that a program started again finds it.
    void setKeyStore(Settings* settings) { seatKeys_.setStore(settings); }
    const SeatKeys& seatKeys() const { return seatKeys_; }

    // --- coming back to a running draft ---
    // The connection was lost ("Server disconnect." or a connection error) while a draft this
    // player is in runs, or a fresh join holding this server's seat key for this name was
    // turned away because a draft runs: it may connect again and take its seat back.
    bool canRejoin() const { return canRejoin_; }
    // Between the draft's description and its end.
    bool inDraft() const { return inDraft_; }
    // Connects to the same address and port with the same name and answers the greeting with
    // "BACK" and the seat key kept for them. Once the server gives the seat back (its second
    // greeting, with the seat's slot) the picks are rebuilt from its "PICK" messages; a refused
    // return leaves them as they were.
    void rejoin();
    void closeConnection() { link_.closeConnection(); }
    // The server is lost and does not come back: this player's draft ends here with the cards
    // picked so far (draftOver follows, and the deck builder takes them). Only while Rejoin
    // is offered.
    void buildFromPicks();
    // The draft was ended here, without the server.
    bool endedWithoutServer() const { return endedHere_; }

    // --- message handling ---
    void HandleServerMessage(const QString& message);

    std::optional<DraftType> draftType() const { return table_.draftType(); }
    // Takes the selected card, or a random row when automatic, and reports it to the server.
    // Nothing happens unless a pick is expected and a row is selected.
    void MakePick(bool automatic);
    // The picked cards by colour group, handed to the deck builder when the draft is over.
    QStringList pickedGroups() const { return picked_.pickedGroups(); }

signals:
    // The deck builder (handed the picked groups by the session, first of all) and the draft
    // information window take over; the client window goes.
    void draftOver();
    // The host started another draft at the same table: the last one's picks are cleared and
    // the client window is back.
    void newDraftBegun();
    void rejoinOfferChanged(bool offered);
    // The server turned the name away: another player at the table has it.
    void nameTaken();
    // A chat line or notice from the server ("MESG").
    void chatLine(const QString& text);
    // The player has its seat again after coming back.
    void seatRegained();

    // The pack and turn commands, once the part they concern has taken them in.
    void packReceived(const QString& pack);
    void turnAnnounced(const QString& payload);
    void rochesterPickAnnounced(const QString& payload);
    void reviewStarted();
    void packFinished();

private:
    void onHelo(const QString& payload);
    void onPick(const QString& payload);
    void onSkey(const QString& payload);
    void connectionLost();
    void setCanRejoin(bool can);
    bool holdsSeatKey() const;
    void onAddr(const QString& payload);
    void onBoos(const QString& payload);
    void onOver();
    // The Rochester draft's turns, picks, reviews and pauses.
    void onRochester(Command command, const QString& payload);

    ClientLink link_;
    TableModel table_;
    PickedCards picked_;
    PackOnDisplay pack_;
    BoosterPicking booster_;
    RochesterPicking rochester_;
    SeatKeys seatKeys_;

    // Between INFO and OVER this player is in a running draft.
    bool inDraft_ = false;
    bool overSeen_ = false;  // a draft ended on this connection; a new INFO begins another
    bool greeted_ = false;  // a HELO came on this connection
    QString lastStatus_;
    Command previous_ = Command::Unknown;  // the last message's command
    bool canRejoin_ = false;
    bool endedHere_ = false;
    // Coming back: the first greeting is answered with BACK, the second names the seat's slot.
    enum class Return { None, AwaitGreeting, AwaitSeat };
    Return return_ = Return::None;
};
