#include "core/server/HostRequest.h"

#include "core/protocol/Wire.h"
#include "core/shell/Port.h"
#include "core/shell/Settings.h"
#include "core/shell/Titles.h"

#include <algorithm>

namespace HostRequest {

namespace {
Outcome refused(Refusal::Kind kind, const QString& title, const QString& text)
{
    return {std::nullopt, Refusal{kind, title, text}};
}
} // namespace

bool isBlankName(const QString& name)
{
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

Outcome check(bool runClient, const QString& name, const QString& portText)
{
    if (runClient && isBlankName(name))
        return refused(Refusal::Kind::Notice, Titles::kProgram, kNameBlank);
    // "~" ends a message on the wire; a name holding it could not travel.
    if (runClient && name.contains(QLatin1Char('~')))
        return refused(Refusal::Kind::Error, Titles::kError, Titles::kTildeReserved);
    // The host's own player joins as any other: a name the server would refuse is refused here.
    if (runClient) {
        if (const QString refusal = Wire::nameRefusal(name); !refusal.isEmpty())
            return refused(Refusal::Kind::Error, Titles::kError, refusal);
    }

    const Port::Reading reading = Port::toListen(portText);
    if (reading.port)
        return {reading.port, Refusal{}};
    if (reading.refusal == Port::Refusal::TooLow)
        return refused(Refusal::Kind::Error, Titles::kError, kPortTooLow);
    return refused(Refusal::Kind::Error, Titles::kError, kBadPort);
}

QString portTaken(quint16 port)
{
    return QStringLiteral("port %1 cannot be taken (another program may be using it)").arg(port);
}

Refusal listenRefused(quint16 port)
{
    return Refusal{Refusal::Kind::Error, Titles::kError, kBadPort + QLatin1Char('\n') + portTaken(port)};
}

Typed stored(const Settings& settings)
{
    return Typed{settings.read(Keys::kServerPort), settings.readFlag(Keys::kRunClient),
                 settings.read(Keys::kClientName)};
}

void store(Settings& settings, const Typed& typed)
{
    // One trip to the disk for the server's two keys.
    settings.write(Keys::kServerPort.section, {{Keys::kServerPort.key, typed.portText},
                                               {Keys::kRunClient.key, typed.runClient ? QStringLiteral("1") : QStringLiteral("0")}});
    if (typed.runClient)
        settings.write(Keys::kClientName, typed.name);
}

} // namespace HostRequest
