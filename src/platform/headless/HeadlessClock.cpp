/*
 * Gives the local time, either a preset moment or the system clock's, as UseFixedTime selects.
 */
#include "Headless.h"

#include <ctime>

THeadlessClock::THeadlessClock()
{
    // Friday 2026-12-18 12:00:00.
    FixedTime.tm_year = 2026 - 1900;
    FixedTime.tm_mon = 11;
    FixedTime.tm_mday = 18;
    FixedTime.tm_hour = 12;
    FixedTime.tm_min = 0;
    FixedTime.tm_sec = 0;
    FixedTime.tm_wday = 5;
    // Counted from 0: 334 days before December, plus 17.
    FixedTime.tm_yday = 351;
    FixedTime.tm_isdst = 0;
}

std::tm THeadlessClock::LocalNow()
{
    if (UseFixedTime) return FixedTime;
    return LocalTime(std::time(nullptr));
}
