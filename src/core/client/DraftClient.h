#pragma once

#include "core/client/PackDisplay.h"
#include "core/client/PickedCards.h"
#include "core/protocol/Connection.h"
#include "core/protocol/Framer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QTimer;
class Random;
class RochesterPicking;

// One player's side of the draft: the single connection to the draft server, the framing of
// what arrives, the once-a-second ping, the status line and light, and HandleServerMessage
// with the client's draft state. It knows no window: the client window shows its state and
// the session hands its chat, information-row and deck-builder signals to those objects.
class DraftClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 8;
    static constexpr int kSeats = 8;
    static constexpr int kPacks = 6;
    static constexpr int kGroups = 8;
    static constexpr int kMiscIntervalMs = 1000;
    static constexpr int kCloseDelayMs = 500;

    // The status light: red without a connection, blinking between two greens on traffic.
    enum class Light { Red, Green, DarkGreen };
    // A seat lamp of the Booster table: nobody here, has not yet picked, has picked.
    enum class Lamp { Empty, Waiting, Picked };
    // The window's layout: the small status window until the draft type is known.
    enum class Layout { Status, Booster, Rochester };
    // The pack's text colour: black while the user may pick, grey otherwise.
    enum class Ink { Black, Grey };

    static const QString kConnecting;         // "Connecting..."
    static const QString kConnectedAs;        // "Connected as "
    static const QString kConnectionClosed;   // "Connection closed"
    static const QString kServerDisconnect;   // "Server disconnect."
    static const QString kLoopback;           // "127.0.0.1"

    DraftClient(std::unique_ptr<Connection> connection, Random& random, QObject* parent = nullptr);
    ~DraftClient() override;

    // --- the connection ---
    QString clientName() const { return clientName_; }
    void setClientName(const QString& name) { clientName_ = name; }
    // Sets the name, points the socket at host and port and connects (asynchronously); the
    // outcome arrives as the server's greeting, a close or an error.
    void startConnection(const QString& name, const QString& host, quint16 port);
    // Writes text unchanged, only while connected; otherwise it is dropped without notice.
    void Send(const QString& text);
    Connection::State state() const { return connection_->state(); }
    bool isClosed() const { return state() == Connection::State::Closed; }
    // The player confirmed leaving: "DROP~" now, the connection closes with tmrClose.
    void quit();
    // Closes the connection without a word (the program is ending).
    void closeConnection();
    QString pendingMessage() const { return framer_.pending(); }

    QTimer& tmrMisc() { return *tmrMisc_; }
    QTimer& tmrClose() { return *tmrClose_; }

    // --- message handling ---
    void HandleServerMessage(const QString& message);

    QString statusText() const { return status_; }
    Light light() const { return light_; }

    int mySlot() const { return mySlot_; }
    int mySeat() const { return mySeat_; }
    QStringList playerNames() const { return {playerNames_.begin(), playerNames_.end()}; }
    int playerCount() const { return playerCount_; }
    QString draftType() const { return draftType_; }
    int pickSeconds() const { return pickSeconds_; }
    QStringList packSets() const { return {packSets_.begin(), packSets_.end()}; }

    // --- the table displays, by seat ---
    Layout layout() const { return layout_; }
    // Any draft description widens the window, whatever its type.
    bool wide() const { return wide_; }
    Lamp lamp(int seat) const;
    void setLamp(int seat, Lamp lamp);
    // The white border of the user's own seat.
    bool hasOwnBorder(int seat) const;
    QString seatName(int seat) const;
    bool rochesterNameEnabled(int seat) const;
    void setRochesterNameEnabled(int seat, bool enabled);
    bool clockwiseShown() const { return clockwiseShown_; }
    bool counterClockwiseShown() const { return counterClockwiseShown_; }
    QString roundText() const { return roundText_; }
    // The Rochester countdown label; an untimed draft hides it.
    bool countdownShown() const { return countdownShown_; }

    // --- the pack on display and picking ---
    const PackDisplay& pack() const { return pack_; }
    // packEntries: the entries of the rows on display, in row order.
    QStringList packEntries() const { return pack_.entries(); }
    Ink packInk() const { return ink_; }
    // Whether a pick is expected now (cmdDraft enabled).
    bool pickEnabled() const { return pickEnabled_; }
    // The row the user selected in the pack list, -1 for none.
    int selectedRow() const { return selectedRow_; }
    void setSelectedRow(int row);
    // Whether the client window has the input focus: a pack arriving without it flashes it.
    bool hasFocus() const { return hasFocus_; }
    void setHasFocus(bool focus) { hasFocus_ = focus; }
    // Takes the selected card, or a random row when automatic, and reports it to the server.
    // Nothing happens unless a pick is expected and a row is selected.
    void MakePick(bool automatic);

    // Turns, reviews, pauses and their countdowns of a Rochester draft.
    RochesterPicking& rochester() { return *rochester_; }

    // The cards this player has picked, and the lines of their two views.
    PickedCards& picked() { return picked_; }
    const PickedCards& picked() const { return picked_; }
    // The picked cards by colour group, handed to the deck builder when the draft is over;
    // the picked-card list above unless replaced.
    std::function<QStringList()> pickedGroups;

