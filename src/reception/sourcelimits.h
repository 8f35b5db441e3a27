// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "frame/commandframe.h"

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>

// Who may connect and whose frames are judged. Two limits, both set by the refusals allowed per
// minute (0 turns both off):
//
// - Per source: a source with that many refused frames within 60 s is shut out; its connections are
//   closed at once and its frames refused unjudged until fewer remain within the last 60 s. A source
//   is an IPv4 address, or an IPv6 address by its /64, which one subscriber usually holds whole. The
//   table is bounded: once full, new sources share one entry, so the limit stays in force for them.
// - For the whole receiver: that many near misses within 60 s, from any sources (frames right in
//   everything but the rolling code), start a back-off. While it holds, every frame that would be
//   judged by its code is refused unjudged. It lasts 1 s and doubles, up to an hour, at each such
//   refusal and at each near miss after it; an accepted frame, or an hour without either, ends it.
//   Spreading guesses over many addresses or many remotes gains nothing.
//
// Pure bookkeeping on a monotonic clock in milliseconds; the caller logs and acts.
class SourceLimits
{
public:
    static constexpr qint64 WindowMs = 60 * 1000;
    static constexpr qint64 FirstBackOffMs = 1000;
    static constexpr qint64 MaxBackOffMs = 60 * 60 * 1000;
    static constexpr qint64 BackOffQuietMs = 60 * 60 * 1000; // without near misses, ends a back-off
    static constexpr qsizetype MaxTrackedSources = 65536;

    // How the receiver's limits read a judged frame.
    enum class Judgement {
        Decided,  // refused before the rolling code was looked at: no business of the back-off
        NearMiss, // refused by the rolling code alone
        ByCode,   // decided by its rolling code: held back while the back-off holds
    };
    // The one place that says what counts: a keyed remote's frame with a right MAC is to be judged
    // Decided here, so that the back-off never holds it (nobody can guess it).
    static Judgement judgementOf(CommandFrame::Outcome outcome);
    // The same for a whole verdict: a frame whose MAC is right is Decided whatever failed after it.
    static Judgement judgementOf(const CommandFrame::Verdict &verdict);

    enum class BackOffChange { None, Started, Ended };

    using Clock = std::function<qint64()>;
    explicit SourceLimits(Clock monotonicMs);

    // Refusals (and near misses) allowed within 60 s; 0 turns both limits off. A new limit forgets
    // what was counted; the same one again keeps it.
    void setLimit(int perMinute);
    int limit() const { return m_limit; }

    // The key a source is counted under: an IPv4 address as it is (also when IPv4-mapped), an IPv6
    // address as its /64 ("2001:db8:0:1::/64").
    static QString sourceKey(const QHostAddress &address);

    bool isShutOut(const QHostAddress &source) const;
    // Counts a refused frame (or connection) against its source; true when it shut the source out.
    bool countRefusal(const QHostAddress &source);

    // Whether frames judged ByCode are refused unjudged now.
    bool holdsBack() const;
    // Whether a back-off has started and not yet ended (it may be between two holds).
    bool inBackOff() const { return m_backOffMs > 0; }
    // Milliseconds the current hold lasts (0 without back-off).
    qint64 backOffMs() const { return m_backOffMs; }

    // A near miss was refused: counts towards a back-off, or doubles the one in progress. Call
    // expire() first, so that a back-off an hour old ends instead of doubling.
    BackOffChange countNearMiss();
    // A frame was held back: doubles the back-off.
    void countHeldBack();
    // A frame was accepted: ends a back-off.
    BackOffChange countAccepted();
    // Ends a back-off that has had an hour without near misses or holds.
    BackOffChange expire();
    // Milliseconds until expire() would end the back-off; -1 without one.
    qint64 msUntilExpiry() const;

    // Forgets sources with no refusal within the last 60 s.
    void prune();
    qsizetype trackedSources() const { return m_sources.size(); }

private:
    using Times = std::deque<qint64>; // the latest events, at most the limit

    bool isFull(const Times &times) const;
    void push(Times &times) const;
    void extendBackOff();
    void endBackOff();

    Clock m_now;
    int m_limit = 10;
    QHash<QString, Times> m_sources;
    qint64 m_lastPrune = 0;
    Times m_nearMisses;
    qint64 m_backOffMs = 0;      // length of the current hold; 0 without back-off
    qint64 m_holdUntil = 0;      // frames judged ByCode are refused until then
    qint64 m_lastBackOffHit = 0; // the latest near miss or hold in back-off
};
