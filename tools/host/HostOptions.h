#pragma once

#include "core/draft/DraftStart.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What quillmoor-host was asked to do, read from its command line and checked before anything
// listens: a refusal names the option at fault and nothing has been opened or stored.
struct HostOptions {
    static constexpr int kMaxDrafts = 1000;

    quint16 port = 0;
    QString portText;       // as typed, stored like the server window stores it
    DraftSetup setup;
    bool realPacks = false;
    int startAt = 0;        // 0: only "start" on standard input starts the draft
    int drafts = 1;         // drafts in a row with the same table; "again" adds one
    QString setsDir;        // the folder of the set files; empty: the working directory
    QString settingsPath;   // the host's own store, never the desktop program's
    QString logsDir;        // where the draft logs go
    QList<QHostAddress> listenOn;
    bool stats = false;     // time, CPU and memory on the error output, for benchmarks
    bool resume = false;    // go on with an interrupted draft instead of a new one
    bool resumeIfAny = false;  // the newest unfinished journal when there is one, else a new table
    QString journal;        // its journal; empty: the newest unfinished one in logsDir
    int waitSeconds = 60;   // how long a resumed table waits for its players

    struct Parsed;
    // arguments as QCoreApplication::arguments() gives them, program name first.
    static Parsed parse(const QStringList& arguments);
    // The store used without --settings: beside the program's, under a name of its own.
    static QString defaultSettingsPath();
};

struct HostOptions::Parsed {
    std::optional<HostOptions> options;
    QString error;   // why not, for the error output
    bool help = false;
    QString helpText;
};
