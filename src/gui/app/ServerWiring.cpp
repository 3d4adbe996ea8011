#include "gui/app/Desktop.h"

#include "core/client/DraftClient.h"
#include "gui/client/ClientWindow.h"
#include "gui/server/ServerWindow.h"

// The server window and the host's own client window it starts.

void Desktop::wire(ServerWindow& window)
{
    // The host's own player is an ordinary client of this server, through 127.0.0.1.
    connect(&window, &ServerWindow::localClientRequested, this, [this](const QString& name, quint16 port) {
        get<ClientWindow>().startConnection(name, DraftClient::kLoopback, port);
    });
}
