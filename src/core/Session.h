#pragma once

#include "shell/Random.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Connection;
class DraftInfo;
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
    };

    explicit Session(Options options = {});
    ~Session() override;

    Settings& settings();
    Random& random();
    DraftInfo& draftInfo();

    std::unique_ptr<Listener> makeListener() const;
    std::unique_ptr<Connection> makeConnection() const;

    // Closes every socket of the process (the program is ending).
    void closeAll();

private:
    Options options_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<DraftInfo> draftInfo_;
};