public slots:
    void miscTick();
    void closeTick();

signals:
    void statusChanged(const QString& text);
    void lightChanged(DraftClient::Light light);
    void layoutChanged(DraftClient::Layout layout);
    void lampChanged(int seat);
    void seatNameChanged(int seat, const QString& name);
    void rochesterNameEnabledChanged(int seat, bool enabled);
    void arrowsChanged(bool clockwiseShown, bool counterClockwiseShown);
    void roundChanged(const QString& text);
    void countdownShownChanged(bool shown);
    // The deck builder and the draft information window take over; the client window goes.
    void draftOver();
    // The server closed the connection: the chat window hides, the client window stays.
    void serverClosed();
    // The socket failed: the program ends after "Connection error!".
    void connectionError(const QString& reason);
    // tmrClose fired after the player left: the client's windows go, the program may end.
    void quitFinished();

    // For the other subsystems (wired by the session).
    void chatLine(const QString& text);
    void chatNameRow(int slotIndex, const QString& text);
    void chatInputDisabled();
    void infoNameRow(int slotIndex, const QString& text);
    void infoAddressRow(int slotIndex, const QString& text);
    void infoCodeRow(int slotIndex, const QString& text);
    void packSetAnnounced(int index, const QString& setName);
    void snowAnnounced();
    void groupHandedOver(int group, const QString& names);

    // The pack and turn commands, for the pack display.
    void packReceived(const QString& pack);
    // The pack list was refilled: read pack() afresh.
    void packChanged();
    // A picked row left the list; the rows and markers below it moved up one place.
    void packRowRemoved(int row);
    void packInkChanged(DraftClient::Ink ink);
    void pickEnabledChanged(bool enabled);
    // A pick chose this row itself (an automatic pick); the list shows it selected.
    void selectedRowChanged(int row);
    // A new pack came while the window lacked the focus: draw the user's attention to it.
    void flashRequested();
    // Every drafted card starts in the deck builder's sideboard.
    void cardDrafted(const QString& entry);
    void turnAnnounced(const QString& payload);
    void rochesterPickAnnounced(const QString& payload);
    void reviewStarted();
    void packFinished();

private:
    void onReceived(const QByteArray& bytes);
    void onPeerClosed();
    void onFailed(const QString& reason);
    void setStatus(const QString& text);
    void setLight(Light light);
    void recountPlayers();
    void setInk(Ink ink);
    void setPickEnabled(bool enabled);

    void onClos();
    void onHelo(const QString& payload);
    void onDrop(const QString& payload);
    void onName(const QString& payload);
    void onAddr(const QString& payload);
    void onSeat(const QString& payload);
    void onInfo(const QString& payload);
    void onPaks(const QString& payload);
    void onRoun(const QString& payload);
    void onBsta(const QString& payload);
    void onRsta(const QString& payload);
    void onOver();
    void onCode(const QString& payload);
    // Routed to the pack display.
    void onPack(const QString& payload);
    void onTurn(const QString& payload);
    void onRochesterPick(const QString& payload);
    void onReview();
    void onPause();

    std::unique_ptr<Connection> connection_;
    Random& random_;  // the automatic picks draw from it
    Framer framer_;
    QTimer* tmrMisc_;
    QTimer* tmrClose_;

    QString clientName_;
    QString status_;
    Light light_ = Light::Red;

    int mySlot_ = 0;
    int mySeat_ = 0;
    std::array<QString, kSlots> playerNames_;
    int playerCount_ = 0;
    QString draftType_;
    int pickSeconds_ = 0;
    std::array<QString, kPacks> packSets_;

    Layout layout_ = Layout::Status;
    bool wide_ = false;
    std::array<Lamp, kSeats> lamps_{};
    int ownBorderSeat_ = -1;
    std::array<QString, kSeats> seatNames_;
    std::array<bool, kSeats> rochesterEnabled_{};
    bool clockwiseShown_ = false;
    bool counterClockwiseShown_ = true;
    QString roundText_;
    bool countdownShown_ = true;

    PackDisplay pack_;
    Ink ink_ = Ink::Black;
    bool pickEnabled_ = false;
    int selectedRow_ = -1;
    bool hasFocus_ = false;
    PickedCards picked_;
    RochesterPicking* rochester_;
};
