// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QTime>

#include <cstdint>
#include <ctime>
#include <limits>

// The local time of day that frames are judged by. QTime::currentTime() has the C library read the
// time zone again at every call (a stat of /etc/localtime); under a flood of frames that is one more
// path walk each. Here the zone is read again once a minute at most, so a change of the system's zone
// still shows within a minute, and daylight saving, which the zone's rules carry, at once.
class LocalClock
{
public:
    QTime now();
    // The time of day and the minutes since 1970 (UTC) of one reading of the clock: a keyed frame is
    // judged by both, and two readings could fall on either side of a minute's end.
    struct Reading {
        QTime time;
        std::int64_t utcMinute = 0;
    };
    Reading read();
    // The time of day at a moment of the wall clock; reads the zone again if the moment falls in
    // another minute than the last reading.
    QTime at(const timespec &moment);

private:
    time_t m_zoneMinute = std::numeric_limits<time_t>::min();
};
