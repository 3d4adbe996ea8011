/*
 * Puts a DeckBuilder on screen: two lists over its sideboard and deck models, buttons that move
 * lines between them, land buttons, a card lookup and saving. The player's actions call the
 * builder, and counts, button states and the hiding after a save come back through its signals, so
 * the window keeps no deck data of its own. While the save dialog is open the window is disabled,
 * and either outcome of the dialog enables it again. closeEvent() refuses the close while the
 * program is running and settles the window's fate itself.
 */
#include "gui/deck/DeckBuilderWindow.h"

#include "core/Session.h"
#include "core/deck/DeckBuilder.h"
#include "core/shell/Titles.h"
#include "gui/deck/SaveDialog.h"
#include "gui/base/Prompter.h"
#include "gui/base/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>

const QString DeckBuilderWindow::kCaption = QStringLiteral("Build Deck");
const QString DeckBuilderWindow::kQuitWithoutSaving = QStringLiteral("Quit without saving?");
// The number comes from DeckBuilder, so the hint follows a change of the minimum.
const QString DeckBuilderWindow::kCardsNeeded = QString::number(DeckBuilder::kDeckMinimum) + QStringLiteral(" cards needed");

namespace {

// The rows come in the selection model's order, which is not sorted, so a user of the list must
// not count on rising numbers.
QList<int> selectedRows(const QListView* list)
{
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
        rows.append(index.row());
    return rows;
}

// -1 before the list was first used.
int currentRow(const QListView* list) { return list->currentIndex().isValid() ? list->currentIndex().row() : -1; }

QListView* makeList(QWidget* parent, const char* name, double left, QAbstractItemModel& lines)
{
    auto* list = Twips::place<QListView>(parent, name, left, 240, 2295, 3375);
    // The view does not take ownership; the model stays with the builder.
    list->setModel(&lines);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Shift and Ctrl select several lines, which one press of an arrow button then moves together.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view applies one line's size to all the others, which saves measuring each but needs
    // lines of equal height.
    list->setUniformItemSizes(true);
    return list;
}

QLabel* countLabel(QWidget* parent, const char* name, double left, double width)
{
    auto* label = Twips::place<QLabel>(parent, name, left, 0, width, 255);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QPushButton* arrowButton(QWidget* parent, const char* name, const QString& text, double top)
{
    auto* button = Twips::place<QPushButton>(parent, name, 2520, top, 375, 1815);
    button->setText(text);
    QFont big = button->font();
    big.setPointSizeF(13.5);
    big.setBold(true);
    button->setFont(big);
    return button;
}

} // namespace

// deck_ refers to the builder inside the session, so the session must outlive this window.
DeckBuilderWindow::DeckBuilderWindow(Desk& desktop)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      desktop_(desktop), deck_(desktop.session().deckBuilder())
{
    setObjectName(QStringLiteral("frmDeckBuild"));
    setWindowTitle(kCaption);
    setFixedSize(Twips::size(6375, 3975));

    Label1 = Twips::place<QLabel>(this, "Label1", 120, 0, 735, 255);
    Label1->setText(QStringLiteral("Sideboard"));
    lblSBCount = countLabel(this, "lblSBCount", 2040, 375);
    lstSB = makeList(this, "lstSB", 120, deck_.sideboard());
    cmdAdd = arrowButton(this, "cmdAdd", QStringLiteral(">"), 240);
    cmdTake = arrowButton(this, "cmdTake", QStringLiteral("<"), 2040);
    lblDeck = Twips::place<QLabel>(this, "lblDeck", 3000, 0, 495, 255);
    lblDeck->setText(QStringLiteral("Deck"));
    lblDeckCount = countLabel(this, "lblDeckCount", 4800, 495);
    lstDeck = makeList(this, "lstDeck", 3000, deck_.deck());
    cmdTextSB = Twips::place<QPushButton>(this, "cmdTextSB", 120, 3600, 2295, 255);
    cmdTextSB->setText(QStringLiteral("text"));
    cmdTextDeck = Twips::place<QPushButton>(this, "cmdTextDeck", 3000, 3600, 2295, 255);
    cmdTextDeck->setText(QStringLiteral("text"));
    lblLand = Twips::place<QLabel>(this, "lblLand", 5400, 120, 855, 255);
    lblLand->setText(QStringLiteral("Free Land!"));
    lblLand->setAlignment(Qt::AlignCenter);
    // A caption's position is the land number that addLand() hands to the builder, so the order
    // here must match the builder's. at() below throws if kLands ever outgrows the five captions.
    const std::array<QString, 5> landCaptions{QStringLiteral("&Swamp"), QStringLiteral("&Island"),
                                              QStringLiteral("&Forest"), QStringLiteral("&Mountain"),
                                              QStringLiteral("&Plains")};
    for (int i = 0; i < DeckBuilder::kLands; ++i) {
        const QByteArray name = "cmdLand(" + QByteArray::number(i) + ')';
        // The buttons start 360 twips apart: i = 0 stands at 360 and i = 4 at 1800.
        cmdLand[i] = Twips::place<QPushButton>(this, name.constData(), 5400, 360 + 360 * i, 855, 375);
        cmdLand[i]->setText(landCaptions.at(i));
        // i is captured by value, so each button keeps its own number after the loop has moved on.
        connect(cmdLand[i], &QPushButton::clicked, this, [this, i] { addLand(i); });
    }
    chkSnow = Twips::place<QCheckBox>(this, "chkSnow", 5400, 2280, 855, 255);
    chkSnow->setText(QStringLiteral("Snow"));
    cmdSave = Twips::place<QPushButton>(this, "cmdSave", 5400, 3480, 855, 375);
    cmdSave->setText(QStringLiteral("Save &As"));

    // Show what the builder holds already, then follow it.
    lblSBCount->setText(QString::number(deck_.sideboardCount()));
    lblDeckCount->setText(QString::number(deck_.deckCount()));
    chkSnow->setEnabled(deck_.snowEnabled());
    showSaveAllowed(deck_.saveAllowed());
    for (QPushButton* land : cmdLand)
        land->setEnabled(deck_.landsAvailable());

    connect(&deck_, &DeckBuilder::sideboardCountChanged, this,
            [this](int count) { lblSBCount->setText(QString::number(count)); });
    connect(&deck_, &DeckBuilder::deckCountChanged, this,
            [this](int count) { lblDeckCount->setText(QString::number(count)); });
    connect(&deck_, &DeckBuilder::snowEnabledChanged, chkSnow, &QCheckBox::setEnabled);
    connect(&deck_, &DeckBuilder::saveAllowedChanged, this, &DeckBuilderWindow::showSaveAllowed);
    // Nothing here switches the land buttons on again. They also stay off when the window is
    // disabled and enabled around a save, as Qt remembers that a child was disabled explicitly.
    connect(&deck_, &DeckBuilder::landsExhausted, this, [this] {
        for (QPushButton* land : cmdLand)
            land->setEnabled(false);
    });
    // Saved: the builder's work is done and the window goes for good.
    connect(&deck_, &DeckBuilder::saved, this, [this] { hide(); });

    connect(cmdAdd, &QPushButton::clicked, this, &DeckBuilderWindow::moveToDeck);
    // The clicked index is not used: by then the double click has made its line the current one,
    // which moveToDeck() reads from the list.
    connect(lstSB, &QListView::doubleClicked, this, &DeckBuilderWindow::moveToDeck);
    connect(cmdTake, &QPushButton::clicked, this, &DeckBuilderWindow::moveToSideboard);
    connect(lstDeck, &QListView::doubleClicked, this, &DeckBuilderWindow::moveToSideboard);
    connect(cmdTextSB, &QPushButton::clicked, this, [this] { lookUp(lstSB); });
    connect(cmdTextDeck, &QPushButton::clicked, this, [this] { lookUp(lstDeck); });
    connect(cmdSave, &QPushButton::clicked, this, &DeckBuilderWindow::openSaveDialog);
}

// clientPlace counts on the first call only; later calls leave the window where the player has
// moved it.
void DeckBuilderWindow::showAfterDraft(QPoint clientPlace)
{
    if (!shownBefore_) {
        shownBefore_ = true;
        move(clientPlace);
    }
    show();
    raise();
    activateWindow();
}

// The rows moved are gone; what stays behind (a header, a neighbour) is not the player's choice.
void DeckBuilderWindow::moveToDeck()
{
    // The selection is passed as plain row numbers, since model indexes could become invalid while
    // the move changes the model.
    deck_.moveToDeck(currentRow(lstSB), selectedRows(lstSB));
    lstSB->clearSelection();
}

void DeckBuilderWindow::moveToSideboard()
{
    deck_.moveToSideboard(currentRow(lstDeck), selectedRows(lstDeck));
    lstDeck->clearSelection();
}

// Runs once from the constructor and then on each change. The empty hint takes the tooltip away
// again once saving is allowed.
void DeckBuilderWindow::showSaveAllowed(bool allowed)
{
    cmdSave->setEnabled(allowed);
    const QString hint = allowed ? QString() : kCardsNeeded;
    cmdSave->setToolTip(hint);
    lblDeckCount->setToolTip(hint);
}

void DeckBuilderWindow::addLand(int land)
{
    // The builder decides whether the land is added; of its results only NoMoreLand brings up a
    // message.
    if (deck_.addLand(land, chkSnow->isChecked()) == DeckBuilder::LandResult::NoMoreLand)
        desktop_.prompter().warn(this, Titles::kProgram, DeckBuilder::kNoMoreLand);
}

void DeckBuilderWindow::lookUp(const QListView* list)
{
    const QString line = list->currentIndex().data().toString();
    if (!list->currentIndex().isValid() || !DeckBuilder::canLookUp(line))
        return;
    // The place is sent before the card, so a receiver of both already knows where to stand when
    // the card is asked for. The offset is kept in twips and converted, because pos() is in
    // pixels.
    emit cardWindowPlaced(QPoint(pos().x() + Twips::px(kCardWindowOffset), pos().y()));
    emit cardWanted(line, deck_.packSets());
}

SaveDialog& DeckBuilderWindow::saveDialog()
{
    SaveDialog& dialog = desktop_.get<SaveDialog>();
    // The signals are connected on first use only. Connecting at each opening would make one
    // accepted path run SaveFile() several times. This counts on the desk handing back the same
    // dialog each time.
    if (!saveDialogWired_) {
        saveDialogWired_ = true;
        connect(&dialog, &SaveDialog::accepted, this, [this](const QString& path) {
            // Enabled before saving, because SaveFile() may put up a warning that belongs to this
            // window.
            setEnabled(true);
            SaveFile(path);
        });
        connect(&dialog, &SaveDialog::cancelled, this, [this] { setEnabled(true); });
    }
    return dialog;
}

void DeckBuilderWindow::openSaveDialog()
{
    // The button is disabled in this case already; the check holds for calls that come another
    // way.
    if (!deck_.saveAllowed())
        return;
    // show() returns at once, so the window is blocked by hand until the dialog reports back. Both
    // accepted and cancelled must enable it, or it would stay dead.
    setEnabled(false);
    desktop_.hide(WindowId::Card);
    SaveDialog& dialog = saveDialog();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void DeckBuilderWindow::SaveFile(const QString& path)
{
    // Success needs nothing more here, since the builder's saved signal hides the window. After a
    // failure the window stays open for another try.
    const DeckBuilder::SaveResult result = deck_.SaveFile(path);
    if (result.saved)
        return;
    // Both texts are filled in by a single arg() call, so a path that itself contains "%2" stays
    // as it is; two chained calls would replace that part with the error.
    desktop_.prompter().warn(this, Titles::kError,
                             QStringLiteral("The deck could not be saved as %1:\n%2\n\n"
                                            "Your deck and sideboard are kept; choose another name or folder.")
                                 .arg(path, result.error));
}

void DeckBuilderWindow::closeEvent(QCloseEvent* event)
{
    // Once the program has ended, the close goes through without a question.
    if (desktop_.hasEnded()) {
        event->accept();
        return;
    }
    // While the save dialog is open the window takes no input, its frame included.
    if (desktop_.isShowing(WindowId::Save)) {
        event->ignore();
        return;
    }
    // Refused before the question is asked, so Qt does not close the window on its own; from here
    // endProgram() or hide() acts on it.
    event->ignore();
    if (desktop_.prompter().ask(this, Titles::kProgram, kQuitWithoutSaving)) {
        desktop_.endProgram(false);
        return;
    }
    if (desktop_.isShowing(WindowId::Server) || desktop_.isShowing(WindowId::DraftInfo))
        hide();  // the deck stays as it is
    else
        desktop_.endProgram(false);
}
