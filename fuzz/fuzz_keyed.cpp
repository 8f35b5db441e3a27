// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
// Any bytes as one data arrival at a receiver where some remotes have keys, judged by the keyed
// judgement against a receiver, a clock and keys that the input's last bytes describe. Aborts when a
// verdict breaks what the receiver relies on: a frame accepted without the right MAC for a keyed
// remote, a plain frame accepted for a keyed remote, a code below the expected one or beyond the
// look-ahead, a right MAC claimed where an HMAC computed here (not through the library's) differs,
// more than one absolute minute for a stamp, or a plain remote judged otherwise than by the plain
// judgement.
//
// Input layout: the arrival's bytes, then a 24-byte trailer (shorter inputs are all arrival, judged by
// receiver 1 at 2026-12-13 10:15 UTC, remote 3 keyed with key seed 0, every remote enabled, code 1):
//   0-3   receiver number, int32 little-endian
//   4-7   expected code of every remote, int32 little-endian
//   8-15  the clock: seconds since 1970, int64 little-endian, taken into 1902..2102
//   16    time zone: an index into Zones
//   17    keyed remotes: remote r has a key when bit (r - 1) % 8 is set
//   18    enabled remotes: likewise
//   19    flags: 1 receiver number, 2 expected code (less byte 20 % 24) taken from the frame; 4 the
//         stamp set to the clock's minute of the day plus byte 21 % 13 - 6 and the frame re-encoded;
//         8 a 51-byte arrival's MAC made with the remote's key (so that the checks after it are reached);
//         16 bytesTotal one off the arrival's size
//   20    code offset, 21 stamp offset (see flags)
//   22-23 key seed: the key of remote r is 32 bytes made from the seed and r
#include "frame/keyedframe.h"
#include "invariant.h"

#include <QCryptographicHash>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

using Fields = CommandFrame::Fields;
using Outcome = CommandFrame::Outcome;

constexpr std::size_t TrailerSize = 24;
constexpr std::int64_t Span = 200LL * 365 * 24 * 3600; // the clock is kept within two centuries
constexpr std::int64_t Earliest = -2145916800;         // 1902-01-01

const char *const Zones[] = {"UTC",          "Europe/Rome",    "America/New_York", "Australia/Lord_Howe",
                             "Asia/Kolkata", "Pacific/Chatham"};

std::uint32_t readUint32(const std::uint8_t *p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::int32_t readInt32(const std::uint8_t *p)
{
    const std::uint32_t u = readUint32(p);
    std::int32_t value;
    std::memcpy(&value, &u, sizeof value);
    return value;
}

QByteArray keyFor(std::uint16_t seed, int remote)
{
    QByteArray key(KeyedFrame::KeyBytes, Qt::Uninitialized);
    for (int i = 0; i < key.size(); ++i)
        key[i] = static_cast<char>((seed >> (i % 16)) ^ (remote * 37 + i * 101));
    return key;
}

// HMAC-SHA256 written out from its definition (RFC 2104), apart from the library's.
QByteArray referenceHmac(const QByteArray &key, const QByteArray &message)
{
    constexpr int Block = 64;
    QByteArray padded = key.size() > Block ? QCryptographicHash::hash(key, QCryptographicHash::Sha256) : key;
    padded.resize(Block, '\0');
    QByteArray inner(Block, Qt::Uninitialized);
    QByteArray outer(Block, Qt::Uninitialized);
    for (int i = 0; i < Block; ++i) {
        inner[i] = static_cast<char>(padded.at(i) ^ 0x36);
        outer[i] = static_cast<char>(padded.at(i) ^ 0x5c);
    }
    return QCryptographicHash::hash(outer + QCryptographicHash::hash(inner + message, QCryptographicHash::Sha256),
                                    QCryptographicHash::Sha256);
}

QByteArray referenceMessage(const QString &frame, std::int64_t minute)
{
    return "quorvantel-keyed-frame-1:" + frame.toLatin1() + ':' + QByteArray::number(static_cast<qlonglong>(minute));
}

struct Setup {
    std::int64_t receiverNumber = 1;
    std::int32_t expectedCode = 1;
    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 15), Qt::UTC);
    std::uint8_t keyedBits = 0x04; // remote 3
    std::uint8_t enabledBits = 0xFF;
    std::uint16_t keySeed = 0;

    static bool bit(std::uint8_t bits, int remote) { return (bits >> ((remote - 1) % 8)) & 1; }
    QByteArray key(int remote) const { return bit(keyedBits, remote) ? keyFor(keySeed, remote) : QByteArray(); }
};

