// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <optional>

// Keeps the log readable and small under a flood of refusals. Within a minute the first
// MaxLinesPerMinute refusals get a line each; the rest are only counted and summed up in one line
// when the minute ends: how many, from how many sources, and the sources that sent most. Refusals
// that never get a line of their own (a shut-out source's connections) are only counted.
// Accepted frames, shut-outs, back-offs and failures are not refusals and never pass through here.
//
// Pure bookkeeping on a monotonic clock in milliseconds, given with each call.
class RefusalLog
{
public:
    static constexpr int MaxLinesPerMinute = 60;
    static constexpr qint64 MinuteMs = 60 * 1000;
    static constexpr qsizetype MaxCountedSources = 4096; // beyond, sources are counted, not named
    static constexpr int TopSources = 3;

    // Ends the minute once it is over: the summary line of what it only counted, if anything.
    std::optional<QString> roll(qint64 nowMs);

    // A refusal from source (its key). True when it gets a line of its own.
    bool admit(const QString &source, qint64 nowMs);
    // A refusal that is only counted.
    void count(const QString &source, qint64 nowMs);

    // Whether anything is counted for a summary still to come.
    bool hasPending() const { return m_counted > 0; }
    // Milliseconds until the current minute ends (0 when it has); -1 before the first refusal.
    qint64 msUntilMinuteEnds(qint64 nowMs) const
    {
        return m_started ? std::max<qint64>(m_minuteStart + MinuteMs - nowMs, 0) : -1;
    }

private:
    void start(qint64 nowMs);

    bool m_started = false;
    qint64 m_minuteStart = 0;
    int m_lines = 0;
    qint64 m_counted = 0;
    qint64 m_uncountedSources = 0; // refusals from sources beyond MaxCountedSources
    QHash<QString, qint64> m_bySource;
};
