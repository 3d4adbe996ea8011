/*
 * Runs the host's side of a draft: the host's input becomes calls on the session's DraftServer,
 * and the server's signals are mirrored back into the controls. The constructor builds the
 * controls, wires the server and then loads the stored settings, each step needing the widgets of
 * the one before. openPort() starts listening and may resume an interrupted draft, startDraft()
 * hands over the collected DraftSetup, and lockSetup() and unlockSetup() follow the server into a
 * draft and back to the lobby. Both draft types' timer values live in timers_, which
 * switchingType_ guards while the controls change type.
 */
#include "gui/server/ServerWindow.h"

#include "core/Session.h"
#include "core/chat/ChatLog.h"
#include "core/cards/SetData.h"
#include "gui/server/SeatFixingWindow.h"
#include "gui/server/ActivityLight.h"
#include "core/server/DraftJournal.h"
#include "core/server/DraftServer.h"
#include "core/server/HostRequest.h"
#include "gui/base/CaptionFit.h"
#include "gui/base/Prompter.h"
#include "core/shell/Settings.h"
#include "core/shell/Titles.h"
#include "gui/base/Twips.h"
#include "gui/base/WindowPlacement.h"

#include <QCheckBox>

#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>


const QString ServerWindow::kCaption = QStringLiteral("Quillmoor Server");
const QString ServerWindow::kQuitOpen = QStringLiteral("Quit? Some connections are still open.");
const QString ServerWindow::kAwayMarker = QStringLiteral(" (away)");
const QString ServerWindow::kLogsWritten = QStringLiteral("The draft logs are in ");
const QString ServerWindow::kLogsFailed = QStringLiteral("The draft logs could not be written: ");
const QString ServerWindow::kContinueDraft = QStringLiteral("Continue the draft that was interrupted at pack %1, pick %2?");
const QString ServerWindow::kWaitingMarker = QStringLiteral(" (waiting %1 s)");
const QString ServerWindow::kStartTimedAnyway = QStringLiteral("Start with the pick timer anyway? (No: start untimed)");

QString ServerWindow::consentQuestion(const QString& name, int seatNumber)
{
    return QStringLiteral("%1 wants to take back seat %2 \u2014 allow?").arg(name).arg(seatNumber);
}

QString ServerWindow::refusalNotice(const QString& name, const QString& address)
{
    // Both values go in with one arg() call, so a name that itself contains something like %2 is
    // inserted as typed and not taken for a place marker.
    return QStringLiteral("A return for %1's seat from %2 was refused.").arg(name, address);
}

const QString ServerWindow::kStartCaption = QStringLiteral("Start Draft");
const QString ServerWindow::kNewDraftCaption = QStringLiteral("&New Draft");
const QString ServerWindow::kAwaitingCodes =
    QStringLiteral("The draft is over; waiting for the security codes. New Draft starts another.");
const QString ServerWindow::kDraftIsOver = QStringLiteral("The draft is over. New Draft starts another.");

namespace {

const QString kPlacementKey = QStringLiteral("Server");  // "Forms" "Server"

// Layout, in twips.
constexpr int kRowTwips = 195;       // one row of the player list
constexpr int kListTop = 1005;
constexpr int kListLeft = 360;
constexpr int kLightSize = 135;
constexpr int kLightLeft = 150;
constexpr int kPackRowTop = 255;
constexpr int kPackRowStep = 300;

const QColor kCardFace(250, 246, 232);
const QColor kCardEdge(96, 72, 40);
const QColor kCardBack(120, 40, 30);

// Image1: a small fan of three cards.
QPixmap cardFan(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything scales with the height. At 30 pixels a card is 15 wide and 21.6 high, and the
    // pivot lies 27.6 down, so the cards turn about one point near the bottom edge.
    const QSizeF card(size.height() * 0.5, size.height() * 0.72);
    const QPointF pivot(size.width() / 2.0, size.height() * 0.92);
    const double angles[] = {-22.0, 0.0, 22.0};
    // The cards are drawn from left to right, so each overlaps the one before. The middle card is
    // the one drawn with its face; save() and restore() keep one card's rotation from adding to
    // the next.
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(pivot);
        p.rotate(angles[i]);
        // The origin is the pivot here, so the card stands above it with its lower edge 2 pixels
        // away.
        const QRectF r(-card.width() / 2, -card.height() - 2, card.width(), card.height());
        p.setPen(QPen(kCardEdge, 1));
        p.setBrush(i == 1 ? kCardFace : kCardBack);
        p.drawRoundedRect(r, 2, 2);
        p.restore();
    }
    return pixmap;
}

} // namespace

ServerWindow::ServerWindow(Desk& desktop)
    : QWidget(nullptr), desktop_(desktop), server_(desktop.session().server())
{
    setObjectName(QStringLiteral("frmServer"));
    setWindowTitle(kCaption);
    setFixedSize(Twips::size(7230, 2895));
    // -1 means that a slot has no waiting mark. 0 is a real waiting time and does get one, see
    // rowText().
    waited_.fill(-1);

    buildConnectionSide();
    buildDraftOptions();
    wireServer();
    load();
}

