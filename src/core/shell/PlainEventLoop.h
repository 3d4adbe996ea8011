#pragma once

#include <QtGlobal>

// A program with no window needs no GLib main loop under Qt's: Qt's own poll loop wakes the
// process less often for each message (no event-fd write each time a socket's write wait is
// armed or dropped). Called before the application object is made; a user's own QT_NO_GLIB
// stands.
inline void usePlainEventLoop()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}
