// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "reception/sourcelimits.h"

#include <algorithm>

namespace {

// Where the sources meet once the table is full; no address ever reads like this.
const QString SharedKey = QStringLiteral("(other sources)");

} // namespace

// WrongCode is the only near miss; ChannelOutOfRange counts as ByCode because the channel is
// checked after the code, so a frame refused for it had a right code; every other outcome is
// Decided and never touches the back-off.
SourceLimits::Judgement SourceLimits::judgementOf(CommandFrame::Outcome outcome)
{
    switch (outcome) {
    case CommandFrame::Outcome::WrongCode:
        return Judgement::NearMiss;
    case CommandFrame::Outcome::Accepted:
    case CommandFrame::Outcome::ChannelOutOfRange: // checked after the code
        return Judgement::ByCode;
    default:
        return Judgement::Decided;
    }
}

SourceLimits::Judgement SourceLimits::judgementOf(const CommandFrame::Verdict &verdict)
{
    // Only the key's holder can make it: not a guess, whatever its code, so never held back, and
    // never counted as a near miss.
    if (verdict.macVerified)
        return Judgement::Decided;
    return judgementOf(verdict.outcome);
}

SourceLimits::SourceLimits(Clock monotonicMs) : m_now(std::move(monotonicMs))
{
}

void SourceLimits::setLimit(int perMinute)
{
    // A negative limit becomes 0, which turns both limits off; setting the current limit again
    // returns early, so the counts survive it.
    perMinute = std::max(perMinute, 0);
    if (perMinute == m_limit)
        return;
    m_limit = perMinute;
    // A new limit forgets every source, every near miss and any back-off, since counts kept under
    // the old limit would be judged against the new one.
    m_sources.clear();
    m_nearMisses.clear();
    endBackOff();
}

QString SourceLimits::sourceKey(const QHostAddress &address)
{
    // toIPv4Address also succeeds for an IPv4-mapped IPv6 address, so a source counts under one
    // key whichever socket family it arrived on.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    Q_IPV6ADDR prefix = address.toIPv6Address();
    // Zeroes the last 8 of the 16 bytes, keeping the 64-bit prefix: 2001:db8:0:1:a:b:c:d becomes
    // "2001:db8:0:1::/64".
    std::fill(std::begin(prefix.c) + 8, std::end(prefix.c), quint8(0));
    return QHostAddress(prefix).toString() + QStringLiteral("/64");
}

bool SourceLimits::isFull(const Times &times) const
{
    // push keeps at most m_limit times, so the front is the oldest of the latest m_limit events;
    // with limit 10 and the first of ten refusals at 0, the list is full at 59999 and no longer
    // full at 60000.
    return m_limit > 0 && std::ssize(times) >= m_limit && times.front() > m_now() - WindowMs;
}

void SourceLimits::push(Times &times) const
{
    times.push_back(m_now());
    while (std::ssize(times) > m_limit)
        times.pop_front();
}

bool SourceLimits::isShutOut(const QHostAddress &source) const
{
    if (m_limit <= 0)
        return false;
    // A source that is not in the table is judged by the shared entry, which holds every source
    // that arrived after the table filled.
    auto it = m_sources.constFind(sourceKey(source));
    if (it == m_sources.cend())
        it = m_sources.constFind(SharedKey);
    return it != m_sources.cend() && isFull(*it);
}

bool SourceLimits::countRefusal(const QHostAddress &source)
{
    if (m_limit <= 0)
        return false;
    const QString key = sourceKey(source);
    auto it = m_sources.find(key);
    if (it == m_sources.end()) {
        // Under a flood of sources, forget the stale ones now and then rather than at each arrival.
        if (m_sources.size() >= MaxTrackedSources && m_now() - m_lastPrune >= 1000)
            prune();
        // The table is full even after pruning, so the new source joins the shared entry, created
        // on first need.
        it = m_sources.size() < MaxTrackedSources ? m_sources.insert(key, {}) : m_sources.find(SharedKey);
        if (it == m_sources.end())
            it = m_sources.insert(SharedKey, {});
    }
    const bool wasShutOut = isFull(*it);
    push(*it);
    // True only on the refusal that makes the list full, so the caller closes the source's
    // connections once and not on each later refusal.
    return !wasShutOut && isFull(*it);
}

void SourceLimits::prune()
{
    const qint64 oldest = m_now() - WindowMs;
    m_lastPrune = m_now();
    // The shared entry is removed like any other once its latest refusal is a minute old.
    m_sources.removeIf(
        [oldest](const QHash<QString, Times>::iterator &it) { return it->empty() || it->back() <= oldest; });
}

bool SourceLimits::holdsBack() const
{
    return m_backOffMs > 0 && m_now() < m_holdUntil;
}

SourceLimits::BackOffChange SourceLimits::countNearMiss()
{
    if (m_limit <= 0)
        return BackOffChange::None;
    // While a back-off runs, a near miss doubles it rather than counting towards a new one.
    if (m_backOffMs > 0) {
        extendBackOff();
        return BackOffChange::None;
    }
    push(m_nearMisses);
    if (!isFull(m_nearMisses))
        return BackOffChange::None;
    m_nearMisses.clear();
    m_backOffMs = FirstBackOffMs;
    m_holdUntil = m_now() + m_backOffMs;
    m_lastBackOffHit = m_now();
    return BackOffChange::Started;
}

void SourceLimits::countHeldBack()
{
    if (m_backOffMs > 0)
        extendBackOff();
}

void SourceLimits::extendBackOff()
{
    // The hold doubles from 1000 ms through 2048000 ms; the next doubling would reach 4096000 and
    // is capped at one hour.
    m_backOffMs = std::min(2 * m_backOffMs, MaxBackOffMs);
    m_holdUntil = m_now() + m_backOffMs;
    m_lastBackOffHit = m_now();
}

SourceLimits::BackOffChange SourceLimits::countAccepted()
{
    // Near misses are cleared even without a back-off, so a right code restarts the count.
    m_nearMisses.clear();
    if (m_backOffMs <= 0)
        return BackOffChange::None;
    endBackOff();
    return BackOffChange::Ended;
}

SourceLimits::BackOffChange SourceLimits::expire()
{
    if (m_backOffMs <= 0 || m_now() - m_lastBackOffHit < BackOffQuietMs)
        return BackOffChange::None;
    endBackOff();
    return BackOffChange::Ended;
}

qint64 SourceLimits::msUntilExpiry() const
{
    if (m_backOffMs <= 0)
        return -1;
    // Clamped at 0, so a caller arming a timer from it never gets a negative wait.
    return std::max<qint64>(m_lastBackOffHit + BackOffQuietMs - m_now(), 0);
}

void SourceLimits::endBackOff()
{
    m_backOffMs = 0;
    m_holdUntil = 0;
    m_nearMisses.clear();
}