ServerWindow::~ServerWindow()
{
    // The server is reached through the session and not owned here, so it may go on sending
    // signals. They are cut before the child widgets are deleted, or a late one would reach
    // controls that are gone.
    server_.rejoin().disconnect(this);
    server_.disconnect(this);
    server_.players().disconnect(this);
    server_.console().disconnect(this);
    server_.logs().disconnect(this);
}

void ServerWindow::buildConnectionSide()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    lblPortQ = Twips::place<QLabel>(this, "lblPortQ", 120, 165, 375, 255, QStringLiteral("Port"));

    txtPort = Twips::place<QLineEdit>(this, "txtPort", 540, 120, 735, 315, QStringLiteral("5252"));
    // Also cuts a longer stored port when load() sets the text. Nothing here insists on digits;
    // HostRequest::check() judges the text in openPort().
    txtPort->setMaxLength(4);
    txtPort->setFont(fixed);
    lblPortQ->setBuddy(txtPort);

    cmdOpenPort = Twips::place<QPushButton>(this, "cmdOpenPort", 1380, 105, 1095, 345, QStringLiteral("&Listen"));

    Image1 = Twips::place<QLabel>(this, "Image1", 2640, 45, 540, 450);
    Image1->setPixmap(cardFan(Image1->size()));

    chkClient = Twips::place<QCheckBox>(this, "chkClient", 120, 570, 1335, 285, QStringLiteral("Run &Client :"));
    chkClient->setChecked(true);

    txtName = Twips::place<QLineEdit>(this, "txtName", 1500, 555, 1680, 315);
    txtName->setMaxLength(12);
    txtName->setFont(fixed);

    lstNames = new QListWidget(this);
    lstNames->setObjectName(QStringLiteral("lstNames"));
    lstNames->setSelectionMode(QAbstractItemView::SingleSelection);
    lstNames->setUniformItemSizes(true);
    lstNames->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstNames->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // There is one row for each slot, and showRow() only changes texts, so the row number stays
    // equal to the slot index. The lights beside the list depend on that too.
    for (int i = 0; i < DraftServer::kSlots; ++i) {
        auto* item = new QListWidgetItem(PlayerTable::kFreeRow, lstNames);
        // The fixed row height is what the list's own height and the places of the lights are
        // computed from.
        item->setSizeHint(QSize(0, Twips::px(kRowTwips)));
    }
    const int frame = lstNames->frameWidth();
    // The rows plus the frame above and below: all rows fit, which the list needs because its
    // scroll bars are switched off.
    lstNames->setGeometry(QRect(Twips::px(kListLeft), Twips::px(kListTop),
                                Twips::px(1935), DraftServer::kSlots * Twips::px(kRowTwips) + 2 * frame));

    const int row = Twips::px(kRowTwips);
    const int light = Twips::px(kLightSize);
    for (int i = 0; i < DraftServer::kSlots; ++i) {
        shaLight[i] = new ActivityLight(this);
        shaLight[i]->setObjectName(QStringLiteral("shaLight(%1)").arg(i));
        // Centres the light on row i: down past the list's top and frame, then i rows, then half
        // of what the light leaves free. With 13 pixel rows and 9 pixel lights that last part is
        // (13 - 9) / 2 = 2.
        shaLight[i]->setGeometry(Twips::px(kLightLeft), lstNames->y() + frame + i * row + (row - light) / 2, light,
                                 light);
        shaLight[i]->hide();
    }

    cmdPing = Twips::place<QPushButton>(this, "cmdPing", 2400, 1005, 780, 345, QStringLiteral("&Ping"));
    cmdPing->setEnabled(false);

    txtPing = Twips::place<QLineEdit>(this, "txtPing", 2400, 1410, 780, 315);
    txtPing->setFont(fixed);
    txtPing->setEnabled(false);

    cmdKick = Twips::place<QPushButton>(this, "cmdKick", 2400, 1815, 780, 345, QStringLiteral("&Kick"));
    // Kick acts on the selected row: with none selected it has nobody to remove.
    cmdKick->setEnabled(false);

    chkSilence = Twips::place<QCheckBox>(this, "chkSilence", 2400, 2280, 960, 285, QStringLiteral("&Silence"));

    connect(chkClient, &QCheckBox::toggled, txtName, &QWidget::setEnabled);
    connect(cmdOpenPort, &QPushButton::clicked, this, &ServerWindow::openPort);
    connect(lstNames, &QListWidget::currentRowChanged, this, [this](int r) {
        server_.console().selectRow(r);
        showKickEnabled();
    });
    connect(lstNames, &QListWidget::clicked, this, &ServerWindow::namesClicked);
    // The selection can change while the current row stays the same, as when a row that became
    // current through focus is then clicked, so Kick follows both signals.
    connect(lstNames, &QListWidget::itemSelectionChanged, this, &ServerWindow::showKickEnabled);
    connect(cmdPing, &QPushButton::clicked, this, [this] { server_.console().ping(); });
    connect(cmdKick, &QPushButton::clicked, this, [this] { server_.console().kick(); });
    // clicked fires for the host's action but not for setChecked(), so a state coming from the
    // server or from load() is not sent back to it.
    connect(chkSilence, &QCheckBox::clicked, this, [this](bool on) { server_.setSilence(on); });
}