// The wall-clock minute of a moment, counted from the start of now's date.
std::int64_t wallMinuteFrom(const QDateTime &now, const QDateTime &moment)
{
    const QTime t = moment.time();
    return now.date().daysTo(moment.date()) * 1440 + t.hour() * 60 + t.minute();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::size_t arrivalSize = size;
    Setup setup;
    std::uint8_t flags = 0;
    const std::uint8_t *trailer = nullptr;
    if (size >= TrailerSize) {
        arrivalSize = size - TrailerSize;
        trailer = data + arrivalSize;
        setup.receiverNumber = readInt32(trailer);
        setup.expectedCode = readInt32(trailer + 4);
        std::uint64_t clock = readUint32(trailer + 8) | std::uint64_t{readUint32(trailer + 12)} << 32;
        const std::int64_t seconds = Earliest + static_cast<std::int64_t>(clock % static_cast<std::uint64_t>(Span));
        const QTimeZone zone(Zones[trailer[16] % std::size(Zones)]);
        setup.now = zone.isValid() ? QDateTime::fromSecsSinceEpoch(seconds, zone)
                                   : QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        setup.keyedBits = trailer[17];
        setup.enabledBits = trailer[18];
        flags = trailer[19];
        setup.keySeed = static_cast<std::uint16_t>(trailer[22] | trailer[23] << 8);
    }

    QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(arrivalSize));
    const int nowMinute = KeyedFrame::minuteOfDay(setup.now);
    const std::int64_t nowUtcMinute = KeyedFrame::absoluteMinuteOf(setup.now);
    auto decoded =
        text.size() >= CommandFrame::Length ? CommandFrame::decode(text.left(CommandFrame::Length)) : std::nullopt;
    if (decoded && trailer) {
        Fields &f = decoded->fields;
        if (flags & 4) {
            f.minuteOfDay = std::max(0, nowMinute + trailer[21] % 13 - 6);
            text.replace(0, CommandFrame::Length, CommandFrame::encode(f));
            decoded = CommandFrame::decode(text.left(CommandFrame::Length));
        }
        if (flags & 1)
            setup.receiverNumber = f.receiverNumber;
        if (flags & 2)
            setup.expectedCode = static_cast<std::int32_t>(std::int64_t{f.receivedCode} - trailer[20] % 24);
    }
    const int remote = decoded ? decoded->fields.remoteIndex : 0;
    const bool remoteInRange = remote >= 1 && remote <= 128;
    const QByteArray key = remoteInRange ? setup.key(remote) : QByteArray();
    // Kept as a flag and a value: GCC takes an optional here for one read before it is set.
    bool hasMadeAt = false;
    std::int64_t madeAt = 0;
    if (decoded) {
        if (const auto found = KeyedFrame::absoluteMinute(decoded->fields.minuteOfDay, nowMinute, nowUtcMinute)) {
            hasMadeAt = true;
            madeAt = *found;
        }
    }
    if ((flags & 8) && decoded && text.size() == KeyedFrame::Length && !key.isEmpty() && hasMadeAt) {
        const QByteArray mac = referenceHmac(key, referenceMessage(text.left(CommandFrame::Length), madeAt));
        text.replace(CommandFrame::Length, KeyedFrame::MacDigits, QString::fromLatin1(mac.left(16).toHex()));
    }
    int bytesTotal = static_cast<int>(text.size());
    if ((flags & 16) && trailer)
        bytesTotal += trailer[20] % 2 ? 1 : -1;

    CommandFrame::Receiver receiver;
    receiver.receiverNumber = setup.receiverNumber;
    receiver.nowMinute = nowMinute;
    receiver.isEnabled = [&setup](int r) {
        checkInvariant(r >= 1 && r <= 128, "enabled flag asked for a remote outside 1..128");
        return Setup::bit(setup.enabledBits, r);
    };
    receiver.expectedCode = [&setup](int r) {
        checkInvariant(r >= 1 && r <= 128, "code asked for a remote outside 1..128");
        return setup.expectedCode;
    };
    const KeyedFrame::KeyLookup keyOf = [&setup](int r) {
        checkInvariant(r >= 1 && r <= 128, "key asked for a remote outside 1..128");
        return setup.key(r);
    };

    const CommandFrame::Verdict verdict = KeyedFrame::judge(text, bytesTotal, receiver, keyOf, nowUtcMinute);

    // The minute found lies within five of now, and is the stamp's own on the wall clock wherever the
    // clock's offset from UTC (in whole minutes) is the same then as now.
    if (decoded) {
        const int drift = decoded->fields.minuteOfDay - nowMinute;
        checkInvariant(hasMadeAt == (drift >= -5 && drift <= 5), "a minute found for a stamp outside the window");
        if (hasMadeAt) {
            checkInvariant(madeAt - nowUtcMinute <= 5 && nowUtcMinute - madeAt <= 5,
                           "the minute found is more than five from now");
            const QDateTime then = setup.now.addSecs((madeAt - nowUtcMinute) * 60);
            if (then.offsetFromUtc() == setup.now.offsetFromUtc() && setup.now.offsetFromUtc() % 60 == 0 &&
                setup.now.time().second() == then.time().second())
                checkInvariant(wallMinuteFrom(setup.now, then) == decoded->fields.minuteOfDay,
                               "the minute found does not show the stamp on the wall clock");
        }
    }

    const bool keyedArrival = bytesTotal == KeyedFrame::Length && text.size() == bytesTotal;
    checkInvariant(verdict.keyed == keyedArrival,
                   "keyed said of an arrival that is not 51 bytes, or not of one that is");
    if (verdict.macVerified) {
        checkInvariant(keyedArrival && !key.isEmpty() && hasMadeAt, "a right MAC without a key or a minute");
        const QByteArray expected = referenceHmac(key, referenceMessage(text.left(CommandFrame::Length), madeAt));
        checkInvariant(text.mid(CommandFrame::Length).toLatin1().toLower() == expected.left(16).toHex(),
                       "a right MAC claimed for a MAC that the reference HMAC does not give");
    }

    if (decoded && remoteInRange && text.size() == bytesTotal) {
        if (bytesTotal == CommandFrame::Length) {
            if (!key.isEmpty()) {
                checkInvariant(verdict.outcome == Outcome::PlainFrameForKeyedRemote,
                               "a plain frame for a keyed remote");
            } else {
                // A remote without a key is judged exactly as by the plain judgement.
                CommandFrame::Receiver plain = receiver;
                plain.nowMinute = nowMinute;
                const CommandFrame::Verdict reference = CommandFrame::judge(text, bytesTotal, plain);
                checkInvariant(verdict.outcome == reference.outcome && verdict.nextCode == reference.nextCode,
                               "a plain remote judged otherwise than by the plain judgement");
            }
        } else if (keyedArrival && key.isEmpty()) {
            checkInvariant(verdict.outcome == Outcome::KeyedFrameForUnkeyedRemote, "a keyed frame for a plain remote");
        } else if (keyedArrival && (flags & 8) && hasMadeAt && std::abs(decoded->fields.minuteOfDay - nowMinute) <= 5) {
            // Signed with the right key: everything after the MAC as for a plain frame, the code with look-ahead.
            checkInvariant(verdict.macVerified, "a frame signed with the remote's key refused for its MAC");
            const std::int32_t code = decoded->fields.receivedCode;
            const std::int64_t ahead = std::int64_t{code} - setup.expectedCode;
            CommandFrame::Receiver plain = receiver;
            plain.nowMinute = nowMinute;
            plain.expectedCode = [&](int) { return ahead >= 0 && ahead <= 20 ? code : setup.expectedCode; };
            const CommandFrame::Verdict reference = CommandFrame::judge(text.left(19), 19, plain);
            checkInvariant(verdict.outcome == reference.outcome,
                           "a signed frame judged otherwise than its plain checks");
        }
    }

    if (verdict.accepted()) {
        const Fields &f = verdict.fields;
        checkInvariant(decoded && f == decoded->fields, "accepted fields differ from the arrival's");
        checkInvariant(f.remoteIndex >= 1 && f.remoteIndex <= 128 && f.channel >= 0 && f.channel <= 3,
                       "accepted a remote or channel out of range");
        checkInvariant(Setup::bit(setup.enabledBits, f.remoteIndex), "accepted a disabled remote");
        checkInvariant(setup.receiverNumber == f.receiverNumber, "accepted another receiver's frame");
        checkInvariant(std::abs(f.minuteOfDay - nowMinute) <= 5, "accepted a stamp outside the window");
        checkInvariant(verdict.nextCode == f.receivedCode + 1, "next code is not the code + 1");
        const std::int64_t ahead = std::int64_t{f.receivedCode} - setup.expectedCode;
        checkInvariant(ahead >= 0, "accepted a code below the expected one");
        if (key.isEmpty()) {
            checkInvariant(!keyedArrival && ahead == 0, "a plain remote accepted other than its exact code");
        } else {
            checkInvariant(keyedArrival && verdict.macVerified && ahead <= KeyedFrame::LookAhead,
                           "a keyed remote accepted without the right MAC or beyond the look-ahead");
        }
    }
    return 0;
}
