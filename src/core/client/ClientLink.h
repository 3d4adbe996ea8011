#pragma once

#include "core/protocol/Connection.h"
#include "core/protocol/Framer.h"

#include <QObject>
#include <QString>

#include <memory>

class QTimer;

// The client's one connection to the draft server: connecting, Send, cutting what arrives
// into messages, the once-a-second ping (tmrMisc), the half-second close after the player
// left (tmrClose), the ten seconds a connect may take (tmrConnect), and the status text and
// light that tell the player how the link stands.
class ClientLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kMiscIntervalMs = 1000;
    static constexpr int kCloseDelayMs = 500;
    // A server that does not answer a connect in this time is not going to.
    static constexpr int kConnectTimeoutMs = 10000;

    // The status light: red without a connection, blinking between two greens on traffic.
    enum class Light { Red, Green, DarkGreen };

    static const QString kConnecting;         // "Connecting..."
    static const QString kConnectedAs;        // "Connected as "
    static const QString kConnectionClosed;   // "Connection closed"
    static const QString kServerDisconnect;   // "Server disconnect."

    explicit ClientLink(std::unique_ptr<Connection> connection, QObject* parent = nullptr);
    ~ClientLink() override;

    QString clientName() const { return clientName_; }
    void setClientName(const QString& name);
    // Sets the name, points the socket at host and port and connects (asynchronously); the
    // outcome arrives as the server's greeting, a close or an error.
    void startConnection(const QString& name, const QString& host, quint16 port);
    // Where the last connection was pointed: a player coming back goes there again.
    QString host() const { return host_; }
    quint16 port() const { return port_; }
    // Writes text unchanged, only while connected; otherwise it is dropped without notice.
    void Send(const QString& text);
    Connection::State state() const { return connection_->state(); }
    bool isClosed() const { return state() == Connection::State::Closed; }
    // The server's address as this side of the socket sees it.
    QString peerAddress() const { return connection_->peerAddress(); }
    // The player confirmed leaving: "DROP~" now, the connection closes with tmrClose.
    void quit();
    // Closes the connection without a word (the program is ending).
    void closeConnection();
    QString pendingMessage() const { return framer_.pending(); }
    // Inside the handling of what one read brought: messagesHandled() follows it.
    bool handlingMessages() const { return handling_; }

    QTimer& tmrMisc() { return *tmrMisc_; }  // the ping; the name is the old window's
    QTimer& tmrClose() { return *tmrClose_; }
    QTimer& tmrConnect() { return *tmrConnect_; }

    QString statusText() const { return status_; }
    // The server's own status line ("STAT"). When the server closes the link right after
    // it, the line stays: it says why ("Server is full").
    void setStatus(const QString& text);
    Light light() const { return light_; }
    // Every handled message swaps the two greens.
    void blink();
    // The server's greeting "HELO": the light turns green, the status names the slot.
    void greeted(const QString& slotText);
    // The server's "CLOS": the link closes, the ping stops; closedOnCommand() follows. The
    // status becomes "Connection closed" unless the server's own status line came just before.
    void closeOnCommand(bool keepServerStatus = false);

public slots:
    void miscTick();
    void closeTick();
    // The connect got no answer in time: the attempt fails as a socket error does.
    void connectTick();

signals:
    // One complete message, without its "~".
    void messageReceived(const QString& message);
    // Every message of one read has been handled: a player that answers now answers them all
    // in one write.
    void messagesHandled();
    void clientNameChanged(const QString& name);
    void statusChanged(const QString& text);
    void lightChanged(ClientLink::Light light);
    // The server sent "CLOS": this player's part in the table is over.
    void closedOnCommand();
    // The server closed the connection: the chat window hides, the client window stays.
    void serverClosed();
    // The socket failed, or the connect got no answer in time: the link is closed, and the
    // player is told "Connection error!".
    void connectionError(const QString& reason);
    // tmrClose fired after the player left: the client's windows go, the program may end.
    void quitFinished();

private:
    void onReceived(const QByteArray& bytes);
    void onPeerClosed();
    void onFailed(const QString& reason);
    void setLight(Light light);
    void showStatus(const QString& text);
    void shut();

    std::unique_ptr<Connection> connection_;
    Framer framer_;
    QTimer* tmrMisc_;
    QTimer* tmrClose_;
    QTimer* tmrConnect_;
    QString clientName_;
    QString host_;
    quint16 port_ = 0;
    QString status_;
    // The last message handled was the server's status line.
    bool statusFromServer_ = false;
    Light light_ = Light::Red;
    bool handling_ = false;
};
