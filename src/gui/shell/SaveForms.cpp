#include "shell/Desktop.h"

#include "Session.h"
#include "chat/ChatWindow.h"
#include "client/ClientWindow.h"
#include "server/DraftInfoWindow.h"
#include "server/ServerWindow.h"

// Each window that keeps a placement offers savePlacement(); the order is the store's.
void Desktop::saveForms()
{
    get<ServerWindow>().savePlacement();
    get<ClientWindow>().savePlacement();
    get<ChatWindow>().savePlacement();
    get<DraftInfoWindow>().savePlacement();
}
