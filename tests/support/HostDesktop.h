#pragma once

#include "FakeConnection.h"
#include "FakeListener.h"
#include "FakePrompter.h"
#include "ScriptedRandom.h"
#include "TestSettings.h"

#include "core/Session.h"
#include "gui/app/Desktop.h"
#include "core/shell/Settings.h"

#include <QSettings>

#include <memory>

// A host's desktop: a session on a temporary settings file whose server listens through a
// FakeListener and whose own client talks through a FakeConnection (closed until it connects),
// and message boxes recorded. Write settings before the first window is made.
class HostDesktop {
public:
    HostDesktop()
    {
        Session::Options options;
        options.settingsPath = file.path();
        options.makeListener = [this] {
            auto l = std::make_unique<FakeListener>();
            listener = l.get();
            return l;
        };
        options.makeConnection = [this] {
            auto c = std::make_unique<FakeConnection>();
            c->setState(Connection::State::Closed);
            connection = c.get();
            return c;
        };
        options.random = std::make_unique<ScriptedRandom>();
        session = std::make_unique<Session>(std::move(options));
        desktop = std::make_unique<Desktop>(*session, prompter);
    }

    Settings& settings() { return session->settings(); }
    // Whether the key was written to the file at all (a read would give its default).
    bool stored(const QString& section, const QString& key) const
    {
        return QSettings(file.path(), QSettings::IniFormat).contains(section + QLatin1Char('/') + key);
    }

    TestSettingsFile file;
    FakeListener* listener = nullptr;     // made with the server
    FakeConnection* connection = nullptr; // made with the client
    FakePrompter prompter;
    std::unique_ptr<Session> session;
    std::unique_ptr<Desktop> desktop;
};
