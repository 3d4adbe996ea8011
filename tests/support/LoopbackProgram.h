#pragma once

#include "ScriptedRandom.h"
#include "TestSettings.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/server/TcpListener.h"

#include <QHostAddress>
#include <QList>

#include <memory>

// One copy of the program in an end-to-end test: its own settings and session, a server that
// listens on loopback only (127.0.0.1 to 127.0.0.<players>), and the random draws it is given.
struct LoopbackProgram {
    LoopbackProgram(double seed, int players)
    {
        Session::Options o;
        o.settingsPath = settingsFile.path();
        o.makeListener = [players] { return std::make_unique<TcpListener>(TcpListener::loopbackAddresses(players)); };
        o.random = std::make_unique<ScriptedRandom>(QList<double>{seed});
        session = std::make_unique<Session>(std::move(o));
    }

    DraftClient& client() { return session->client(); }

    TestSettingsFile settingsFile;
    std::unique_ptr<Session> session;
};
