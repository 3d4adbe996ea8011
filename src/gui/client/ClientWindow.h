#pragma once

#include "core/protocol/Limits.h"
#include "gui/base/Desk.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class ArrowImage;
class CircleShape;
class DraftClient;
class PickedCardsView;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class Settings;

// frmClient: the player's draft client window. The status area shows the connection; the
// Booster table or the Rochester table shows who sits where once the draft type is known.
// Everything it shows comes from the session's DraftClient.
class ClientWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::Client;

    // Sizes are the window's outer size in twips.
    static constexpr int kStatusWidth = 3450;
    static constexpr int kStatusHeight = 975;
    static constexpr int kDraftWidth = 5865;
    static constexpr int kBoosterHeight = 5145;
    // A timed Booster table shows its countdown below the table, where the Rochester one is.
    static constexpr int kTimedBoosterHeight = 5640;
    static constexpr int kRochesterHeight = 7200;
    static constexpr int kPickedListsHeight = 4100;
    // The card window stands just right of the client window, level with its top.
    static constexpr int kCardWindowOffset = kDraftWidth + 240;

    static const QString kTitle;          // "Quillmoor 1.4"
    static const QString kAreYouSure;     // "Are you sure?"
    // Under the question while a draft runs: what becomes of the seat.
    static const QString kSeatDraftsOn;
    static const QString kConnectionError;  // "Connection error!"

    explicit ClientWindow(Desk& desktop);
    ~ClientWindow() override;

    DraftClient& client() { return client_; }

    // Shows the window and connects the client as `name` to host and port. The connect
    // dialog and the server window's Listen (the host's own client, at 127.0.0.1) use it.
    void startConnection(const QString& name, const QString& host, quint16 port);

    // The window's outer size in twips, as the layouts give it.
    QSize outerSizeTwips() const;

    void savePlacement();
    // In place of savePlacement() when the window was never made.
    static void keepStoredPlacement(Settings& settings);

private:
    // The controls; tests find them by their object names.
    QFrame* fraStatus;
    CircleShape* shaLight;
    QLabel* lblStatus;
    // Beside the status once the connection is lost while the draft runs: takes the seat back.
    QPushButton* cmdRejoin;
    // Beside the Rejoin offer: a player whose server does not come back builds a deck anyway.
    QPushButton* cmdBuildDeck;
    QLabel* lblRound;
    QLabel* lblBTick;  // the Booster pick countdown, at a timed table

    QFrame* fraBooster;
    std::array<CircleShape*, Limits::kSeats> shaSeat;
    std::array<QLabel*, Limits::kSeats> lblNameB;
    ArrowImage* imgCCW;
    ArrowImage* imgCW;

    // The Rochester table, a RochesterTableView with its own controls.
    QFrame* fraRoch;

    QListWidget* lstPack;
    std::array<CircleShape*, Limits::kPackEntries> shaDot;
    QPushButton* cmdDraft;
    QCheckBox* chkSort;
    QCheckBox* chkInfo;
    // lstPicked, lstPickedNS, Shape1, lblStuff and the colour strip fraColors.
    PickedCardsView* pickedView;

signals:
    // The draft is over and this window goes: the deck builder and the draft information
    // window take over.
    void draftOver();
    // The player left, or the server dropped the connection: the chat window goes too.
    void chatHideWanted();
    // A joining player's connection failed: the connect dialog returns with what they typed.
    void reconnectWanted();
    // The server turned the name away as taken: the connect dialog returns with the name
    // selected, ready to type another.
    void anotherNameWanted();
    // A pack arrived while the window lacked the focus: its caption and task-bar button flash.
    void flashRequested();
    // The card window is to stand at `at`, and (Info ticked) to show the card the player asked about.
    void cardWindowPlaced(QPoint at);
    void cardWanted(const QString& cardName, const QStringList& packSets);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStatus();
    void showRejoin(bool offered);
    void buildBooster();
    void buildRochester();
    void buildPack();
    void buildPicked();
    void showPack();
    void removePackRow(int row);
    void showMarkers();
    void showInk();
    void packSelectionChanged();
    void packPressed(QListWidgetItem* item);
    void packDoubleClicked();
    void sortedLinePressed(const QString& line);
    void infoClicked(bool ticked);
    void placeCardWindow();
    void setOuterSizeTwips(int width, int height);
    void showLight();
    void showLamp(int seat);
    void showLayout();
    bool serverWindowShowing() const;
    void onDraftOver();
    void onQuitFinished();
    void onConnectionError();

    Desk& desktop_;
    DraftClient& client_;
};
