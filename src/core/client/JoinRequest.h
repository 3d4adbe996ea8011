#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

// What the player typed into the connect dialog, checked the way a join is: a name that can
// travel in "NAME", a server address, and a port to connect to. Each refusal carries the
// title and text of the box that tells the player.
struct JoinRequest {
    static const QString kNameRequired;     // "Name required"
    static const QString kAddressRequired;  // "Server IP address required"
    static const QString kBadPort;          // "Bad port"

    enum class Reason { NameRequired, TildeReserved, NameRefused, AddressRequired, BadPort };
    struct Refusal {
        Reason reason;
        QString title;
        QString text;
    };

    QString name;
    QString address;
    quint16 port = 0;

    // The name first, then its reserved character, the address, and last the port. A port
    // refusal comes only for a name and address that would do.
    static std::variant<JoinRequest, Refusal> check(const QString& name, const QString& address, const QString& portText);
};