void ServerWindow::buildDraftOptions()
{
    fraDraft = Twips::place<QGroupBox>(this, "fraDraft", 3420, 60, 1710, 2115, QStringLiteral("Draft Info"));

    optBooster = Twips::place<QRadioButton>(fraDraft, "optBooster", 120, 270, 1140, 255, QStringLiteral("&Booster"));
    optRochester =
        Twips::place<QRadioButton>(fraDraft, "optRochester", 120, 555, 1140, 255, QStringLiteral("&Rochester"));

    chkTimed = Twips::place<QCheckBox>(fraDraft, "chkTimed", 120, 840, 900, 255, QStringLiteral("&Timed"));
    chkTimed->setChecked(true);
    // Connected after the default tick, so that this tick is not recorded in timers_ as a choice
    // of the host.
    connect(chkTimed, &QCheckBox::toggled, this, &ServerWindow::timedClicked);

    lblSecs = Twips::place<QLabel>(fraDraft, "lblSecs", 1020, 840, 330, 255);
    lblSecs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The top of the bar is 30 seconds, the bottom 1 second.
    vsbSecs = Twips::place<QScrollBar>(fraDraft, "vsbSecs", 1395, 270, 240, 1080, Qt::Vertical);
    vsbSecs->setRange(0, kSecsMax);
    vsbSecs->setPageStep(5);
    // showSecs() asks optRochester and writes to lblSecs, so both must exist before the bar can
    // emit a value.
    connect(vsbSecs, &QScrollBar::valueChanged, this, &ServerWindow::showSecs);
    vsbSecs->setValue(DraftSetup().timeValue);  // 5 seconds
    // setValue() emits nothing when the bar already stands at that value, so the label is filled
    // by hand.
    showSecs(vsbSecs->value());

    chkFixSeats = Twips::place<QCheckBox>(fraDraft, "chkFixSeats", 120, 1410, 1515, 255, QStringLiteral("&Fix Seats"));

    chkReal = Twips::place<QCheckBox>(fraDraft, "chkReal", 120, 1725, 1515, 255, QStringLiteral("Try &real packs"));

    // In the row beside the timer's bar that the options leave free.
    lblPackSize = Twips::place<QLabel>(fraDraft, "lblPackSize", 120, 1125, 750, 255, QStringLiteral("C&ube pack"));
    spnPackSize = Twips::place<QSpinBox>(fraDraft, "spnPackSize", 885, 1095, 465, 300);
    // The frame leaves no room for arrows beside two digits: typed, or the arrow keys and wheel.
    spnPackSize->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spnPackSize->setAlignment(Qt::AlignRight);
    spnPackSize->setRange(DraftSetup::kMinCubePackSize, DraftSetup::kMaxCubePackSize);
    spnPackSize->setValue(DraftSetup().cubePackSize);
    lblPackSize->setBuddy(spnPackSize);

    // The two types exclude each other, so listening to one button catches a change in either
    // direction.
    connect(optBooster, &QRadioButton::toggled, this, &ServerWindow::draftTypeChosen);
    optBooster->setChecked(true);
    draftTypeChosen();
    connect(chkReal, &QCheckBox::clicked, this, [this](bool on) { server_.setRealPacks(on); });

    // Radio buttons exclude each other within one parent. The pack options have their own group
    // box, so choosing a pack count does not clear the draft type.
    fraPacks = Twips::place<QGroupBox>(this, "fraPacks", 5220, 60, 1890, 2115, QStringLiteral("Packs"));
    for (int i = 0; i < kPackLists; ++i) {
        const int top = kPackRowTop + i * kPackRowStep;
        cboPack[i] = Twips::place<QComboBox>(fraPacks, QStringLiteral("cboPack(%1)").arg(i), 390, top, 1380, 300);
        // Rows below kFirstPackOption have no radio button, because fewer packs cannot be chosen.
        // Code that walks optPack has to allow for those entries, as lockSetup() and unlockSetup()
        // do.
        if (i >= kFirstPackOption) {
            optPack[i] =
                Twips::place<QRadioButton>(fraPacks, QStringLiteral("optPack(%1)").arg(i), 105, top + 45, 255, 225);
            // toggled also fires for the button that loses its tick; only the one that gains it
            // sets the pack count.
            connect(optPack[i], &QRadioButton::toggled, this, [this, i](bool on) {
                if (on)
                    packOptionChosen(i);
            });
        }
        connect(cboPack[i], &QComboBox::currentTextChanged, this, &ServerWindow::showCubeChoice);
    }
    // Left until the loop is done, because the tick runs packOptionChosen(), which touches the
    // pack lists up to the last one.
    optPack[kFirstPackOption]->setChecked(true);
    // The pack lists share one size, whichever set each one shows.
    CaptionFit::fitChoices(QList<QComboBox*>(cboPack.begin(), cboPack.end()));

    cmdStart = Twips::place<QPushButton>(this, "cmdStart", 3420, 2280, 3690, 495, kStartCaption);
    cmdStart->setEnabled(false);
    connect(cmdStart, &QPushButton::clicked, this, [this] {
        // One button serves two phases. The server's state decides what it does, while
        // showDraftOver() and unlockSetup() switch its caption to match.
        if (server_.draftState() == DraftPhase::Over)
            server_.newDraft();
        else
            startDraft();
    });

    lblDraftOver = Twips::place<QLabel>(this, "lblDraftOver", 120, 2595, 3240, 270);
    lblDraftOver->setTextFormat(Qt::PlainText);
    // Takes exactly the place of cmdStart, so just one of the two may show: offerResume() brings
    // this one up and the server's wentOn signal swaps them back.
    cmdGoOn = Twips::place<QPushButton>(this, "cmdGoOn", 3420, 2280, 3690, 495, QStringLiteral("Go on"));
    cmdGoOn->hide();
    connect(cmdGoOn, &QPushButton::clicked, this, [this] { server_.goOn(); });
}

