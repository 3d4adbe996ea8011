#pragma once

#include "core/shell/Clock.h"

#include <QDateTime>
#include <QLocale>

// A clock stopped at one moment, in one region: en_US on 15 March 2001 at 14:35:10 unless told.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime when = QDateTime(QDate(2001, 3, 15), QTime(14, 35, 10)),
                        QLocale region = QLocale(QLocale::English, QLocale::UnitedStates))
        : when_(when), region_(region)
    {
    }
    QDateTime now() const override { return when_; }
    QLocale locale() const override { return region_; }
    void set(const QDateTime& when) { when_ = when; }

private:
    QDateTime when_;
    QLocale region_;
};
