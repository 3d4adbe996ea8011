#pragma once

#include "core/client/PackDisplay.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ClientLink;
class PickedCards;
class Random;

// The pack on display and the player's pick from it: the rows with their markers, the ink
// that says whether a pick is expected, the Draft button's state, the row the user selected,
// the window flash for a pack that arrives unnoticed, and the Booster pick, which takes the
// card out of the pack here and hands the rest back to the server. A Rochester draft shows
// its open pack through the same display.
class BoosterPicking : public QObject {
    Q_OBJECT
public:
    // The pack's text colour: black while the user may pick, grey otherwise.
    enum class Ink { Black, Grey };

    BoosterPicking(ClientLink& link, PickedCards& picked, Random& random, QObject* parent = nullptr);

    // "BOOS": the new pack replaces the rows; in a Booster draft it invites the pick at once
    // (in a Rochester draft the turn does).
    void receivePack(const QString& payload, bool invitesPick);
    // No pack on display and no pick expected: the connection is gone and the server decides
    // what this player holds when it comes back.
    void clearPack();

    const PackDisplay& pack() const { return pack_; }
    // packEntries: the entries of the rows on display, in row order.
    QStringList packEntries() const { return pack_.entries(); }
    Ink packInk() const { return ink_; }
    void setInk(Ink ink);
    // Whether a pick is expected now (cmdDraft enabled).
    bool pickEnabled() const { return pickEnabled_; }
    void setPickEnabled(bool enabled);
    // The row the user selected in the pack list, -1 for none.
    int selectedRow() const { return selectedRow_; }
    void setSelectedRow(int row);
    // Whether the client window has the input focus: a pack arriving without it flashes it.
    bool hasFocus() const { return hasFocus_; }
    void setHasFocus(bool focus) { hasFocus_ = focus; }

    // The row a pick takes: the selected one, or a random one when automatic (the list then
    // shows it selected). Nothing unless a pick is expected and a row is selected.
    std::optional<int> rowToPick(bool automatic);
    // Takes a row out of the list; the rows and markers below it move up one place.
    void removeRow(int row);
    // Takes the selected card, or a random row when automatic, and reports it to the server:
    // "CARD", then "BPCK" with what is left for the neighbour.
    void MakePick(bool automatic);

signals:
    // The pack list was refilled: read pack() afresh.
    void packChanged();
    // A picked row left the list; the rows and markers below it moved up one place.
    void packRowRemoved(int row);
    void packInkChanged(BoosterPicking::Ink ink);
    void pickEnabledChanged(bool enabled);
    // A pick chose this row itself (an automatic pick); the list shows it selected.
    void selectedRowChanged(int row);
    // A new pack came while the window lacked the focus: draw the user's attention to it.
    void flashRequested();
    // Every drafted card starts in the deck builder's sideboard.
    void cardDrafted(const QString& entry);

private:
    ClientLink& link_;
    PickedCards& picked_;
    Random& random_;  // the automatic picks draw from it
    PackDisplay pack_;
    Ink ink_ = Ink::Black;
    bool pickEnabled_ = false;
    int selectedRow_ = -1;
    bool hasFocus_ = false;
};
