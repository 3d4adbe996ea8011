#pragma once

#include <QString>

// Text a peer chose, made safe for a terminal: every control character (C0, DEL and C1) is
// shown as "\xNN" and a backslash as "\\", so a name can neither steer the terminal nor pass
// for one of the host's own lines.
namespace Printable {
QString escaped(const QString& text);
} // namespace Printable
