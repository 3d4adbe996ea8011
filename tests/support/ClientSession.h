#pragma once

#include "FakeConnection.h"
#include "ScriptedRandom.h"
#include "TestSettings.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"

#include <memory>

// A session whose draft client talks through a FakeConnection, with a private settings file.
// The fake starts closed, as a socket that was never opened.
class ClientSession {
public:
    ClientSession()
    {
        Session::Options options;
        options.settingsPath = settingsFile.path();
        options.makeConnection = [this] {
            auto c = std::make_unique<FakeConnection>();
            c->setState(Connection::State::Closed);
            connection = c.get();
            return c;
        };
        options.random = std::make_unique<ScriptedRandom>();
        session = std::make_unique<Session>(std::move(options));
    }

    DraftClient& client() { return session->client(); }
    // The client's parts: its link to the server, the table, the pack on display.
    ClientLink& clientLink() { return client().link(); }
    TableModel& table() { return client().table(); }
    PackOnDisplay& pack() { return client().pack(); }
    FakeConnection& link()
    {
        client();
        return *connection;
    }

    // Connects as `name` to `host`; the fake then reports the link up and forgets what was
    // written so far.
    void connectAs(const QString& name = QStringLiteral("Ann"), const QString& host = QStringLiteral("10.0.0.1"))
    {
        client().startConnection(name, host, 5252);
        connection->setPeer(host);
        connection->open();
        connection->take();
    }

    // Connected and greeted as slot number `slot`; the answer to the greeting is forgotten.
    void greetAs(int slot, const QString& name = QStringLiteral("Ann"), const QString& host = QStringLiteral("10.0.0.1"))
    {
        connectAs(name, host);
        deliver(QStringLiteral("HELO%1~").arg(slot));
        connection->take();
    }

    void deliver(const QString& text) { link().deliver(text); }

    TestSettingsFile settingsFile;
    FakeConnection* connection = nullptr;
    std::unique_ptr<Session> session;
};
