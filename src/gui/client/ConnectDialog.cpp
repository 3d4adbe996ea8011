#include "gui/client/ConnectDialog.h"

#include "core/Session.h"
#include "gui/client/ClientWindow.h"
#include "core/client/DraftClient.h"
#include "core/protocol/Wire.h"
#include "core/server/DraftInfo.h"
#include "gui/shell/Desktop.h"
#include "gui/shell/Prompter.h"
#include "core/shell/Settings.h"
#include "core/shell/Titles.h"
#include "gui/shell/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

const QString ConnectDialog::kErrorTitle = Titles::kError;
const QString ConnectDialog::kNameRequired = QStringLiteral("Name required");
const QString ConnectDialog::kTildeReserved = Titles::kTildeReserved;
const QString ConnectDialog::kAddressRequired = QStringLiteral("Server IP address required");
const QString ConnectDialog::kBadPort = QStringLiteral("Bad port");

namespace {
const QString kClient = QStringLiteral("Client");
const QString kName = QStringLiteral("Name");
const QString kPort = QStringLiteral("Port");
} // namespace

ConnectDialog::ConnectDialog(Desktop& desktop) : QDialog(nullptr), desktop_(desktop)
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Client Connection"));
    setFixedSize(Twips::size(2295, 1335));

    auto caption = [this](const char* name, const QString& text, int top) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(Twips::rect(0, top, 495, 255));
        return label;
    };
    auto box = [this](const char* name, int top, int width) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(Twips::rect(600, top, width, 285));
        return edit;
    };

    lblNameQ = caption("lblNameQ", QStringLiteral("Name"), 165);
    txtName = box("txtName", 120, 1575);
    txtName->setMaxLength(12);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    txtName->setFont(courier);

    lblIPQ = caption("lblIPQ", QStringLiteral("IP"), 525);
    txtIP = box("txtIP", 480, 1575);
    txtIP->setMaxLength(15);

    lblPortQ = caption("lblPortQ", QStringLiteral("Port"), 885);
    txtPort = box("txtPort", 840, 615);
    txtPort->setText(QStringLiteral("5252"));

    cmdConnect = new QPushButton(QStringLiteral("&Connect"), this);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    cmdConnect->setGeometry(Twips::rect(1320, 840, 855, 375));
    cmdConnect->setDefault(true);

    setTabOrder(txtName, txtIP);
    setTabOrder(txtIP, txtPort);
    setTabOrder(txtPort, cmdConnect);

    connect(cmdConnect, &QPushButton::clicked, this, &ConnectDialog::connectClicked);
}

void ConnectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (filled_)
        return;
    filled_ = true;
    const Settings& settings = desktop_.session().settings();
    txtName->setText(settings.read(kClient, kName));
    txtPort->setText(settings.read(kClient, kPort));
    // An address copied from the host's information window is offered, ready to type over.
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (clip && clip->hasText()) {
        txtIP->setText(QApplication::clipboard()->text());
        txtIP->selectAll();
    }
    txtIP->setFocus();
}

std::optional<quint16> ConnectDialog::portOf(const QString& text)
{
    const auto number = Wire::parseInt32(text.trimmed());
    if (!number || *number < 1 || *number > 65535)
        return std::nullopt;
    return static_cast<quint16>(*number);
}

void ConnectDialog::connectClicked()
{
    Prompter& prompter = desktop_.prompter();
    const QString name = txtName->text();
    const QString address = txtIP->text();
    if (name.isEmpty()) {
        prompter.warn(this, kErrorTitle, kNameRequired);
        return;
    }
    // The name travels inside NAME; a "~" would end that message early.
    if (name.contains(Wire::kTerminator)) {
        prompter.warn(this, kErrorTitle, kTildeReserved);
        return;
    }
    if (address.isEmpty()) {
        prompter.warn(this, kErrorTitle, kAddressRequired);
        return;
    }

    ClientWindow& window = desktop_.get<ClientWindow>();
    window.client().setClientName(name);
    desktop_.session().draftInfo().setAddress(0, address);

    const auto port = portOf(txtPort->text());
    if (!port) {
        prompter.warn(this, kErrorTitle, kBadPort);
        return;
    }

    Settings& settings = desktop_.session().settings();
    settings.write(kClient, kName, name);
    settings.write(kClient, kPort, txtPort->text());
    hide();
    window.startConnection(name, address, *port);
}

void ConnectDialog::reject()
{
    QDialog::reject();
    desktop_.endProgram(false);
}
