/*
 * Collects a player name, an address and a port, and hands them to the client window to open the
 * connection. The first show fills the boxes from the settings and the clipboard; later shows keep
 * what was typed. A press on the button sends the three texts through JoinRequest::check, and only
 * when they pass are name and port saved, the dialog hidden and the connection started. Dismissing
 * the dialog goes through reject(), which ends the program.
 */
#include "gui/client/ConnectDialog.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/client/JoinRequest.h"
#include "core/table/DraftInfo.h"
#include "core/shell/Settings.h"
#include "gui/client/ClientWindow.h"
#include "gui/base/Prompter.h"
#include "gui/base/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

ConnectDialog::ConnectDialog(Desk& desktop) : QDialog(nullptr), desktop_(desktop)
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Client Connection"));
    setFixedSize(Twips::size(2295, 1335));

    // The captions stand right-aligned before their boxes.
    auto caption = [this](const char* name, const QString& text, int top) {
        auto* label = Twips::place<QLabel>(this, name, 0, top, 495, 255, text);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };

    lblNameQ = caption("lblNameQ", QStringLiteral("Name"), 165);
    txtName = Twips::place<QLineEdit>(this, "txtName", 600, 120, 1575, 285);
    txtName->setMaxLength(kNameTypingLimit);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    txtName->setFont(courier);

    lblIPQ = caption("lblIPQ", QStringLiteral("IP"), 525);
    // Typing stops at a dotted address's length; a host name pasted or offered from the
    // clipboard is taken whole.
    txtIP = Twips::place<QLineEdit>(this, "txtIP", 600, 480, 1575, 285);
    // A maximum length set on the box would cut pasted and preset text as well, so the limit is
    // applied in eventFilter(), to key presses alone.
    txtIP->installEventFilter(this);

    lblPortQ = caption("lblPortQ", QStringLiteral("Port"), 885);
    txtPort = Twips::place<QLineEdit>(this, "txtPort", 600, 840, 615, 285);
    // Stands only until the first showEvent(), which puts the stored port in its place.
    txtPort->setText(QStringLiteral("5252"));

    cmdConnect = Twips::place<QPushButton>(this, "cmdConnect", 1320, 840, 855, 375, QStringLiteral("&Connect"));
    cmdConnect->setDefault(true);

    setTabOrder(txtName, txtIP);
    setTabOrder(txtIP, txtPort);
    setTabOrder(txtPort, cmdConnect);

    connect(cmdConnect, &QPushButton::clicked, this, &ConnectDialog::connectClicked);
}

void ConnectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again when askForAnotherName() brings the dialog back; the flag keeps them
    // from overwriting what the player typed.
    if (filled_)
        return;
    filled_ = true;
    const Settings& settings = desktop_.session().settings();
    txtName->setText(settings.read(Keys::kClientName));
    txtPort->setText(settings.read(Keys::kClientPort));
    // An address copied from the host's information window is offered, ready to type over.
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (clip && clip->hasText()) {
        txtIP->setText(QApplication::clipboard()->text());
        txtIP->selectAll();
    }
    txtIP->setFocus();
}

void ConnectDialog::connectClicked()
{
    const QString name = txtName->text();
    const QString address = txtIP->text();
    // The result holds a JoinRequest or a Refusal, so a null refusal means the input passed and
    // the std::get further down cannot throw.
    const auto checked = JoinRequest::check(name, address, txtPort->text());
    const auto* refusal = std::get_if<JoinRequest::Refusal>(&checked);
    if (refusal && refusal->reason != JoinRequest::Reason::BadPort) {
        desktop_.prompter().warn(this, refusal->title, refusal->text);
        return;
    }

    // Name and address are taken before the port is looked at; a refused port leaves them
    // for the next attempt to overwrite.
    ClientWindow& window = desktop_.get<ClientWindow>();
    window.client().setClientName(name);
    desktop_.session().draftInfo().setAddress(0, address);
    if (refusal) {
        desktop_.prompter().warn(this, refusal->title, refusal->text);
        return;
    }

    const JoinRequest& join = std::get<JoinRequest>(checked);
    Settings& settings = desktop_.session().settings();
    settings.write(Keys::kClientName, join.name);
    settings.write(Keys::kClientPort, txtPort->text());
    // close() would run reject() and with it end the program; hide() does not.
    hide();
    window.startConnection(join.name, join.address, join.port);
}

void ConnectDialog::askForAnotherName()
{
    show();
    raise();
    activateWindow();
    txtName->setFocus();
    txtName->selectAll();
}

bool ConnectDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtIP && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Backspace, Return and the arrows carry no printable text, and Ctrl or Meta combinations
        // such as paste are commands, so none of them is held to the limit.
        const bool typing = !typed.isEmpty() && typed.at(0).isPrint()
                            && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        // The key replaces selected text, so that part is not counted. With 15 characters and 3
        // selected, 12 are kept and one more makes 13, which passes; with nothing selected it
        // would be 16, over the limit of 15, and the key is swallowed.
        const qsizetype kept = txtIP->text().size() - txtIP->selectedText().size();
        if (typing && kept + typed.size() > kAddressTypingLimit)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ConnectDialog::reject()
{
    // Escape and the frame's close button both arrive here.
    QDialog::reject();
    // Back here after a connection error, the player may have placed the client's windows.
    desktop_.endProgram(desktop_.exists(WindowId::Client));
}
