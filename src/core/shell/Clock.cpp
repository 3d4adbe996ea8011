/*
 * Reads local time and the system's regional formats at each call.
 */
#include "core/shell/Clock.h"

QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

QLocale Clock::locale() const { return QLocale::system(); }
