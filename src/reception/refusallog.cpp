// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "reception/refusallog.h"

#include <algorithm>
#include <utility>
#include <vector>

// Opens a fresh minute at nowMs: the line allowance, both counts and the per-source table go back
// to empty.
void RefusalLog::start(qint64 nowMs)
{
    m_started = true;
    m_minuteStart = nowMs;
    m_lines = 0;
    m_counted = 0;
    m_uncountedSources = 0;
    m_bySource.clear();
}

std::optional<QString> RefusalLog::roll(qint64 nowMs)
{
    // Before the first refusal nothing is started, so a roll then ends nothing and starts a
    // minute; during a running minute it returns nothing.
    if (m_started && nowMs - m_minuteStart < MinuteMs)
        return std::nullopt;
    std::optional<QString> summary;
    if (m_counted > 0) {
        std::vector<std::pair<QString, qint64>> sources;
        sources.reserve(static_cast<std::size_t>(m_bySource.size()));
        for (auto it = m_bySource.cbegin(); it != m_bySource.cend(); ++it)
            sources.emplace_back(it.key(), it.value());
        // Names at most TopSources: with 2 sources counted, both are named.
        const auto top = sources.begin() + std::min<qsizetype>(TopSources, std::ssize(sources));
        // Most refusals come first, and ties go to the smaller key, so equal counts always name
        // the same sources.
        std::partial_sort(sources.begin(), top, sources.end(), [](const auto &a, const auto &b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        // For example, 150 counted from 5 named sources reads "150 more refusals in the last
        // minute, from 5 sources; most from ...". Once the table is full, it reads "from more than
        // 4096 sources".
        QString line = QStringLiteral("%1 more refusals in the last minute, from %2%3 sources; most from ")
                           .arg(m_counted)
                           .arg(m_uncountedSources > 0 ? QStringLiteral("more than ") : QString())
                           .arg(m_bySource.size());
        for (auto it = sources.begin(); it != top; ++it) {
            if (it != sources.begin())
                line += QStringLiteral(", ");
            line += QStringLiteral("%1 (%2)").arg(it->first).arg(it->second);
        }
        summary = line;
    }
    // The new minute starts at this roll, not at the old minute's end, so a late roll shifts the
    // minutes that follow.
    start(nowMs);
    return summary;
}

bool RefusalLog::admit(const QString &source, qint64 nowMs)
{
    if (!m_started)
        start(nowMs);
    // The first 60 refusals of a minute get lines, and the 61st is only counted.
    if (m_lines < MaxLinesPerMinute) {
        ++m_lines;
        return true;
    }
    count(source, nowMs);
    return false;
}

void RefusalLog::count(const QString &source, qint64 nowMs)
{
    if (!m_started)
        start(nowMs);
    ++m_counted;
    // A known source adds one. A new one is named only while the table has room; beyond that, the
    // refusal adds to m_uncountedSources instead.
    const auto it = m_bySource.find(source);
    if (it != m_bySource.end())
        ++*it;
    else if (m_bySource.size() < MaxCountedSources)
        m_bySource.insert(source, 1);
    else
        ++m_uncountedSources;
}
