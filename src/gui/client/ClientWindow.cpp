/*
 * Presents the session's DraftClient and turns clicks into calls on it. The constructor builds the
 * controls, connects the signals of the link, table, pack and booster models, then draws the state
 * those models already hold. showLayout sizes the window for the table in play. A pick goes to
 * client_.MakePick, and the list follows when the pack model reports the change. Leaving runs from
 * closeEvent through client_.quit to onQuitFinished, and whether the program ends there depends on
 * the server window showing in the same program.
 */
#include "gui/client/ClientWindow.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/client/PickedCards.h"
#include "core/protocol/Limits.h"
#include "core/shell/Settings.h"
#include "core/shell/Titles.h"
#include "gui/client/PickedCardsView.h"
#include "gui/client/RochesterTableView.h"
#include "gui/client/Shapes.h"
#include "gui/base/CaptionFit.h"
#include "gui/base/Prompter.h"
#include "gui/base/Twips.h"
#include "gui/base/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

const QString ClientWindow::kTitle = Titles::kProgram;
const QString ClientWindow::kAreYouSure = QStringLiteral("Are you sure?");
const QString ClientWindow::kSeatDraftsOn =
    QStringLiteral("Your seat will draft on its own; start the program again and connect to rejoin.");
const QString ClientWindow::kConnectionError = QStringLiteral("Connection error!");

