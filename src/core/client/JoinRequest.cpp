#include "core/client/JoinRequest.h"

#include "core/protocol/Wire.h"
#include "core/shell/Port.h"
#include "core/shell/Titles.h"

const QString JoinRequest::kNameRequired = QStringLiteral("Name required");
const QString JoinRequest::kAddressRequired = QStringLiteral("Server IP address required");
const QString JoinRequest::kBadPort = QStringLiteral("Bad port");

std::variant<JoinRequest, JoinRequest::Refusal> JoinRequest::check(const QString& name, const QString& address,
                                                                   const QString& portText)
{
    // A name of spaces only shows as nobody at the table; the server takes it for none.
    if (name.trimmed().isEmpty())
        return Refusal{Reason::NameRequired, Titles::kError, kNameRequired};
    // The name travels inside NAME; a "~" would end that message early.
    if (name.contains(Wire::kTerminator))
        return Refusal{Reason::TildeReserved, Titles::kError, Titles::kTildeReserved};
    // What the server would refuse ("|", a control character, too long) is said here, before
    // a connection is made for nothing.
    if (const QString refusal = Wire::nameRefusal(name); !refusal.isEmpty())
        return Refusal{Reason::NameRefused, Titles::kError, refusal};
    if (address.isEmpty())
        return Refusal{Reason::AddressRequired, Titles::kError, kAddressRequired};
    const Port::Reading port = Port::toConnect(portText);
    if (!port.port)
        return Refusal{Reason::BadPort, Titles::kError, kBadPort};
    return JoinRequest{name, address, *port.port};
}
