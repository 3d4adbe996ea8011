#pragma once

#include <QDateTime>
#include <QLocale>

// The process's one reading of the wall clock, with the regional formats to show it in. The
// deck file's header and the save dialog's proposed name come from here, so a test can fix
// both the moment and the region.
class Clock {
public:
    virtual ~Clock() = default;
    // Local time.
    virtual QDateTime now() const;
    // The user's regional formats.
    virtual QLocale locale() const;
};
