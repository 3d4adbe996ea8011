#pragma once

#include "FakeListener.h"
#include "JoinAs.h"
#include "ScriptedRandom.h"
#include "TestSettings.h"

#include "core/table/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "core/shell/Settings.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

// A server on a temporary settings file with a fake listener, listening, its poke stopped so
// that only the test ticks, its draws scripted.
struct ServerTable {
    TestSettingsFile file;
    Settings settings{file.path()};
    DraftInfo info;
    ScriptedRandom random;
    FakeListener* listener = new FakeListener;
    DraftServer server{settings, info, std::unique_ptr<Listener>(listener), random};
    QList<FakeConnection*> players;
    // The draft's journal and logs go here unless a test points them elsewhere.
    QTemporaryDir logFolder;

    ServerTable()
    {
        server.tmrPoke().stop();
        server.logs().setLogFolder(logFolder.path());
        server.slotTable().listen(5252);
    }

    // A connection from the given address, its HELO not yet read.
    FakeConnection* connect(const QString& address)
    {
        FakeConnection* c = listener->knock(address);
        players.append(c);
        return c;
    }

    // A player that has joined by name; everything written so far, to anybody, is forgotten.
    FakeConnection* join(const QString& name, const QString& address)
    {
        FakeConnection* c = connect(address);
        c->deliver(joinAs(name));
        forget();
        return c;
    }
    // The same from the next address of its own, 10.0.0.1 for the first player.
    FakeConnection* join(const QString& name)
    {
        return join(name, QStringLiteral("10.0.0.%1").arg(players.size() + 1));
    }

    // Players "P<row>" in the rows given (0..7); the rows between them are left free.
    void seatRows(const QList<int>& rows)
    {
        for (int row = 0; row <= rows.last(); ++row)
            join(QStringLiteral("P%1").arg(row));
        for (int row = 0; row <= rows.last(); ++row) {
            if (!rows.contains(row))
                players.at(row)->closeFromPeer();
        }
        forget();
    }

    void forget()
    {
        for (FakeConnection* c : players)
            c->take();
    }
};