void ServerWindow::wireServer()
{
    connect(&server_.players(), &PlayerTable::nameRowChanged, this, &ServerWindow::showRow);
    connect(&server_, &DraftServer::awayChanged, this, &ServerWindow::showRow);
    // The logs are written as the last pick goes out; the box waits until that has run.
    connect(&server_.logs(), &DraftLogWriter::written, this, [this](const QString& folder) {
        desktop_.prompter().inform(this, Titles::kProgram, kLogsWritten + QDir::toNativeSeparators(folder));
    }, Qt::QueuedConnection);
    connect(&server_.logs(), &DraftLogWriter::failed, this, [this](const QString& path, const QString& reason) {
        desktop_.prompter().warn(this, Titles::kProgram, kLogsFailed + QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason);
    }, Qt::QueuedConnection);
    // Asked outside the server's own handling of the request: the box runs its own event loop.
    connect(&server_.rejoin(), &Rejoin::consentRequested, this, &ServerWindow::askConsent, Qt::QueuedConnection);
    // A refused return asks for no decision, so it becomes a line in the chat log instead of a box
    // the host would have to answer.
    connect(&server_.rejoin(), &Rejoin::returnRefused, this, [this](int, const QString& name, const QString& address) {
        desktop_.session().chatLog().Receive(refusalNotice(name, address));
    });
    connect(&server_.players(), &PlayerTable::lightChanged, this, [this](int i, bool visible, bool bright) {
        // shaLight is indexed with a number that comes from a signal, so a number outside the
        // slots is dropped.
        if (i < 0 || i >= DraftServer::kSlots)
            return;
        shaLight[i]->setBright(bright);
        shaLight[i]->setVisible(visible);
    });
    connect(&server_.console(), &HostConsole::pingTextChanged, txtPing, &QLineEdit::setText);
    connect(&server_.console(), &HostConsole::pingEnabledChanged, cmdPing, &QWidget::setEnabled);
    connect(&server_, &DraftServer::silenceChanged, chkSilence, &QCheckBox::setChecked);
    connect(&server_, &DraftServer::realPacksChanged, chkReal, &QCheckBox::setChecked);
    connect(&server_, &DraftServer::fatal, this, &ServerWindow::fatal);
    connect(&server_, &DraftServer::setupLocked, this, &ServerWindow::lockSetup);
    connect(&server_, &DraftServer::wentOn, this, [this] {
        cmdGoOn->hide();
        cmdStart->show();
    });
    connect(&server_, &DraftServer::draftEnded, this, &ServerWindow::showDraftOver);
    connect(&server_, &DraftServer::draftSettledChanged, this, &ServerWindow::showDraftOver);
    connect(&server_, &DraftServer::lobbyReopened, this, &ServerWindow::unlockSetup);
    connect(&server_, &DraftServer::connectionHoleFound, this, &ServerWindow::connectionHoleFound);
    connect(&server_, &DraftServer::seatFixingRequested, this, &ServerWindow::fixSeats);
    connect(&server_, &DraftServer::waitingChanged, this, &ServerWindow::showWaiting);
    // Refreshed at the draft's end as well, so that rows lose the marks of seats the server no
    // longer lists as waiting.
    connect(&server_, &DraftServer::draftEnded, this, &ServerWindow::showWaiting);

    // The server may already hold state when this window is made.
    for (int i = 0; i < DraftServer::kSlots; ++i) {
        showRow(i);
        shaLight[i]->setBright(server_.players().at(i).lampBright);
        shaLight[i]->setVisible(server_.players().at(i).lampShown);
    }
    txtPing->setText(server_.console().pingText());
    cmdPing->setEnabled(server_.console().pingEnabled());
}

