#pragma once

#include "core/shell/Clock.h"
#include "core/shell/Random.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ChatLog;
class Connection;
class DeckBuilder;
class DraftClient;
class DraftInfo;
class DraftServer;
class Listener;
class Settings;

// The core's composition root: the one-per-process core objects, and the signals between
// subsystems wired in one place. The program builds one Session with real sockets; tests and
// the headless bot build their own, with fakes where they need them.
class Session : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString settingsPath;  // empty: the user's store
        std::function<std::unique_ptr<Listener>()> makeListener;     // default: TcpListener
        std::function<std::unique_ptr<Connection>()> makeConnection;  // default: TcpConnection
        std::unique_ptr<Random> random;                                // default: time-seeded
        std::unique_ptr<Clock> clock = nullptr;                        // default: local time, system region
    };

    Session();
    explicit Session(Options options);
    ~Session() override;

    Settings& settings();
    Random& random();
    const Clock& clock() const;
    DraftInfo& draftInfo();
    // The host's draft server, created on first use with makeListener().
    DraftServer& server();
    bool hasServer() const;
    ChatLog& chatLog();
    DeckBuilder& deckBuilder();
    // The player's draft client, created on first use with makeConnection().
    DraftClient& client();
    bool hasClient() const;

    std::unique_ptr<Listener> makeListener() const;
    std::unique_ptr<Connection> makeConnection() const;

    // Closes every socket of the process (the program is ending).
    void closeAll();

private:
    Options options_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<DraftInfo> draftInfo_;
    std::unique_ptr<DraftServer> server_;  // after draftInfo_: it writes into it
    std::unique_ptr<ChatLog> chatLog_;
    std::unique_ptr<DeckBuilder> deckBuilder_;
    std::unique_ptr<DraftClient> client_;
};
