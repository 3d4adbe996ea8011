#include "gui/app/Desktop.h"

#include "core/Session.h"
#include "core/chat/ChatLog.h"
#include "gui/cards/CardWindow.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "gui/client/ConnectDialog.h"
#include "gui/deck/DeckBuilderWindow.h"
#include "gui/server/DraftInfoWindow.h"

// The draft client's window and the chat, information and card windows it drives.
void Desktop::wire(ClientWindow& client)
{
    // The first chat line makes the chat window; it lives as long as the client window.
    connect(&session_.chatLog(), &ChatLog::showRequested, &client, [this] { get<ChatWindow>().show(); });
    connect(&client, &ClientWindow::chatHideWanted, this, [this] {
        if (ChatWindow* chat = existing<ChatWindow>())
            chat->hide();
    });
    // The deck builder takes over from the client window, beside the draft information.
    connect(&client, &ClientWindow::draftOver, this, [this] {
        get<DeckBuilderWindow>().showAfterDraft();
        get<DraftInfoWindow>().show();
    });
    connect(&client, &ClientWindow::reconnectWanted, this, [this] { get<ConnectDialog>().show(); });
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