void ServerWindow::load()
{
    Settings& settings = desktop_.session().settings();

    const HostRequest::Typed typed = HostRequest::stored(settings);
    txtPort->setText(typed.portText);

    const DraftSetup stored = DraftStart::storedSetup(settings);
    // The timer values must be in place before draftTypeChosen() below, which reads them to set
    // the bar and the Timed box.
    timers_.timed = stored.timed;
    timers_.timeValue = stored.timeValue;
    timers_.boosterTimed = stored.boosterTimed;
    timers_.boosterSeconds = stored.boosterSeconds;
    (stored.type == DraftType::Booster ? optBooster : optRochester)->setChecked(true);
    // Called directly because toggled may not have fired: optBooster was already ticked while the
    // controls were built, so a stored booster draft changes nothing there and its timer values
    // would not reach the bar.
    draftTypeChosen();
    chkFixSeats->setChecked(stored.fixSeats);
    // Silence and real packs live in the server, which read the same keys when it was made.
    chkSilence->setChecked(server_.silence());
    chkReal->setChecked(server_.realPacks());
    chkClient->setChecked(typed.runClient);
    // toggled stays silent when the stored tick equals the present one, so the name box is brought
    // into line by hand.
    txtName->setEnabled(chkClient->isChecked());

    txtName->setText(typed.name);

    loadPackGroup(stored);

    WindowPlacement::restorePosition(*this, settings, kPlacementKey);

    // The draw source was seeded from the time of day when the session made it; draftState
    // is NotStarted from the server's creation.
}

void ServerWindow::loadPackGroup(const DraftSetup& stored)
{
    // One unit: an unusable pack count leaves the count and the six choices as designed.
    const QStringList sets = SetData::installedSets(desktop_.session().settings().readAll(Sections::kSets));
    // An empty combo box selects its first entry by itself when items arrive. Going back to -1
    // leaves the lists blank when no usable packs are stored.
    for (QComboBox* list : cboPack) {
        list->addItems(sets);
        list->setCurrentIndex(-1);
    }
    if (stored.packSets.isEmpty())
        return;
    // The count runs from 1 and the buttons from 0, so 5 packs tick optPack[4]. The count has to
    // be above kFirstPackOption, since lower entries have no button.
    optPack[stored.packCount - 1]->setChecked(true);
    // Until a start has stored the packs, every list offers its own first set: the lists'
    // order is the installer's (key 9 before key 10), not the store's text order.
    const auto server = desktop_.session().settings().readAll(Sections::kServer);
    // A single pack key in the store is enough to count as stored; the lists then follow the
    // stored sets only.
    const bool packsStored = std::any_of(server.cbegin(), server.cend(), [](const auto& entry) {
        for (int pack = 1; pack <= kPackLists; ++pack) {
            if (entry.first == Keys::pack(pack).key)
                return true;
        }
        return false;
    });
    for (int i = 0; i < kPackLists; ++i) {
        // When packs are stored but a set is no longer installed, findText() gives -1 and that
        // list stays blank instead of quietly offering another set.
        const int found = packsStored
                              ? cboPack[i]->findText(stored.packSet(i + 1), Qt::MatchExactly | Qt::MatchCaseSensitive)
                              : (sets.isEmpty() ? -1 : 0);
        if (found >= 0)
            cboPack[i]->setCurrentIndex(found);
    }
}

void ServerWindow::draftTypeChosen()
{
    // Both types may be timed; the bar and the box switch to the chosen type's own values.
    const bool rochester = optRochester->isChecked();
    // setRange() and setValue() can emit valueChanged, for instance when the new range clips the
    // old value, and setChecked() can emit toggled. While the flag is up, showSecs() and
    // timedClicked() leave timers_ alone; otherwise the switch would overwrite the times it is
    // about to show.
    switchingType_ = true;
    if (rochester) {
        vsbSecs->setRange(0, kSecsMax);
        vsbSecs->setValue(timers_.timeValue);
        chkTimed->setChecked(timers_.timed);
    } else {
        // The top of the bar is the longest time, as for Rochester.
        vsbSecs->setRange(0, DraftSetup::kMaxBoosterSeconds - DraftSetup::kMinBoosterSeconds);
        // Bar value and seconds add up to the maximum. If that were 90, a time of 30 seconds would
        // put the bar at 60, and showSecs() would turn 60 back into 30.
        vsbSecs->setValue(DraftSetup::kMaxBoosterSeconds - timers_.boosterSeconds);
        chkTimed->setChecked(timers_.boosterTimed);
    }
    switchingType_ = false;
    // The same bar value can stand for different times in the two types, and an unchanged value
    // emits no signal, so the label is always rewritten here.
    showSecs(vsbSecs->value());
}

// Files the tick under the type on show; the other type keeps its own and gets it back in
// draftTypeChosen().
void ServerWindow::timedClicked(bool on)
{
    if (switchingType_)
        return;
    (optRochester->isChecked() ? timers_.timed : timers_.boosterTimed) = on;
}

void ServerWindow::packOptionChosen(int k)
{
    // Index k stands for k + 1 packs: with k = 4 the first five lists are in use and any later one
    // is greyed. Lists below kFirstPackOption are needed for every count and are not touched here.
    for (int i = kFirstPackOption; i < kPackLists; ++i)
        cboPack[i]->setEnabled(i <= k);
    showCubeChoice();
}

