#pragma once

#include "core/draft/DraftStart.h"
#include "core/server/HostRequest.h"
#include "gui/base/Desk.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class ActivityLight;
class DraftServer;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class Settings;

// frmServer: the host's console. The left side opens the listener and shows the players by
// slot with their activity lights, Ping, Kick and Silence; the right side holds the draft
// options and Start Draft. What it shows comes from the session's DraftServer.
class ServerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::Server;

    static const QString kCaption;      // "Quillmoor Server"
    static const QString kQuitOpen;     // "Quit? Some connections are still open."
    static const QString kAwayMarker;   // " (away)", after the name of a seat drafting on its own
    static const QString kLogsWritten;  // "The draft logs are in ", then the folder
    static const QString kLogsFailed;   // "The draft logs could not be written: ", then where
    // "Continue the draft that was interrupted at pack %1, pick %2?", asked at Listen
    static const QString kContinueDraft;
    static const QString kWaitingMarker;  // " (waiting %1 s)", after a seat the draft waits for
    // After the older programs' names, before a timed Booster start: Yes starts timed.
    static const QString kStartTimedAnyway;
    // The host's question for a player who asks for its seat without the key.
    static QString consentQuestion(const QString& name, int seatNumber);
    // The chat notice of a refused return: the name and the address, never the key.
    static QString refusalNotice(const QString& name, const QString& address);
    static const QString kStartCaption;     // "Start Draft"
    static const QString kNewDraftCaption;  // "New Draft", once a draft is over
    static const QString kAwaitingCodes;    // the end, while codes are still to come
    static const QString kDraftIsOver;      // the end, with nothing more to come

    // The text of a row of the player list: the name, marked while its seat is away.
    QString rowText(int index) const;

    static constexpr int kSecsMax = DraftSetup::kMaxTimeValue;
    static constexpr int kFirstPackOption = DraftSetup::kMinPacks - 1;  // optPack(2..5): 3 to 6 packs
    static constexpr int kPackLists = DraftSetup::kPackChoosers;

    explicit ServerWindow(Desk& desktop);
    ~ServerWindow() override;

    DraftServer& server() { return server_; }
    void savePlacement();
    // In place of savePlacement() when the window was never made.
    static void keepStoredPlacement(Settings& settings);

    // The pack count of the selected optPack(k), k + 1; 3 when none is selected.
    int selectedPackCount() const;
    // The draft options as the controls show them now.
    DraftSetup draftSetup() const;

private:
    // The controls; tests find them by their object names.
    // Connection side.
    QLabel* lblPortQ;
    QLineEdit* txtPort;
    QPushButton* cmdOpenPort;
    QCheckBox* chkClient;
    QLineEdit* txtName;
    QListWidget* lstNames;
    std::array<ActivityLight*, Limits::kSlots> shaLight;
    QPushButton* cmdPing;
    QLineEdit* txtPing;
    QPushButton* cmdKick;
    QCheckBox* chkSilence;
    QLabel* Image1;  // the picture beside the title: a small fan of cards

    // Draft options.
    QGroupBox* fraDraft;
    QRadioButton* optBooster;
    QRadioButton* optRochester;
    QCheckBox* chkTimed;
    QScrollBar* vsbSecs;
    QLabel* lblSecs;
    QCheckBox* chkFixSeats;
    QCheckBox* chkReal;
    // The cards of each pack a cube deals; enabled while a pack in use is a cube.
    QLabel* lblPackSize = nullptr;
    QSpinBox* spnPackSize = nullptr;
    QGroupBox* fraPacks;
    // Indexed like the pack-count options they stand for: [2] to [5]; [0] and [1] are null.
    std::array<QRadioButton*, kPackLists> optPack{};
    std::array<QComboBox*, kPackLists> cboPack{};
    QPushButton* cmdStart;
    // In cmdStart's place while a resumed table waits for its players: the away seats draft on.
    QPushButton* cmdGoOn;
    QLabel* lblDraftOver;  // what the end of the draft left: codes awaited, or nothing more

signals:
    // After a successful Listen with Run Client: the host's own client is to play as `name`,
    // connected to this server on `port` through 127.0.0.1.
    void localClientRequested(const QString& name, quint16 port);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildConnectionSide();
    void buildDraftOptions();
    void wireServer();
    void load();
    void loadPackGroup(const DraftSetup& stored);
    void openPort();
    void refuse(const HostRequest::Refusal& refusal);
    // After Listen: an unfinished draft's journal in the log folder is offered to go on.
    void offerResume();
    void namesClicked();
    void draftTypeChosen();
    void packOptionChosen(int k);
    void showCubeChoice();
    void showSecs(int value);
    void startDraft();
    void lockSetup();
    void unlockSetup();
    void showDraftOver();
    void showKickEnabled();
    void connectionHoleFound();
    void fixSeats(const QStringList& rows);
    void seatsFixed(const Seating& seating);
    void fatal(const QString& text);
    void showRow(int index);
    void showWaiting();
    void timedClicked(bool on);
    void askConsent(int index, const QString& name, const QString& address);

    Desk& desktop_;
    DraftServer& server_;
    // chkTimed and vsbSecs show the options of the draft type chosen; each type keeps its own.
    DraftSetup timers_;
    // Until the first type is chosen the controls are being built: nothing is taken from them.
    bool switchingType_ = true;
    // Per row: the seconds the draft has waited for its seat, -1 when it does not wait.
    std::array<int, Limits::kSlots> waited_{};
};
