#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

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
    // Sizes are the window's outer size in twips; the frame takes this much of them.
    static constexpr int kFrameWidth = 120;
    static constexpr int kFrameHeight = 405;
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

    // The deck builder window, shown when the draft is over.
    std::function<void()> showDeckBuilder;
    // Draws the user's attention to the window when a pack arrives without the focus.
    std::function<void()> flashWindow;

    // The card information window, made on first use; dismissing it gives input back here.
    CardWindow& cardWindow();

    QFrame* fraStatus;
    CircleShape* shaLight;
    QLabel* lblStatus;
    QLabel* lblRound;

    QFrame* fraBooster;
    std::array<CircleShape*, 8> shaSeat;
    std::array<QLabel*, 8> lblNameB;
    ArrowImage* imgCCW;
    ArrowImage* imgCW;

    // The Rochester table (a RochesterTableView) and its controls.
    QFrame* fraRoch;
    std::array<QLabel*, 8> lblNameR;
    std::array<QLineEdit*, 8> txtLastPick;
    QLabel* lblTick;
    QListWidget* lstHistory;
    QPushButton* cmdOK;

    QListWidget* lstPack;
    std::array<CircleShape*, 16> shaDot;
    QPushButton* cmdDraft;
    QCheckBox* chkSort;
    QCheckBox* chkInfo;
    // lstPicked, lstPickedNS, Shape1, lblStuff and the colour strip fraColors.
    PickedCardsView* pickedView;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildStatus();
    void buildBooster();
    void buildRochester();
    void buildPack();
    void buildPicked();
    void wireCardWindow(CardWindow& card);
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
    void hideChatWindow();
    bool serverWindowShowing() const;
    void onDraftOver();
    void onQuitFinished();
    void onConnectionError();

    Desktop& desktop_;
    DraftClient& client_;
    bool cardWindowWired_ = false;
};