void ServerWindow::showCubeChoice()
{
    // The lists are locked once the draft starts, and this with them: nothing changes after.
    if (!spnPackSize)
        return;
    // Only packs in play count: a cube left selected in a list beyond the chosen number of packs
    // does not open the size box. One cube among them is enough.
    bool cube = false;
    for (int pack = 1; pack <= selectedPackCount() && !cube; ++pack)
        cube = server_.isCube(cboPack[pack - 1]->currentText());
    lblPackSize->setEnabled(cube);
    spnPackSize->setEnabled(cube);
}

int ServerWindow::selectedPackCount() const
{
    for (int k = kFirstPackOption; k < kPackLists; ++k) {
        if (optPack[k]->isChecked())
            return k + 1;
    }
    // Without a ticked button the smallest count on offer applies.
    return kFirstPackOption + 1;
}

DraftSetup ServerWindow::draftSetup() const
{
    DraftSetup setup;
    setup.type = optBooster->isChecked() ? DraftType::Booster : DraftType::Rochester;
    // The timers of both types are passed on, not just those of the chosen one. They come from
    // timers_ because the bar and the box show one type at a time.
    setup.timed = timers_.timed;
    setup.timeValue = timers_.timeValue;
    setup.boosterTimed = timers_.boosterTimed;
    setup.boosterSeconds = timers_.boosterSeconds;
    setup.fixSeats = chkFixSeats->isChecked();
    setup.packCount = selectedPackCount();
    // The lists beyond packCount go in too, so that entry i stays the set of pack i + 1. A blank
    // list adds an empty string.
    for (const QComboBox* list : cboPack)
        setup.packSets.append(list->currentText());
    setup.cubePackSize = spnPackSize->value();
    return setup;
}

void ServerWindow::startDraft()
{
    DraftSetup setup = draftSetup();
    // A player whose program cannot show the timer would only find cards missing: the host
    // decides whether the table is timed all the same.
    if (setup.type == DraftType::Booster && setup.boosterTimed && server_.draftState() == DraftPhase::NotStarted
        && DraftStart::countPlayers(server_.players().shownNames()) > 0) {
        // Reached only for a timed booster draft that has not started and has players. With nobody
        // at the table the NoPlayers warning below is all the host needs to see.
        QStringList lines;
        for (const QString& name : server_.olderClients())
            lines.append(DraftServer::olderClientWarning(name));
        // No older clients, no question: the draft then starts timed as set.
        if (!lines.isEmpty()) {
            lines.append(QString());
            lines.append(kStartTimedAnyway);
            // A No still starts the draft, only untimed. It changes this copy of the setup and not
            // timers_, so the host's own choice is kept.
            if (!desktop_.prompter().ask(this, DraftStart::kTitle, lines.join(QLatin1Char('\n'))))
                setup.boosterTimed = false;
        }
    }
    // The server decides and this window words the refusals. The options are not locked here but
    // when the server emits setupLocked.
    switch (server_.startDraft(setup)) {
    case DraftServer::StartResult::NoPlayers:
        desktop_.prompter().warn(this, DraftStart::kTitle, DraftStart::kNoPlayers);
        break;
    case DraftServer::StartResult::UnusableSets:
        // Nothing has changed: the host corrects the packs and presses Start Draft again.
        desktop_.prompter().warn(this, Titles::kError, server_.startRefusal());
        break;
    // These need no message. When seats are to be fixed first, the seating window is opened
    // through seatFixingRequested.
    case DraftServer::StartResult::AlreadyStarted:
    case DraftServer::StartResult::FixingSeats:
    case DraftServer::StartResult::Started:
        break;
    }
}

// Kick needs a row; during the draft it moves that seat on, so the start does not lock it.
void ServerWindow::showKickEnabled()
{
    // The list has a current row as soon as it has focus; only a row the host picked counts.
    cmdKick->setEnabled(lstNames->currentRow() >= 0 && !lstNames->selectedItems().isEmpty());
}

// Runs at the draft's end and whenever the settled state changes, so it has to stay harmless when
// repeated. It also frees the button that lockSetup() disabled, now as New Draft.
void ServerWindow::showDraftOver()
{
    lblDraftOver->setText(server_.draftSettled() ? kDraftIsOver : kAwaitingCodes);
    cmdStart->setText(kNewDraftCaption);
    cmdStart->setEnabled(true);
}

void ServerWindow::unlockSetup()
{
    lblDraftOver->clear();
    cmdStart->setText(kStartCaption);
    for (QWidget* w : {static_cast<QWidget*>(cmdStart), static_cast<QWidget*>(optBooster),
                       static_cast<QWidget*>(optRochester), static_cast<QWidget*>(chkFixSeats)})
        w->setEnabled(true);
    for (QRadioButton* option : optPack) {
        if (option)
            option->setEnabled(true);
    }
    // packOptionChosen() begins at kFirstPackOption, but lockSetup() closed these lists as well,
    // so they are opened here.
    cboPack[0]->setEnabled(true);
    cboPack[1]->setEnabled(true);
    // Brings back the enabled state that fits the ticked pack count: it closes the lists beyond it
    // again and, through showCubeChoice(), settles the cube size box.
    packOptionChosen(selectedPackCount() - 1);
    draftTypeChosen();
    showKickEnabled();
}

