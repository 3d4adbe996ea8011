#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cuts one connection's byte stream into messages: every CR and LF is deleted, characters
// are collected up to "~", and the pending text survives between arrivals. Messages shorter
// than four characters (the lone "~" keep-alive among them) are dropped here.
class Framer {
public:
    // Far above any real message (a 16-card pack or a PAKS is a few kilobytes at most).
    static constexpr qsizetype kMaxPending = 64 * 1024;

    struct Result {
        QStringList messages;  // complete messages of four or more characters, in order
        bool overflow = false; // the pending text passed kMaxPending; the rest was discarded
    };

    Result feed(const QByteArray& bytes);
    QString pending() const { return QString::fromLatin1(pending_); }
    void clear() { pending_.clear(); }

private:
    // Kept between arrivals and emptied without freeing: the same buffer serves every read.
    QByteArray pending_;
};
