#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class Settings;

// The checks behind the server window's Listen: a name when the host also plays, no "~" in it,
// and a port to listen on. Each refusal carries the title and text of its message box.
namespace HostRequest {

inline const QString kNameBlank = QStringLiteral("Name is blank.");
inline const QString kBadPort = QStringLiteral("Bad port");
inline const QString kPortTooLow = QStringLiteral("Use a port greater than 1000");

struct Refusal {
    enum class Kind {
        Notice,  // an OK box without an icon
        Error,   // a warning
    };
    Kind kind = Kind::Error;
    QString title;
    QString text;
};

struct Outcome {
    std::optional<quint16> port;  // set when Listen may go ahead
    Refusal refusal;               // why not, otherwise
};

// A name of nothing but spaces is no name: it could never be told from a free row.
bool isBlankName(const QString& name);

// What the host typed: Run Client, the name, and the port as text.
Outcome check(bool runClient, const QString& name, const QString& portText);
// The port was fine but could not be taken (another program holds it): "Bad port", and the
// reason on a second line.
Refusal listenRefused(quint16 port);
// "port 7391 cannot be taken (another program may be using it)"
QString portTaken(quint16 port);

// What the window opens with, from the store.
struct Typed {
    QString portText;
    bool runClient = true;
    QString name;
};
Typed stored(const Settings& settings);
// After a successful Listen: the port as typed and Run Client; the name only when the host plays.
void store(Settings& settings, const Typed& typed);

} // namespace HostRequest