void ServerWindow::lockSetup()
{
    // Real packs stay open: each pack follows the box as it stands when the pack is made.
    // Kick stays: during the draft it moves a seat on, which then drafts on its own.
    for (QWidget* w : {static_cast<QWidget*>(cmdStart),
                       static_cast<QWidget*>(optBooster), static_cast<QWidget*>(optRochester),
                       static_cast<QWidget*>(chkTimed), static_cast<QWidget*>(lblSecs),
                       static_cast<QWidget*>(vsbSecs), static_cast<QWidget*>(chkFixSeats),
                       static_cast<QWidget*>(lblPackSize), static_cast<QWidget*>(spnPackSize)})
        w->setEnabled(false);
    for (QComboBox* list : cboPack)
        list->setEnabled(false);
    // The ticked option stays enabled so that the chosen count remains easy to read. With its
    // siblings disabled there is nothing else to switch to.
    for (QRadioButton* option : optPack) {
        if (option && !option->isChecked())
            option->setEnabled(false);
    }
}

void ServerWindow::connectionHoleFound()
{
    // draftSetup() reads this box, so the next Start Draft goes ahead without fixing seats unless
    // the host ticks it again.
    chkFixSeats->setChecked(false);
    desktop_.prompter().inform(this, DraftStart::kTitle, DraftStart::kConnectionHole);
}

void ServerWindow::fixSeats(const QStringList& rows)
{
    SeatFixingWindow& seats = desktop_.get<SeatFixingWindow>();
    // The seating window may have been connected by an earlier call. Without UniqueConnection a
    // second connection would run seatsFixed(), and so StartUp2(), twice for one seating.
    connect(&seats, &SeatFixingWindow::seatingConfirmed, this, &ServerWindow::seatsFixed, Qt::UniqueConnection);
    // fill() sets only the rows that hold a name, so without clearing first a name from an earlier
    // seating could stay on a seat that is now empty.
    seats.clear();
    seats.fill(rows);
    // The draft waits for the host's seating; nothing here may change meanwhile.
    setEnabled(false);
    // The seating window has no parent, so disabling this window does not disable it as well.
    seats.show();
}

void ServerWindow::seatsFixed(const Seating& seating)
{
    // Undoes the setEnabled(false) of fixSeats(). Without it the controls would stay dead and
    // closeEvent() would go on refusing to close the window.
    setEnabled(true);
    server_.StartUp2(seating);
}

void ServerWindow::showSecs(int value)
{
    // The bar's value means different things for the two types. For Rochester it is stored as it
    // stands and secondsText() words it; for booster the seconds are the maximum minus the value,
    // so the top of the bar is the longest time.
    if (optRochester->isChecked()) {
        if (!switchingType_)
            timers_.timeValue = value;
        lblSecs->setText(DraftStart::secondsText(value));
    } else {
        if (!switchingType_)
            timers_.boosterSeconds = DraftSetup::kMaxBoosterSeconds - value;
        lblSecs->setText(QString::number(DraftSetup::kMaxBoosterSeconds - value));
    }
}

void ServerWindow::namesClicked()
{
    // Clicking the row that is already current emits no currentRowChanged, so the console is told
    // again here.
    server_.console().selectRow(lstNames->currentRow());
    if (server_.console().pingEnabled())
        cmdPing->setFocus();
}

void ServerWindow::openPort()
{
    const HostRequest::Typed typed{txtPort->text(), chkClient->isChecked(), txtName->text()};
    const HostRequest::Outcome outcome = HostRequest::check(typed.runClient, typed.name, typed.portText);
    // Without a port the input was refused. Nothing has been stored or locked yet, so the host can
    // correct the fields and press Listen again.
    if (!outcome.port) {
        refuse(outcome.refusal);
        return;
    }
    // Listening is tried before the values are stored, so a port that cannot be opened does not
    // replace the stored one.
    if (!server_.slotTable().listen(*outcome.port)) {
        refuse(HostRequest::listenRefused(*outcome.port));
        return;
    }
    const quint16 port = *outcome.port;
    HostRequest::store(desktop_.session().settings(), typed);
    const bool runClient = typed.runClient;
    const QString& name = typed.name;

    for (QWidget* w : {static_cast<QWidget*>(cmdOpenPort), static_cast<QWidget*>(chkClient),
                       static_cast<QWidget*>(txtName), static_cast<QWidget*>(lblPortQ), static_cast<QWidget*>(txtPort)})
        w->setEnabled(false);
    cmdStart->setEnabled(true);
    // A resumed draft may have to wait for its players, and they can reach the server only now
    // that it listens.
    offerResume();

    desktop_.show(WindowId::DraftInfo);

    // The client is asked for only after listen() has succeeded, so there is an open port for it
    // to connect to.
    if (runClient && !name.isEmpty())
        emit localClientRequested(name, port);

    cmdStart->setFocus();
}

