#pragma once

#include "ScriptedRandom.h"
#include "TestSettings.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/server/DraftServer.h"
#include "core/server/TcpListener.h"

#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>

// One copy of the program in an end-to-end test: its own settings and session, a server that
// listens on loopback only (127.0.0.1 to 127.0.0.<addresses>), and the random draws it is given
// (time-seeded when none are).
struct LoopbackProgram {
    explicit LoopbackProgram(int addresses) : LoopbackProgram(addresses, nullptr) {}
    LoopbackProgram(double seed, int addresses)
        : LoopbackProgram(addresses, std::make_unique<ScriptedRandom>(QList<double>{seed}))
    {
    }

    DraftClient& client() { return session->client(); }
    DraftServer& server() { return session->server(); }

    // Connects a lambda to the sender's signal, run in the sender's thread and gone with it.
    template <class Sender, class Signal, class Slot>
    static void connect(Sender& sender, Signal signal, Slot slot)
    {
        QObject::connect(&sender, signal, &sender, slot);
    }

    TestSettingsFile settingsFile;
    std::unique_ptr<Session> session;

private:
    LoopbackProgram(int addresses, std::unique_ptr<Random> random)
    {
        Session::Options o;
        o.settingsPath = settingsFile.path();
        o.makeListener = [addresses] { return std::make_unique<TcpListener>(TcpListener::loopbackAddresses(addresses)); };
        o.random = std::move(random);
        session = std::make_unique<Session>(std::move(o));
    }
};
