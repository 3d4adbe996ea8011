#include "gui/client/ClientWindow.h"

#include "core/Session.h"
#include "core/chat/ChatLog.h"
#include "gui/chat/ChatWindow.h"
#include "core/client/DraftClient.h"
#include "core/client/PickedCards.h"
#include "gui/client/PickedCardsView.h"
#include "gui/client/RochesterTableView.h"
#include "core/client/RochesterPicking.h"
#include "gui/client/Shapes.h"
#include "gui/cards/CardWindow.h"
#include "gui/server/DraftInfoWindow.h"
#include "gui/server/ServerWindow.h"
#include "gui/shell/Desktop.h"
#include "gui/shell/Prompter.h"
#include "core/shell/Settings.h"
#include "core/shell/Titles.h"
#include "gui/shell/Twips.h"
#include "gui/shell/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

const QString ClientWindow::kTitle = Titles::kProgram;
const QString ClientWindow::kAreYouSure = QStringLiteral("Are you sure?");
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
const QColor kMarkerColours[8] = {
    {0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {170, 108, 0}, {255, 255, 0}, {208, 192, 192},
};
const QColor kSixteenthMarker(192, 192, 192);
const QColor kInkBlack(0, 0, 0);
const QColor kInkGrey(128, 128, 128);

// The markers stand beside the list's rows; a sixteenth entry's marker sits apart below.
constexpr int kMarkerLeft = 780;
constexpr int kMarkerTops[15] = {640, 840, 1040, 1250, 1440, 1630, 1830, 2020, 2220, 2420, 2610, 2800, 3000, 3200, 3390};
constexpr int kSixteenthMarkerLeft = 0, kSixteenthMarkerTop = 3480;
constexpr int kMarkerSize = 135;

const QString kShowInfoSection = QStringLiteral("Client");
const QString kShowInfoKey = QStringLiteral("ShowInfo");

struct BoosterSeat {
    int lampLeft, lampTop, nameLeft, nameTop, nameWidth;
    bool rightAligned;
};
// Seats run clockwise: 0 to 3 up the left half, 4 to 7 down the right half.
constexpr BoosterSeat kBoosterSeats[8] = {
    {1440, 855, 120, 840, 1215, true},  {1200, 630, 120, 600, 975, true},
    {1200, 390, 120, 360, 975, true},   {1440, 150, 120, 120, 1215, true},
    {1680, 150, 1920, 120, 1335, false}, {1920, 390, 2160, 360, 1095, false},
    {1920, 630, 2160, 600, 1095, false}, {1680, 855, 1920, 840, 1335, false},
};

QString indexed(const char* name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

QFrame* borderlessFrame(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

} // namespace

ClientWindow::ClientWindow(Desktop& desktop)
    : QWidget(nullptr), desktop_(desktop), client_(desktop.session().client())
{
    setObjectName(QStringLiteral("frmClient"));
    setWindowTitle(QStringLiteral("Quillmoor Client"));

    buildStatus();
    buildBooster();
    buildRochester();
    buildPack();
    buildPicked();

    lblRound = new QLabel(this);
    lblRound->setObjectName(QStringLiteral("lblRound"));
    lblRound->setGeometry(Twips::rect(120, 600, 615, 375));
    lblRound->setAlignment(Qt::AlignCenter);
    QFont roundFont = lblRound->font();
    roundFont.setPointSizeF(13.5);
    roundFont.setBold(true);
    lblRound->setFont(roundFont);

    WindowPlacement::restorePosition(*this, desktop_.session().settings(), QStringLiteral("Client"));
    // Only the status area shows until the draft type is known.
    setOuterSizeTwips(kStatusWidth, kStatusHeight);

    ChatLog& chat = desktop_.session().chatLog();
    connect(&chat, &ChatLog::showRequested, this, [this] { desktop_.get<ChatWindow>().show(); });

    connect(&client_, &DraftClient::statusChanged, lblStatus, &QLabel::setText);
    connect(&client_, &DraftClient::lightChanged, this, &ClientWindow::showLight);
    connect(&client_, &DraftClient::lampChanged, this, &ClientWindow::showLamp);
    connect(&client_, &DraftClient::seatNameChanged, this, [this](int seat, const QString& name) {
        lblNameB[seat]->setText(name);
        lblNameR[seat]->setText(name);
    });
    connect(&client_, &DraftClient::rochesterNameEnabledChanged, this,
            [this](int seat, bool enabled) { lblNameR[seat]->setEnabled(enabled); });
    connect(&client_, &DraftClient::arrowsChanged, this, [this](bool clockwise, bool counterClockwise) {
        imgCW->setVisible(clockwise);
        imgCCW->setVisible(counterClockwise);
    });
    connect(&client_, &DraftClient::roundChanged, lblRound, &QLabel::setText);
    connect(&client_, &DraftClient::countdownShownChanged, lblTick, &QLabel::setVisible);
    connect(&client_, &DraftClient::layoutChanged, this, &ClientWindow::showLayout);
    connect(&client_, &DraftClient::draftOver, this, &ClientWindow::onDraftOver);
    connect(&client_, &DraftClient::serverClosed, this, &ClientWindow::hideChatWindow);
    connect(&client_, &DraftClient::quitFinished, this, &ClientWindow::onQuitFinished);
    connect(&client_, &DraftClient::connectionError, this, &ClientWindow::onConnectionError);

    connect(&client_, &DraftClient::packChanged, this, &ClientWindow::showPack);
    connect(&client_, &DraftClient::packRowRemoved, this, &ClientWindow::removePackRow);
    connect(&client_, &DraftClient::packInkChanged, this, &ClientWindow::showInk);
    connect(&client_, &DraftClient::pickEnabledChanged, cmdDraft, &QPushButton::setEnabled);
    connect(&client_, &DraftClient::selectedRowChanged, lstPack, [this](int row) { lstPack->setCurrentRow(row); });
    connect(&client_, &DraftClient::flashRequested, this, [this] {
        if (flashWindow)
            flashWindow();
    });
    flashWindow = [this] { QApplication::alert(this); };

    if (CardWindow* card = desktop_.existing<CardWindow>())
        wireCardWindow(*card);

    lblStatus->setText(client_.statusText());
    showLight();
    for (int seat = 0; seat < 8; ++seat)
        showLamp(seat);
    showPack();
    showInk();
    cmdDraft->setEnabled(client_.pickEnabled());
}

ClientWindow::~ClientWindow() = default;

void ClientWindow::buildStatus()
{
    fraStatus = borderlessFrame("fraStatus", this);
    fraStatus->setGeometry(Twips::rect(120, 0, 3135, 495));

    shaLight = new CircleShape(fraStatus);
    shaLight->setObjectName(QStringLiteral("shaLight"));
    shaLight->setGeometry(Twips::rect(60, 210, 135, 135));

    lblStatus = new QLabel(fraStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(Twips::rect(240, 180, 2775, 255));
}

void ClientWindow::buildBooster()
{
    fraBooster = borderlessFrame("fraBooster", this);
    fraBooster->setGeometry(Twips::rect(0, 3600, 3255, 1215));
    fraBooster->hide();

    for (int seat = 0; seat < 8; ++seat) {
        const BoosterSeat& s = kBoosterSeats[seat];
        auto* lamp = new CircleShape(fraBooster);
        lamp->setObjectName(indexed("shaSeat", seat));
        lamp->setGeometry(Twips::rect(s.lampLeft, s.lampTop, 135, 135));
        shaSeat[seat] = lamp;

        auto* name = new QLabel(fraBooster);
        name->setObjectName(indexed("lblNameB", seat));
        name->setGeometry(Twips::rect(s.nameLeft, s.nameTop, s.nameWidth, 255));
        // Names on the left half lean towards the ring.
        name->setAlignment((s.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        lblNameB[seat] = name;
    }

    // In the middle of the ring of lamps.
    const QRect arrows = Twips::rect(1388, 330, 480, 480);
    imgCCW = new ArrowImage(false, fraBooster);
    imgCCW->setObjectName(QStringLiteral("imgCCW"));
    imgCCW->setGeometry(arrows);
    imgCW = new ArrowImage(true, fraBooster);
    imgCW->setObjectName(QStringLiteral("imgCW"));
    imgCW->setGeometry(arrows);
    imgCW->hide();
}

void ClientWindow::buildRochester()
{
    auto* table = Twips::place<RochesterTableView>(this, "fraRoch", 0, 3600, RochesterTableView::kWidth,
                                                   RochesterTableView::kHeight);
    table->hide();
    fraRoch = table;
    lblNameR = table->lblNameR;
    txtLastPick = table->txtLastPick;
    lblTick = table->lblTick;
    lstHistory = table->lstHistory;
    cmdOK = table->cmdOK;
    RochesterPicking& picking = client_.rochester();
    table->follow(picking);
    connect(&picking, &RochesterPicking::pickedViewsVisibleChanged, this,
            [this](bool visible) { pickedView->setViewsVisible(visible); });
    connect(&picking, &RochesterPicking::cardWindowHideRequested, this, [this] {
        if (CardWindow* card = desktop_.existing<CardWindow>())
            card->hide();
    });
}

void ClientWindow::buildPack()
{
    lstPack = new QListWidget(this);
    lstPack->setObjectName(QStringLiteral("lstPack"));
    lstPack->setGeometry(Twips::rect(960, 600, 2295, 2985));
    lstPack->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(lstPack, &QListWidget::itemSelectionChanged, this, &ClientWindow::packSelectionChanged);
    connect(lstPack, &QListWidget::itemPressed, this, &ClientWindow::packPressed);
    connect(lstPack, &QListWidget::itemDoubleClicked, this, &ClientWindow::packDoubleClicked);

    for (int i = 0; i < PackDisplay::kEntries; ++i) {
        auto* dot = new CircleShape(this);
        dot->setObjectName(indexed("shaDot", i));
        if (i < 15)
            dot->setGeometry(Twips::rect(kMarkerLeft, kMarkerTops[i], kMarkerSize, kMarkerSize));
        else
            dot->setGeometry(Twips::rect(kSixteenthMarkerLeft, kSixteenthMarkerTop, kMarkerSize, kMarkerSize));
        dot->setFillColor(kSixteenthMarker);
        dot->setFilled(false);
        dot->setBordered(false);
        shaDot[i] = dot;
    }

    cmdDraft = new QPushButton(QStringLiteral("&Draft"), this);
    cmdDraft->setObjectName(QStringLiteral("cmdDraft"));
    cmdDraft->setGeometry(Twips::rect(120, 960, 615, 2610));
    cmdDraft->setEnabled(false);
    connect(cmdDraft, &QPushButton::clicked, this, [this] { client_.MakePick(false); });
}

void ClientWindow::buildPicked()
{
    pickedView = new PickedCardsView(client_.picked(), this);
    connect(pickedView, &PickedCardsView::sortedLinePressed, this, &ClientWindow::sortedLinePressed);

    chkSort = new QCheckBox(QStringLiteral("Sort"), this);
    chkSort->setObjectName(QStringLiteral("chkSort"));
    chkSort->setGeometry(Twips::rect(3360, 60, 615, 195));
    chkSort->setChecked(true);
    connect(chkSort, &QCheckBox::clicked, pickedView, &PickedCardsView::setSorted);

    chkInfo = new QCheckBox(QStringLiteral("Info"), this);
    chkInfo->setObjectName(QStringLiteral("chkInfo"));
    chkInfo->setGeometry(Twips::rect(5040, 60, 615, 255));
    // Only "0" turns the details off; anything else reads as the default, on.
    chkInfo->setChecked(desktop_.session().settings().read(kShowInfoSection, kShowInfoKey) != QLatin1String("0"));
    connect(chkInfo, &QCheckBox::clicked, this, &ClientWindow::infoClicked);
}

CardWindow& ClientWindow::cardWindow()
{
    CardWindow& card = desktop_.get<CardWindow>();
    wireCardWindow(card);
    return card;
}

void ClientWindow::wireCardWindow(CardWindow& card)
{
    if (cardWindowWired_)
        return;
    cardWindowWired_ = true;
    QPointer<ClientWindow> self(this);
    card.clientWindow = [self]() -> QWidget* { return self.data(); };
    connect(&card, &CardWindow::dismissed, this, [this] { setEnabled(true); });
}

void ClientWindow::showPack()
{
    const PackDisplay& pack = client_.pack();
    lstPack->clear();
    lstPack->addItems(pack.names());
    showMarkers();
}

void ClientWindow::removePackRow(int row)
{
    delete lstPack->takeItem(row);
    // What was picked is gone; no other row takes its selection.
    lstPack->clearSelection();
    showMarkers();
}

void ClientWindow::showMarkers()
{
    const PackDisplay& pack = client_.pack();
    for (int i = 0; i < PackDisplay::kEntries; ++i) {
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
    palette.setColor(QPalette::Text, client_.packInk() == DraftClient::Ink::Black ? kInkBlack : kInkGrey);
    lstPack->setPalette(palette);
}

void ClientWindow::packSelectionChanged()
{
    const QList<QListWidgetItem*> selected = lstPack->selectedItems();
    client_.setSelectedRow(selected.isEmpty() ? -1 : lstPack->row(selected.first()));
}

void ClientWindow::packPressed(QListWidgetItem*)
{
    const int row = client_.selectedRow();
    if (!chkInfo->isChecked() || row < 0)
        return;
    placeCardWindow();
    cardWindow().Card(client_.pack().cardName(row), client_.packSets());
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
    placeCardWindow();
    if (PickedCards::isCardLine(line))
        cardWindow().Card(line, client_.packSets());
}

void ClientWindow::infoClicked(bool ticked)
{
    desktop_.session().settings().write(kShowInfoSection, kShowInfoKey,
                                        ticked ? QStringLiteral("1") : QStringLiteral("0"));
    if (!ticked) {
        if (CardWindow* card = desktop_.existing<CardWindow>())
            card->hide();
    }
}

void ClientWindow::placeCardWindow()
{
    cardWindow().move(x() + Twips::px(kCardWindowOffset), y());
}

void ClientWindow::setOuterSizeTwips(int width, int height)
{
    setFixedSize(Twips::size(width - kFrameWidth, height - kFrameHeight));
}

QSize ClientWindow::outerSizeTwips() const
{
    return QSize(qRound(Twips::fromPx(width())) + kFrameWidth, qRound(Twips::fromPx(height())) + kFrameHeight);
}

void ClientWindow::savePlacement()
{
    WindowPlacement::savePosition(*this, desktop_.session().settings(), QStringLiteral("Client"));
}

void ClientWindow::startConnection(const QString& name, const QString& host, quint16 port)
{
    client_.startConnection(name, host, port);
    show();
}

void ClientWindow::showLight()
{
    switch (client_.light()) {
    case DraftClient::Light::Red:
        shaLight->setFillColor(kLightRed);
        break;
    case DraftClient::Light::Green:
        shaLight->setFillColor(kLightGreen);
        break;
    case DraftClient::Light::DarkGreen:
        shaLight->setFillColor(kLightDarkGreen);
        break;
    }
}

void ClientWindow::showLamp(int seat)
{
    if (seat < 0 || seat >= 8)
        return;
    switch (client_.lamp(seat)) {
    case DraftClient::Lamp::Empty:
        shaSeat[seat]->setFillColor(kLampEmpty);
        break;
    case DraftClient::Lamp::Waiting:
        shaSeat[seat]->setFillColor(kLampWaiting);
        break;
    case DraftClient::Lamp::Picked:
        shaSeat[seat]->setFillColor(kLampPicked);
        break;
    }
    shaSeat[seat]->setBorderColor(client_.hasOwnBorder(seat) ? kOwnSeatBorder : kLampBorder);
}

void ClientWindow::showLayout()
{
    switch (client_.layout()) {
    case DraftClient::Layout::Status:
        setOuterSizeTwips(client_.wide() ? kDraftWidth : kStatusWidth, kStatusHeight);
        break;
    case DraftClient::Layout::Booster:
        setOuterSizeTwips(kDraftWidth, kBoosterHeight);
        fraBooster->show();
        fraRoch->hide();
        pickedView->setListsHeight(kPickedListsHeight);
        break;
    case DraftClient::Layout::Rochester:
        setOuterSizeTwips(kDraftWidth, kRochesterHeight);
        fraBooster->hide();
        fraRoch->show();
        // No picked cards show while a Rochester pack is being drafted.
        pickedView->setViewsVisible(false);
        break;
    }
}

bool ClientWindow::serverWindowShowing() const { return desktop_.isShowing<ServerWindow>(); }

void ClientWindow::hideChatWindow()
{
    if (ChatWindow* chat = desktop_.existing<ChatWindow>())
        chat->hide();
}

void ClientWindow::onDraftOver()
{
    if (showDeckBuilder)
        showDeckBuilder();
    desktop_.get<DraftInfoWindow>().show();
    hide();
}

void ClientWindow::onQuitFinished()
{
    hide();
    hideChatWindow();
    if (!serverWindowShowing())
        desktop_.endProgram(false);
}

void ClientWindow::onConnectionError()
{
    desktop_.prompter().inform(this, kTitle, kConnectionError);
    desktop_.endProgram(false);
}

void ClientWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        client_.setHasFocus(isActiveWindow());
    QWidget::changeEvent(event);
}

void ClientWindow::closeEvent(QCloseEvent* event)
{
    if (desktop_.hasEnded()) {
        event->accept();
        return;
    }
    if (CardWindow* card = desktop_.existing<CardWindow>())
        card->hide();
    if (!client_.isClosed()) {
        // Leaving is confirmed; the window goes only when the close timer has run.
        event->ignore();
        if (desktop_.prompter().ask(this, kTitle, kAreYouSure))
            client_.quit();
        return;
    }
    hideChatWindow();
    event->accept();
    if (!serverWindowShowing())
        desktop_.endProgram(true);
}
