#pragma once

#include <QString>

// A received message without its "~": the first four characters are the command, the rest
// is the payload.
struct Message {
    QString command;
    QString payload;

    static Message split(const QString& text)
    {
        return {text.left(4), text.mid(4)};
    }
};
