#include "Session.h"

#include "protocol/TcpConnection.h"
#include "server/DraftInfo.h"
#include "server/TcpListener.h"
#include "shell/Random.h"
#include "shell/Settings.h"

Session::Session(Options options)
    : options_(std::move(options)),
      settings_(std::make_unique<Settings>(options_.settingsPath)),
      random_(options_.random ? std::move(options_.random) : std::make_unique<Random>()),
      draftInfo_(std::make_unique<DraftInfo>())
{
}

Session::~Session() = default;

Settings& Session::settings() { return *settings_; }
Random& Session::random() { return *random_; }
DraftInfo& Session::draftInfo() { return *draftInfo_; }

std::unique_ptr<Listener> Session::makeListener() const
{
    if (options_.makeListener)
        return options_.makeListener();
    return std::make_unique<TcpListener>();
}

std::unique_ptr<Connection> Session::makeConnection() const
{
    if (options_.makeConnection)
        return options_.makeConnection();
    return std::make_unique<TcpConnection>();
}

void Session::closeAll()
{
}
