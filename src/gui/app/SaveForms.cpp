#include "gui/app/Desktop.h"

#include "core/Session.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "gui/server/DraftInfoWindow.h"
#include "gui/server/ServerWindow.h"

// Each window that keeps a placement offers savePlacement(); the order is the store's.
void Desktop::saveForms()
{
    get<ServerWindow>().savePlacement();
    get<ClientWindow>().savePlacement();
    get<ChatWindow>().savePlacement();
    get<DraftInfoWindow>().savePlacement();
}
