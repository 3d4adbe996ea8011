#include "core/client/ClientLink.h"

#include "core/protocol/Wire.h"

#include <QTimer>

const QString ClientLink::kConnecting = QStringLiteral("Connecting...");
const QString ClientLink::kConnectedAs = QStringLiteral("Connected as ");
const QString ClientLink::kConnectionClosed = QStringLiteral("Connection closed");
const QString ClientLink::kServerDisconnect = QStringLiteral("Server disconnect.");

ClientLink::ClientLink(std::unique_ptr<Connection> connection, QObject* parent)
    : QObject(parent),
      connection_(std::move(connection)),
      tmrMisc_(new QTimer(this)),
      tmrClose_(new QTimer(this)),
      tmrConnect_(new QTimer(this)),
      status_(kConnecting)
{
    connect(connection_.get(), &Connection::connected, tmrConnect_, &QTimer::stop);
    connect(connection_.get(), &Connection::received, this, &ClientLink::onReceived);
    connect(connection_.get(), &Connection::peerClosed, this, &ClientLink::onPeerClosed);
    connect(connection_.get(), &Connection::failed, this, &ClientLink::onFailed);

    // The ping runs from the start; Send keeps it quiet while there is no connection.
    tmrMisc_->setObjectName(QStringLiteral("tmrMisc"));
    tmrMisc_->setInterval(kMiscIntervalMs);
    connect(tmrMisc_, &QTimer::timeout, this, &ClientLink::miscTick);
    tmrMisc_->start();

    tmrClose_->setObjectName(QStringLiteral("tmrClose"));
    tmrClose_->setInterval(kCloseDelayMs);
    tmrClose_->setSingleShot(true);
    connect(tmrClose_, &QTimer::timeout, this, &ClientLink::closeTick);

    tmrConnect_->setObjectName(QStringLiteral("tmrConnect"));
    tmrConnect_->setInterval(kConnectTimeoutMs);
    tmrConnect_->setSingleShot(true);
    connect(tmrConnect_, &QTimer::timeout, this, &ClientLink::connectTick);
}

ClientLink::~ClientLink() = default;

void ClientLink::setClientName(const QString& name)
{
    clientName_ = name;
    emit clientNameChanged(name);
}

void ClientLink::startConnection(const QString& name, const QString& host, quint16 port)
{
    setClientName(name);
    host_ = host;
    port_ = port;
    if (!isClosed())
        connection_->close();
    // Characters left from an earlier connection belong to no message of this one.
    framer_.clear();
    showStatus(kConnecting);
    setLight(Light::Red);
    // A link closed by the server's CLOS stopped its ping; a new connection pings again.
    if (!tmrMisc_->isActive())
        tmrMisc_->start();
    tmrConnect_->start();
    connection_->connectTo(host, port);
}

void ClientLink::Send(const QString& text)
{
    if (state() == Connection::State::Connected)
        connection_->write(text);
}

void ClientLink::quit()
{
    Send(Wire::dropSelf());
    tmrClose_->start();
}

void ClientLink::shut()
{
    tmrConnect_->stop();
    connection_->close();
    framer_.clear();
}

void ClientLink::closeConnection()
{
    tmrClose_->stop();
    shut();
}

void ClientLink::miscTick() { Send(Wire::ping()); }

void ClientLink::closeTick()
{
    tmrClose_->stop();
    shut();
    emit quitFinished();
}

void ClientLink::onReceived(const QByteArray& bytes)
{
    const Framer::Result result = framer_.feed(bytes);
    handling_ = true;
    for (const QString& message : result.messages)
        emit messageReceived(message);
    handling_ = false;
    // A server that never ends its message is as good as gone.
    if (result.overflow && !isClosed()) {
        statusFromServer_ = false;
        onPeerClosed();
    }
    if (result.messages.isEmpty())
        return;
    emit messagesHandled();
    // Whatever the read's answers were leave now, in one write, not a turn of the loop later.
    connection_->flush();
}

void ClientLink::onPeerClosed()
{
    shut();
    // A server that turns the player away says why, then closes.
    if (!statusFromServer_)
        showStatus(kServerDisconnect);
    setLight(Light::Red);
    emit serverClosed();
}

void ClientLink::onFailed(const QString& reason)
{
    // A player who is already leaving has nothing to be told: the leaving just ends sooner.
    if (tmrClose_->isActive()) {
        closeTick();
        return;
    }
    shut();
    setLight(Light::Red);
    emit connectionError(reason);
}

void ClientLink::connectTick()
{
    if (state() == Connection::State::Connected)
        return;
    onFailed(QStringLiteral("No answer from the server"));
}

void ClientLink::setStatus(const QString& text)
{
    showStatus(text);
    statusFromServer_ = true;
}

void ClientLink::showStatus(const QString& text)
{
    statusFromServer_ = false;
    status_ = text;
    emit statusChanged(text);
}

void ClientLink::setLight(Light light)
{
    light_ = light;
    emit lightChanged(light);
}

void ClientLink::blink()
{
    // Any later message means the status line was not the server's last word.
    statusFromServer_ = false;
    setLight(light_ == Light::Green ? Light::DarkGreen : Light::Green);
}

void ClientLink::greeted(const QString& slotText)
{
    setLight(Light::Green);
    showStatus(kConnectedAs + slotText);
}

void ClientLink::closeOnCommand(bool keepServerStatus)
{
    shut();
    if (!keepServerStatus)
        showStatus(kConnectionClosed);
    setLight(Light::Red);
    tmrMisc_->stop();
    emit closedOnCommand();
}
