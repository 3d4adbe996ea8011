#pragma once

#include <QObject>
#include <QString>

class PackOnDisplay;
class PickedCards;

// The player's side of a Booster draft: each pack invites one pick, the card leaves the pack
// here, and what is left goes on to the neighbour. It knows no connection: what goes on the
// wire leaves through sendRequested.
class BoosterPicking : public QObject {
    Q_OBJECT
public:
    BoosterPicking(PackOnDisplay& pack, PickedCards& picked, QObject* parent = nullptr);

    // "BOOS": the new pack replaces the rows and the pick opens at once.
    void receivePack(const QString& payload);
    // Takes the selected card, or a random row when automatic, and reports it to the server:
    // "CARD", then "BPCK" with what is left for the neighbour.
    void MakePick(bool automatic);

signals:
    // A complete message for the server, to be written as it stands.
    void sendRequested(const QString& text);

private:
    PackOnDisplay& pack_;
    PickedCards& picked_;
};
