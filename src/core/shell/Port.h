#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The port a user typed, read the one way the program reads ports.
namespace Port {

// Why a typed port cannot be used.
enum class Refusal { NotANumber, TooLow, OutOfRange };

struct Reading {
    std::optional<quint16> port;        // set when usable
    Refusal refusal = Refusal::NotANumber;
};

// A port to listen on: any finite number that rounds to a whole number above 1000 and at most
// 65535. Blanks around the number are allowed.
Reading toListen(const QString& text);
// A port to connect to: a whole decimal number from 1 to 65535.
Reading toConnect(const QString& text);

} // namespace Port
