#include "gui/app/Desktop.h"

#include "core/Session.h"
#include "core/chat/ChatLog.h"
#include "core/client/DraftClient.h"
#include "gui/app/AboutBox.h"
#include "gui/base/WindowPlacement.h"
#include "gui/cards/CardWindow.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "gui/client/ConnectDialog.h"
#include "gui/deck/DeckBuilderWindow.h"
#include "gui/server/DraftInfoWindow.h"
#include "gui/server/ServerWindow.h"

// The signals between windows of different folders, each connected as its sender is made.

void Desktop::wire(ServerWindow& window)
{
    // The host's own player is an ordinary client of this server, through 127.0.0.1.
    connect(&window, &ServerWindow::localClientRequested, this, [this](const QString& name, quint16 port) {
        get<ClientWindow>().startConnection(name, DraftClient::kLoopback, port);
    });
}

// The draft client's window and the chat, information and card windows it drives.
void Desktop::wire(ClientWindow& client)
{
    // The first chat line makes the chat window; it lives as long as the client window.
    connect(&session_.chatLog(), &ChatLog::showRequested, &client, [this] { get<ChatWindow>().show(); });
    connect(&client, &ClientWindow::chatHideWanted, this, [this] { hide(WindowId::Chat); });
    // The deck builder takes over from the client window, beside the draft information; the
    // first time it stands where the client window stood.
    connect(&client, &ClientWindow::draftOver, this, [this, &client] {
        get<DeckBuilderWindow>().showAfterDraft(client.pos());
        get<DraftInfoWindow>().show();
    });
    connect(&client, &ClientWindow::reconnectWanted, this, [this] { get<ConnectDialog>().show(); });
    connect(&client, &ClientWindow::anotherNameWanted, this, [this] { get<ConnectDialog>().askForAnotherName(); });
    connect(&client, &ClientWindow::cardWindowPlaced, this, [this](QPoint at) { placeCard(at); });
    connect(&client, &ClientWindow::cardWanted, this,
            [this](const QString& name, const QStringList& sets) { get<CardWindow>().Card(name, sets); });
}

void Desktop::wire(DeckBuilderWindow& deck)
{
    connect(&deck, &DeckBuilderWindow::cardWindowPlaced, this, [this](QPoint at) { placeCard(at); });
    connect(&deck, &DeckBuilderWindow::cardWanted, this,
            [this](const QString& name, const QStringList& sets) { get<CardWindow>().Card(name, sets); });
}

// Beside the window it reads from, but never beyond the edge of the screen.
void Desktop::placeCard(QPoint at)
{
    CardWindow& card = get<CardWindow>();
    card.move(at);
    WindowPlacement::keepOnScreen(card);
}

void Desktop::wire(CardWindow& card)
{
    // The card never keeps the keyboard: the window the player was reading from gets it back,
    // the client window first, the deck builder last.
    connect(&card, &CardWindow::focusReturned, this, [this] {
        // Activating the window hands the keyboard back to the control that had it (a list);
        // focusing the window itself would take it from there.
        QWidget* reader = existing<ClientWindow>();
        if (!reader || !reader->isVisible())
            reader = existing<DeckBuilderWindow>();
        if (reader && reader->isVisible())
            reader->activateWindow();
    });
    connect(&card, &CardWindow::dismissed, this, [this] {
        if (ClientWindow* client = existing<ClientWindow>())
            client->setEnabled(true);
    });
}

void Desktop::wire(AboutBox& box) { connect(&box, &AboutBox::homePageRequested, this, &Desktop::urlOpenRequested); }