namespace {

const QColor kLightRed(255, 0, 0);
const QColor kLightGreen(0, 255, 0);
const QColor kLightDarkGreen(0, 192, 0);
const QColor kLampEmpty(224, 224, 224);
const QColor kLampWaiting(255, 0, 0);
const QColor kLampPicked(0, 255, 0);
const QColor kLampBorder(0, 0, 0);
const QColor kOwnSeatBorder(255, 255, 255);

// The row markers, by colour group: black, blue, green, red, white, artifact, multi, land.
const QColor kMarkerColours[Limits::kGroups] = {
    {0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {170, 108, 0}, {255, 255, 0}, {208, 192, 192},
};
const QColor kSixteenthMarker(192, 192, 192);
const QColor kInkBlack(0, 0, 0);
const QColor kInkGrey(128, 128, 128);

// The markers stand beside the list's rows, all sixteen of which show.
constexpr int kMarkerLeft = 780;
constexpr int kMarkerSize = 135;

const QString kPlacementKey = QStringLiteral("Client");

// Places in twips within fraBooster, where a lamp is 135 wide. Each name keeps 105 from its lamp:
// seat 0's name ends at 120 + 1215 = 1335 and its lamp starts at 1440, while seat 4's lamp ends at
// 1815 and its name starts at 1920.
struct BoosterSeat {
    int lampLeft, lampTop, nameLeft, nameTop, nameWidth;
    bool rightAligned;
};
// Seats run clockwise: 0 to 3 up the left half, 4 to 7 down the right half.
constexpr BoosterSeat kBoosterSeats[Limits::kSeats] = {
    {1440, 855, 120, 840, 1215, true},  {1200, 630, 120, 600, 975, true},
    {1200, 390, 120, 360, 975, true},   {1440, 150, 120, 120, 1215, true},
    {1680, 150, 1920, 120, 1335, false}, {1920, 390, 2160, 360, 1095, false},
    {1920, 630, 2160, 600, 1095, false}, {1680, 855, 1920, 840, 1335, false},
};

// Makes the object names of repeated controls: "shaSeat" with 3 gives "shaSeat(3)".
QString indexed(const char* name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

QFrame* borderlessFrame(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* frame = Twips::place<QFrame>(parent, name, left, top, width, height);
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

} // namespace

ClientWindow::ClientWindow(Desk& desktop)
    : QWidget(nullptr), desktop_(desktop), client_(desktop.session().client())
{
    setObjectName(QStringLiteral("frmClient"));
    setWindowTitle(QStringLiteral("Quillmoor Client"));

    // The builders run before the connections below because the slots and lambdas use the controls
    // they make.
    buildStatus();
    buildBooster();
    buildRochester();
    buildPack();
    buildPicked();

    lblRound = Twips::place<QLabel>(this, "lblRound", 120, 600, 615, 375);
    lblRound->setAlignment(Qt::AlignCenter);
    QFont roundFont = lblRound->font();
    roundFont.setPointSizeF(13.5);
    roundFont.setBold(true);
    lblRound->setFont(roundFont);

    // The Rochester countdown's place and look, in the window rather than the Rochester table.
    lblBTick = Twips::place<QLabel>(this, "lblBTick", 2640, 4800, 615, 375);
    lblBTick->setFont(QFont(QStringLiteral("Courier New"), 18, QFont::Bold));
    // Stays hidden until showLayout meets a Booster table with a pick time above zero.
    lblBTick->hide();
    const BoosterPicking& booster = client_.booster();
    lblBTick->setText(booster.tickText());
    lblBTick->setEnabled(booster.tickEnabled());
    connect(&booster, &BoosterPicking::tickTextChanged, lblBTick, &QLabel::setText);
    connect(&booster, &BoosterPicking::tickEnabledChanged, lblBTick, &QLabel::setEnabled);

    WindowPlacement::restorePosition(*this, desktop_.session().settings(), kPlacementKey);
    // Only the status area shows until the draft type is known.
    setOuterSizeTwips(kStatusWidth, kStatusHeight);

    const ClientLink& link = client_.link();
    connect(&link, &ClientLink::statusChanged, lblStatus, &QLabel::setText);
    connect(&link, &ClientLink::lightChanged, this, &ClientWindow::showLight);
    connect(&link, &ClientLink::serverClosed, this, &ClientWindow::chatHideWanted);
    connect(&link, &ClientLink::quitFinished, this, &ClientWindow::onQuitFinished);
    connect(&link, &ClientLink::connectionError, this, &ClientWindow::onConnectionError);

    const TableModel& table = client_.table();
    connect(&table, &TableModel::lampChanged, this, &ClientWindow::showLamp);
    // The Rochester table follows the table model on its own.
    connect(&table, &TableModel::seatNameChanged, this,
            [this](int seat, const QString& name) { lblNameB[seat]->setText(name); });
    connect(&table, &TableModel::arrowsChanged, this, [this](bool clockwise, bool counterClockwise) {
        imgCW->setVisible(clockwise);
        imgCCW->setVisible(counterClockwise);
    });
    connect(&table, &TableModel::roundChanged, lblRound, &QLabel::setText);
    connect(&table, &TableModel::layoutChanged, this, &ClientWindow::showLayout);
    connect(&client_, &DraftClient::draftOver, this, &ClientWindow::onDraftOver);
    connect(&client_, &DraftClient::newDraftBegun, this, [this] { show(); });
    connect(&client_, &DraftClient::nameTaken, this, [this] {
        // The host's own player chose its name in the server window, which stays.
        if (!serverWindowShowing())
            emit anotherNameWanted();
    });
    connect(&client_, &DraftClient::rejoinOfferChanged, this, &ClientWindow::showRejoin);
    showRejoin(client_.canRejoin());

    const PackOnDisplay& pack = client_.pack();
    connect(&pack, &PackOnDisplay::rowsChanged, this, &ClientWindow::showPack);
    connect(&pack, &PackOnDisplay::rowRemoved, this, &ClientWindow::removePackRow);
    connect(&pack, &PackOnDisplay::inkChanged, this, &ClientWindow::showInk);
    connect(&pack, &PackOnDisplay::pickOpenChanged, cmdDraft, &QPushButton::setEnabled);
    connect(&pack, &PackOnDisplay::selectedRowChanged, lstPack, [this](int row) { lstPack->setCurrentRow(row); });
    // A pack the player is already looking at needs no flash.
    connect(&pack, &PackOnDisplay::newPackShown, this, [this] {
        if (!isActiveWindow())
            emit flashRequested();
    });
    connect(this, &ClientWindow::flashRequested, this, [this] { QApplication::alert(this); });

    // The signals tell of later changes only, so the present state is drawn once here.
    lblStatus->setText(link.statusText());
    showLight();
    for (int seat = 0; seat < Limits::kSeats; ++seat)
        showLamp(seat);
    showPack();
    showInk();
    cmdDraft->setEnabled(pack.pickOpen());
}

ClientWindow::~ClientWindow() = default;

void ClientWindow::buildStatus()
{
    fraStatus = borderlessFrame(this, "fraStatus", 120, 0, 3135, 495);
    shaLight = Twips::place<CircleShape>(fraStatus, "shaLight", 60, 210, 135, 135);
    lblStatus = Twips::place<QLabel>(fraStatus, "lblStatus", 240, 180, 2775, 255);
    cmdRejoin = Twips::place<QPushButton>(fraStatus, "cmdRejoin", 1980, 90, 1050, 360, QStringLiteral("&Rejoin"));
    cmdRejoin->hide();
    connect(cmdRejoin, &QPushButton::clicked, this, [this] { client_.rejoin(); });
    // Over the foot of the pack list, which shows nothing to pick while the server is lost.
    cmdBuildDeck = Twips::place<QPushButton>(this, "cmdBuildDeck", 960, 3225, 2295, 360,
                                             QStringLiteral("Build a deck from my picks"));
    cmdBuildDeck->hide();
    connect(cmdBuildDeck, &QPushButton::clicked, this, [this] { client_.buildFromPicks(); });
}

// The status gives the Rejoin button its room while the offer stands, so neither covers the other.
void ClientWindow::showRejoin(bool offered)
{
    cmdRejoin->setVisible(offered);
    cmdBuildDeck->setVisible(offered);
    // The pack list is made after this button and so lies above it, covering the same ground from
    // 3225 to 3585; without raise() it would hide the button.
    cmdBuildDeck->raise();
    // With the offer standing the label ends at 240 + 1680 = 1920, 60 short of the button at 1980;
    // without it the label runs on to 3015.
    lblStatus->setGeometry(Twips::rect(240, 180, offered ? 1680 : 2775, 255));
}

void ClientWindow::buildBooster()
{
    fraBooster = borderlessFrame(this, "fraBooster", 0, 3600, 3255, 1215);
    fraBooster->hide();

    for (int seat = 0; seat < Limits::kSeats; ++seat) {
        const BoosterSeat& s = kBoosterSeats[seat];
        shaSeat[seat] = Twips::place<CircleShape>(fraBooster, indexed("shaSeat", seat), s.lampLeft, s.lampTop, 135, 135);
        auto* name = Twips::place<QLabel>(fraBooster, indexed("lblNameB", seat), s.nameLeft, s.nameTop, s.nameWidth, 255);
        // Names on the left half lean towards the ring.
        name->setAlignment((s.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        lblNameB[seat] = name;
    }

    // In the middle of the ring of lamps.
    imgCCW = Twips::place<ArrowImage>(fraBooster, "imgCCW", 1388, 330, 480, 480, false);
    // Both arrows share one place, centred at 1628 by 570 twips, so arrowsChanged has to set the
    // two together. Until it first fires, the counter-clockwise one is the one not hidden.
    imgCW = Twips::place<ArrowImage>(fraBooster, "imgCW", 1388, 330, 480, 480, true);
    imgCW->hide();
}

void ClientWindow::buildRochester()
{
    // Stands at the same place as fraBooster, so showLayout hides one whenever it shows the other.
    auto* table = Twips::place<RochesterTableView>(this, "fraRoch", 0, 3600, RochesterTableView::kWidth,
                                                   RochesterTableView::kHeight);
    table->hide();
    fraRoch = table;

    RochesterPicking& picking = client_.rochester();
    table->follow(picking, client_.table());
    // The picks show only while a finished pack is looked over.
    connect(&picking, &RochesterPicking::pausedChanged, this,
            [this](bool paused) { pickedView->setViewsVisible(paused); });
    connect(&picking, &RochesterPicking::cardWindowHideRequested, this, [this] { desktop_.hide(WindowId::Card); });
}

void ClientWindow::buildPack()
{
    lstPack = Twips::place<QListWidget>(this, "lstPack", 960, 600, 2295, 2985);
    lstPack->setSelectionMode(QAbstractItemView::SingleSelection);
    // All sixteen rows show beside their markers; a long name is cut short, nothing scrolls.
    CaptionFit::fixRows(*lstPack, Limits::kPackEntries);
    connect(lstPack, &QListWidget::itemSelectionChanged, this, &ClientWindow::packSelectionChanged);
    connect(lstPack, &QListWidget::itemPressed, this, &ClientWindow::packPressed);
    connect(lstPack, &QListWidget::itemDoubleClicked, this, &ClientWindow::packDoubleClicked);

    for (int i = 0; i < Limits::kPackEntries; ++i) {
        // The top of 0 is provisional; the next line centres the dot on its row, which needs the
        // row heights already set by fixRows. With a row centre at 60 and a dot 9 pixels high, the
        // top becomes 60 - 4 = 56.
        auto* dot = Twips::place<CircleShape>(this, indexed("shaDot", i), kMarkerLeft, 0, kMarkerSize, kMarkerSize);
        dot->move(dot->x(), CaptionFit::rowRect(*lstPack, i).center().y() - dot->height() / 2);
        dot->setFillColor(kSixteenthMarker);
        // Unfilled and borderless, a dot is not seen; showMarkers turns both on for rows that have
        // a colour group.
        dot->setFilled(false);
        dot->setBordered(false);
        shaDot[i] = dot;
    }

    cmdDraft = Twips::place<QPushButton>(this, "cmdDraft", 120, 960, 615, 2610, QStringLiteral("&Draft"));
    cmdDraft->setEnabled(false);
    connect(cmdDraft, &QPushButton::clicked, this, [this] { client_.MakePick(false); });
}

void ClientWindow::buildPicked()
{
    // The lambda in buildRochester reads pickedView when a pause is reported, so the view must
    // exist before that signal can arrive.
    pickedView = new PickedCardsView(client_.picked(), this);
    connect(pickedView, &PickedCardsView::sortedLinePressed, this, &ClientWindow::sortedLinePressed);

    chkSort = Twips::place<QCheckBox>(this, "chkSort", 3360, 60, 615, 195, QStringLiteral("Sort"));
    chkSort->setChecked(true);
    // Unlike toggled, clicked does not fire for the setChecked above, so this connection passes on
    // only the player's own changes.
    connect(chkSort, &QCheckBox::clicked, pickedView, &PickedCardsView::setSorted);

    chkInfo = Twips::place<QCheckBox>(this, "chkInfo", 5040, 60, 615, 255, QStringLiteral("Info"));
    chkInfo->setChecked(desktop_.session().settings().readFlag(Keys::kShowInfo));
    // Here too setChecked sends no clicked, so restoring the stored flag neither writes it back
    // nor hides the card window.
    connect(chkInfo, &QCheckBox::clicked, this, &ClientWindow::infoClicked);
}

void ClientWindow::showPack()
{
    const PackOnDisplay& pack = client_.pack();
    lstPack->clear();
    lstPack->addItems(pack.names());
    showMarkers();
}

void ClientWindow::removePackRow(int row)
{
    // takeItem hands the item over to the caller, which must delete it; an unknown row gives null,
    // and deleting that does nothing.
    delete lstPack->takeItem(row);
    // What was picked is gone; no other row takes its selection or its highlight.
    lstPack->setCurrentRow(-1);
    lstPack->clearSelection();
    // The rows below the removed one have moved up, so every marker is read again.
    showMarkers();
}

void ClientWindow::showMarkers()
{
    const PackOnDisplay& pack = client_.pack();
    for (int i = 0; i < Limits::kPackEntries; ++i) {
        // A negative group means the row has no marker. Any other value indexes kMarkerColours and
        // must be below Limits::kGroups: group 2 gives green.
        const int group = pack.markerGroup(i);
        CircleShape* dot = shaDot[i];
        dot->setFilled(group >= 0);
        dot->setBordered(group >= 0);
        if (group >= 0)
            dot->setFillColor(kMarkerColours[group]);
    }
}

void ClientWindow::showInk()
{
    QPalette palette = lstPack->palette();
    palette.setColor(QPalette::Text, client_.pack().ink() == PackOnDisplay::Ink::Black ? kInkBlack : kInkGrey);
    lstPack->setPalette(palette);
}

void ClientWindow::packSelectionChanged()
{
    // The selection is read rather than the current row, since a row can be current without being
    // selected; an empty selection becomes -1.
    const QList<QListWidgetItem*> selected = lstPack->selectedItems();
    client_.pack().setSelectedRow(selected.isEmpty() ? -1 : lstPack->row(selected.first()));
}

void ClientWindow::packPressed(QListWidgetItem*)
{
    // Qt updates the selection before it emits itemPressed, so packSelectionChanged has already
    // passed the pressed row to the pack.
    const int row = client_.pack().selectedRow();
    if (!chkInfo->isChecked() || row < 0)
        return;
    placeCardWindow();
    emit cardWanted(client_.pack().cardName(row), client_.table().packSets());
}

void ClientWindow::packDoubleClicked()
{
    // Not while the pick is closed: one card per pack, and none out of turn.
    if (cmdDraft->isEnabled())
        client_.MakePick(false);
}

void ClientWindow::sortedLinePressed(const QString& line)
{
    if (!chkInfo->isChecked())
        return;
    // The window is placed for any pressed line, but only a card line is looked up.
    placeCardWindow();
    if (PickedCards::isCardLine(line))
        emit cardWanted(line, client_.table().packSets());
}

void ClientWindow::infoClicked(bool ticked)
{
    desktop_.session().settings().writeFlag(Keys::kShowInfo, ticked);
    // Ticking shows nothing by itself; a card comes with the next press on a line.
    if (!ticked)
        desktop_.hide(WindowId::Card);
}

// The offset is 5865 + 240 = 6105 twips; at 15 twips to the pixel that is 407, so a client window
// at x 100 puts the card at 507.
void ClientWindow::placeCardWindow() { emit cardWindowPlaced(QPoint(x() + Twips::px(kCardWindowOffset), y())); }

void ClientWindow::setOuterSizeTwips(int width, int height)
{
    setFixedSize(WindowPlacement::clientSizeOf(width, height));
}

QSize ClientWindow::outerSizeTwips() const { return WindowPlacement::outerSizeTwips(*this); }

void ClientWindow::savePlacement()
{
    // Only the position is stored, as the size follows from the layout.
    WindowPlacement::savePosition(*this, desktop_.session().settings(), kPlacementKey);
}

void ClientWindow::keepStoredPlacement(Settings& settings) { WindowPlacement::keepPosition(settings, kPlacementKey); }

void ClientWindow::startConnection(const QString& name, const QString& host, quint16 port)
{
    client_.startConnection(name, host, port);
    show();
}

void ClientWindow::showLight()
{
    switch (client_.link().light()) {
    case ClientLink::Light::Red:
        shaLight->setFillColor(kLightRed);
        break;
    case ClientLink::Light::Green:
        shaLight->setFillColor(kLightGreen);
        break;
    case ClientLink::Light::DarkGreen:
        shaLight->setFillColor(kLightDarkGreen);
        break;
    }
}

void ClientWindow::showLamp(int seat)
{
    // The seat comes from a signal and indexes shaSeat, so anything outside 0 to kSeats - 1 is
    // dropped.
    if (seat < 0 || seat >= Limits::kSeats)
        return;
    const TableModel& table = client_.table();
    switch (table.lamp(seat)) {
    case TableModel::Lamp::Empty:
        shaSeat[seat]->setFillColor(kLampEmpty);
        break;
    case TableModel::Lamp::Waiting:
        shaSeat[seat]->setFillColor(kLampWaiting);
        break;
    case TableModel::Lamp::Picked:
        shaSeat[seat]->setFillColor(kLampPicked);
        break;
    }
    shaSeat[seat]->setBorderColor(table.hasOwnBorder(seat) ? kOwnSeatBorder : kLampBorder);
}

void ClientWindow::showLayout()
{
    switch (client_.table().layout()) {
    case TableModel::Layout::Status:
        // The tables start 3600 twips down, so a window 975 high cuts them off without hiding
        // them. The width is 5865 while the table model says wide, otherwise 3450.
        setOuterSizeTwips(client_.table().wide() ? kDraftWidth : kStatusWidth, kStatusHeight);
        break;
    case TableModel::Layout::Booster:
        // With boosterSeconds at 30 the window is 5640 high and lblBTick shows at 4800; at 0 it is
        // 5145 high and the countdown is hidden.
        setOuterSizeTwips(kDraftWidth, client_.table().boosterSeconds() > 0 ? kTimedBoosterHeight : kBoosterHeight);
        lblBTick->setVisible(client_.table().boosterSeconds() > 0);
        fraBooster->show();
        fraRoch->hide();
        pickedView->setListsHeight(kPickedListsHeight);
        break;
    case TableModel::Layout::Rochester:
        setOuterSizeTwips(kDraftWidth, kRochesterHeight);
        fraBooster->hide();
        // The Rochester table has a countdown of its own in this place.
        lblBTick->hide();
        fraRoch->show();
        // No picked cards show while a Rochester pack is being drafted.
        pickedView->setViewsVisible(false);
        break;
    }
}

// A showing server window means this player is the host; leaving the client must then not end the
// program, since the server runs in it.
bool ClientWindow::serverWindowShowing() const { return desktop_.isShowing(WindowId::Server); }

void ClientWindow::onDraftOver()
{
    // Listeners are told before this window hides. Once it is hidden, onConnectionError finds it
    // not visible and does no more than show its message.
    emit draftOver();
    hide();
}

// Last step of leaving: closeEvent asked, client_.quit() began the close, and the link now reports
// it finished. A host's client only hides, so the server window carries on.
void ClientWindow::onQuitFinished()
{
    // The usual way out keeps the places the player gave the windows.
    if (!serverWindowShowing()) {
        desktop_.endProgram(true);
        return;
    }
    hide();
    emit chatHideWanted();
}

void ClientWindow::onConnectionError()
{
    if (desktop_.hasEnded())
        return;
    // After the draft the window is already gone and the deck builder carries on.
    const bool inUse = isVisible();
    // Whether the window was in use is read beforehand, because that may change while the message
    // is up.
    desktop_.prompter().inform(this, kTitle, kConnectionError);
    if (!inUse)
        return;
    // In a running draft the seat drafts on at the server: the window stays, offering Rejoin.
    if (client_.canRejoin())
        return;
    // Reached only when the window was in use and no rejoin is on offer, so there is no seat to
    // come back to.
    desktop_.hide(WindowId::Card);
    hide();
    emit chatHideWanted();
    // The host's server carries on; a joining player may try again.
    if (!serverWindowShowing())
        emit reconnectWanted();
}

void ClientWindow::closeEvent(QCloseEvent* event)
{
    if (desktop_.hasEnded()) {
        event->accept();
        return;
    }
    desktop_.hide(WindowId::Card);
    if (!client_.isClosed()) {
        // Leaving is confirmed; the window goes only when the close timer has run.
        event->ignore();
        const QString question = client_.inDraft() ? kAreYouSure + QLatin1Char('\n') + kSeatDraftsOn : kAreYouSure;
        // A yes only starts the quit, and onQuitFinished later hides the window or ends the
        // program. A no leaves everything but the card window as it was.
        if (desktop_.prompter().ask(this, kTitle, question))
            client_.quit();
        return;
    }
    // Here the client is already closed, so the window goes at once, and without a server window
    // the program ends with it.
    emit chatHideWanted();
    event->accept();
    if (!serverWindowShowing())
        desktop_.endProgram(true);
}