void ServerWindow::offerResume()
{
    const QString journal = DraftJournal::newestUnfinished(server_.logs().logFolder());
    if (journal.isEmpty())
        return;
    // The test of c has to come first, because the question takes its pack and pick numbers from
    // it. A journal that cannot be read is passed over without a message.
    const std::optional<DraftJournal::Contents> c = DraftJournal::read(journal, nullptr);
    if (!c || !desktop_.prompter().ask(this, Titles::kProgram, kContinueDraft.arg(c->packNumber).arg(c->pickNumber)))
        return;
    // An empty text means that the draft was resumed. On a refusal the Start button stays, so the
    // host can still begin a new draft.
    if (const QString refusal = server_.resumeDraft(journal); !refusal.isEmpty()) {
        desktop_.prompter().warn(this, Titles::kError, refusal);
        return;
    }
    if (server_.waitingForReturns()) {
        cmdStart->hide();
        cmdGoOn->show();
    }
}

void ServerWindow::refuse(const HostRequest::Refusal& refusal)
{
    if (refusal.kind == HostRequest::Refusal::Kind::Notice)
        desktop_.prompter().inform(this, refusal.title, refusal.text);
    else
        desktop_.prompter().warn(this, refusal.title, refusal.text);
}

void ServerWindow::closeEvent(QCloseEvent* event)
{
    // After the program's end there is nothing left to ask, and endProgram() must not be called
    // again.
    if (desktop_.hasEnded()) {
        event->accept();
        return;
    }
    // While the host arranges the seats the window is disabled, and a disabled window does not
    // react to its close button either; the seating window settles the start first.
    if (!isEnabled()) {
        event->ignore();
        return;
    }

    // The question comes before anything is undone: a No leaves the connections and the listener
    // as they were.
    if (server_.slotTable().anyConnectionOpen()) {
        if (!desktop_.prompter().ask(this, Titles::kProgram, kQuitOpen)) {
            event->ignore();
            return;
        }
        // The host is leaving: everybody is told, and then it goes as with nobody connected.
        server_.slotTable().sendClosToConnected();
    }
    // From here the window is going, so nobody new may connect.
    server_.slotTable().closeListener();
    if (desktop_.isShowing(WindowId::DeckBuilder)) {
        event->accept();  // only this window goes; the deck builder carries on
        return;
    }
    // The close is refused because endProgram() takes over; a close event that comes after the end
    // passes at the first test above.
    event->ignore();
    desktop_.endProgram(true);
}

void ServerWindow::fatal(const QString& text)
{
    // The text is shown before the program is ended, so the host can read the reason.
    desktop_.prompter().warn(this, Titles::kError, text);
    desktop_.endProgram(false);
}

QString ServerWindow::rowText(int index) const
{
    QString text = server_.players().shownName(index) + (server_.players().at(index).away ? kAwayMarker : QString());
    // The marks add up: a player Ann who is away and has waited 40 seconds reads "Ann (away)
    // (waiting 40 s)".
    if (index >= 0 && index < Limits::kSlots && waited_[index] >= 0)
        text += kWaitingMarker.arg(waited_[index]);
    return text;
}

void ServerWindow::showWaiting()
{
    // Built afresh each time, so a slot missing from the server's list falls back to -1 and loses
    // its mark.
    std::array<int, Limits::kSlots> waited;
    waited.fill(-1);
    for (const DraftEngine::Wait& w : server_.waiting()) {
        // slotOfSeat() counts from 1 and the rows from 0: slot 3 is row 2, and a result of 0
        // becomes -1, which the test below skips.
        const int index = server_.slotOfSeat(w.seat) - 1;
        if (index >= 0 && index < Limits::kSlots)
            waited[index] = w.waited;
    }
    for (int index = 0; index < Limits::kSlots; ++index) {
        // Rows whose time has not changed are left alone, so their text is not rebuilt at every
        // report.
        if (waited[index] == waited_[index])
            continue;
        // Stored before showRow(), because rowText() reads the time from waited_.
        waited_[index] = waited[index];
        showRow(index);
    }
}

void ServerWindow::showRow(int index)
{
    // item() gives null for a row outside the list, so such an index never reaches rowText().
    if (QListWidgetItem* item = lstNames->item(index))
        item->setText(rowText(index));
}

void ServerWindow::savePlacement()
{
    WindowPlacement::savePosition(*this, desktop_.session().settings(), kPlacementKey);
}

void ServerWindow::keepStoredPlacement(Settings& settings) { WindowPlacement::keepPosition(settings, kPlacementKey); }

// Each question ends in one allow() or deny(), so no request is left without a decision. The seat
// is looked up from the slot when the box opens; a seat index of 2 is asked about as seat 3.
void ServerWindow::askConsent(int index, const QString& name, const QString& address)
{
    // Seats as the players count them, from 1.
    const bool yes = desktop_.prompter().ask(this, Titles::kProgram, consentQuestion(name, server_.seatOfSlot(index) + 1));
    // The address pins the answer to the connection the host was asked about.
    if (yes)
        server_.rejoin().allow(name, address);
    else
        server_.rejoin().deny(name, address);
}
