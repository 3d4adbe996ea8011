#pragma once

#include "gui/base/Desk.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <array>

class DeckBuilder;
class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class SaveDialog;

// frmDeckBuild: the picks split into a sideboard (by colour, under section headers) and a
// deck, free basic lands, card look-ups, and the save. Everything it shows is the session's
// DeckBuilder; the window forwards the player's actions to it.
class DeckBuilderWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::DeckBuilder;

    static const QString kCaption;            // "Build Deck"
    static const QString kQuitWithoutSaving;  // "Quit without saving?"
    static const QString kCardsNeeded;        // "40 cards needed", on Save As while it is greyed
    // The card window stands this far right of the deck builder's left edge, level with its top.
    static constexpr int kCardWindowOffset = 6705;

    explicit DeckBuilderWindow(Desk& desktop);

    // The draft is over: shows the window, the first time where the client window stood.
    void showAfterDraft(QPoint clientPlace);

    // The save dialog's OK: writes the deck file at `path`. A file that cannot be written is
    // reported and the deck kept, so the player can choose another name or folder.
    void SaveFile(const QString& path);

signals:
    // A card look-up: the card window is to stand at `at`, then show the card.
    void cardWindowPlaced(QPoint at);
    void cardWanted(const QString& cardName, const QStringList& packSets);

private:
    // The controls; tests find them by their object names.
    QLabel* Label1;  // the "Sideboard" heading
    QLabel* lblSBCount;
    QListView* lstSB;
    QPushButton* cmdAdd;
    QPushButton* cmdTake;
    QLabel* lblDeck;
    QLabel* lblDeckCount;
    QListView* lstDeck;
    QPushButton* cmdTextSB;
    QPushButton* cmdTextDeck;
    QLabel* lblLand;
    std::array<QPushButton*, 5> cmdLand;
    QCheckBox* chkSnow;
    QPushButton* cmdSave;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void moveToDeck();
    void moveToSideboard();
    void showSaveAllowed(bool allowed);
    void addLand(int land);
    void lookUp(const QListView* list);
    void openSaveDialog();
    SaveDialog& saveDialog();

    Desk& desktop_;
    DeckBuilder& deck_;
    bool shownBefore_ = false;
    bool saveDialogWired_ = false;
};
