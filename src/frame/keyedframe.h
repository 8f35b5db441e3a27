// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "frame/commandframe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The keyed frame: the 19-character command frame followed by a message authentication code, so that
// nobody without the remote's key can build a frame the receiver accepts (docs/keyed-frames.md).
//
//   MAC = first 16 bytes of HMAC-SHA256(key, FormatTag + frame + ":" + absolute minute in decimal)
//   keyed frame = frame + MAC as 32 hexadecimal digits (51 characters in one arrival)
//
// The absolute minute is the moment the frame was made, in whole minutes since 1970-01-01 00:00 UTC.
// The receiver finds it from the frame's minute of the day and its own clock, so a frame kept back
// is dead five minutes after it was made, on every later day too.
class KeyedFrame
{
public:
    KeyedFrame() = delete;

    static constexpr int KeyBytes = 32;
    static constexpr int MacBytes = 16;
    static constexpr int MacDigits = 2 * MacBytes;
    static constexpr int Length = CommandFrame::Length + MacDigits; // 51
    // Codes a keyed remote may be ahead of the receiver: presses the receiver did not hear.
    static constexpr std::int32_t LookAhead = 20;
    // Names the format and its version; a later format gets a new tag, so no MAC of one is valid in another.
    static constexpr char FormatTag[] = "quorvantel-keyed-frame-1:";

    // The moment in whole minutes since 1970 (UTC), rounded down.
    static std::int64_t absoluteMinuteOf(const QDateTime &moment);

    // 60 * hour + minute of the moment in its own time representation (local time for the receiver).
    static int minuteOfDay(const QDateTime &moment);

    // The absolute minute of a frame stamped frameMinute, judged by a clock that reads nowMinuteOfDay
    // (local time) and nowUtcMinute (absoluteMinuteOf, the same reading): the minute as far from now as
    // the stamp is from now's minute of the day, when that is within five minutes (1444 at 23:59 is
    // 00:04 of the next day; 4 at 23:59 is none, as the plain frame's time check has no wrap-around
    // either). nullopt otherwise. There is never more than one. The clock's offset from UTC at now is
    // taken for the whole window: a frame stamped on the other side of a change of offset (daylight
    // saving) is an hour off on the wall clock, which the time check refuses anyway.
    static std::optional<std::int64_t> absoluteMinute(int frameMinute, int nowMinuteOfDay, std::int64_t nowUtcMinute);

    // The bytes the MAC covers, for a frame (its 19 characters as sent) made at absoluteMinute.
    static QByteArray macInput(QByteArrayView frame, std::int64_t absoluteMinute);

    // The 16 bytes of the MAC.
    static QByteArray mac(QByteArrayView key, QByteArrayView frame, std::int64_t absoluteMinute);

    // The keyed frame for a 19-character frame: the frame, then its MAC in lower-case hexadecimal.
    static QString sign(QByteArrayView key, const QString &frame, std::int64_t absoluteMinute);

    // The key of remote 1..128, empty when the remote has none.
    using KeyLookup = std::function<QByteArray(int remoteIndex)>;

    // Judges one data arrival for a receiver where some remotes may have keys. For a remote without a
    // key a 19-byte frame is judged as always (CommandFrame::judge); for a remote with one, only a
    // 51-byte keyed frame: its MAC (compared in constant time) first, then every check of a plain frame,
    // except that a code from the expected one up to LookAhead beyond it is accepted. The verdict's
    // nextCode is then that code + 1. Refused outright: a plain frame for a remote with a key (a
    // downgrade attempt, whatever it carries), a keyed frame for a remote without one. The clock is
    // receiver.nowMinute (local minute of the day) and nowUtcMinute, taken from one reading. Pure.
    static CommandFrame::Verdict judge(const QString &text, int bytesTotal, const CommandFrame::Receiver &receiver,
                                       const KeyLookup &keyOf, std::int64_t nowUtcMinute);
};
