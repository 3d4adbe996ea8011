#pragma once

#include "core/protocol/Limits.h"

#include <QString>
#include <QWidget>

#include <array>

class ArrowImage;
class CardWindow;
class CircleShape;
class Desktop;
class DraftClient;
class PickedCardsView;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// frmClient: the player's draft client window. The status area shows the connection; the
// Booster table or the Rochester table shows who sits where once the draft type is known.
// Everything it shows comes from the session's DraftClient.
class ClientWindow : public QWidget {
    Q_OBJECT
public:
    // Sizes are the window's outer size in twips.
    static constexpr int kStatusWidth = 3450;
    static constexpr int kStatusHeight = 975;
    static constexpr int kDraftWidth = 5865;
    static constexpr int kBoosterHeight = 5145;
    static constexpr int kRochesterHeight = 7200;
    static constexpr int kPickedListsHeight = 4100;
    // The card window stands just right of the client window, level with its top.
    static constexpr int kCardWindowOffset = kDraftWidth + 240;

    static const QString kTitle;          // "Quillmoor 1.4"
    static const QString kAreYouSure;     // "Are you sure?"
    static const QString kConnectionError;  // "Connection error!"

    explicit ClientWindow(Desktop& desktop);
    ~ClientWindow() override;

    DraftClient& client() { return client_; }

    // Shows the window and connects the client as `name` to host and port. The connect
    // dialog and the server window's Listen (the host's own client, at 127.0.0.1) use it.
    void startConnection(const QString& name, const QString& host, quint16 port);

    // The window's outer size in twips, as the layouts give it.
    QSize outerSizeTwips() const;

    void savePlacement();

    // The card information window, made on first use.
    CardWindow& cardWindow();

    QFrame* fraStatus;
    CircleShape* shaLight;
    QLabel* lblStatus;
    // Beside the status once the connection is lost while the draft runs: takes the seat back.
    QPushButton* cmdRejoin;
    QLabel* lblRound;

    QFrame* fraBooster;
    std::array<CircleShape*, Limits::kSeats> shaSeat;
    std::array<QLabel*, Limits::kSeats> lblNameB;
    ArrowImage* imgCCW;
    ArrowImage* imgCW;

    // The Rochester table (a RochesterTableView) and its controls.
    QFrame* fraRoch;
    std::array<QLabel*, Limits::kSeats> lblNameR;
    std::array<QLineEdit*, Limits::kSeats> txtLastPick;
    QLabel* lblTick;
    QListWidget* lstHistory;
    QPushButton* cmdOK;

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
    // A pack arrived while the window lacked the focus: its caption and task-bar button flash.
    void flashRequested();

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

    Desktop& desktop_;
    DraftClient& client_;
};
