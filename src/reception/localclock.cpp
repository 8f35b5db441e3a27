// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/localclock.h"

#include <QDateTime>

#include <algorithm>

QTime LocalClock::now()
{
    timespec moment{};
    // When the system clock cannot be read, Qt's own reading of the time is used instead.
    if (::clock_gettime(CLOCK_REALTIME, &moment) != 0)
        return QTime::currentTime();
    return at(moment);
}

LocalClock::Reading LocalClock::read()
{
    timespec moment{};
    if (::clock_gettime(CLOCK_REALTIME, &moment) != 0) {
        const QDateTime now = QDateTime::currentDateTime();
        // The minute comes from the same reading as the time of day, so the two cannot straddle a
        // minute's end.
        return {now.time(), now.toSecsSinceEpoch() / 60};
    }
    return {at(moment), static_cast<std::int64_t>(moment.tv_sec / 60)};
}

QTime LocalClock::at(const timespec &moment)
{
    const time_t minute = moment.tv_sec / 60;
    // m_zoneMinute starts at the least time_t, so the first reading always calls tzset. After
    // that, only a new minute reads the zone again: 119 s and 120 s fall in minutes 1 and 2.
    if (minute != m_zoneMinute) {
        ::tzset();
        m_zoneMinute = minute;
    }
    tm local{};
    if (!::localtime_r(&moment.tv_sec, &local))
        return QTime::currentTime();
    // A leap second (tm_sec 60) still belongs to its minute.
    return QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(moment.tv_nsec / 1000000));
}
