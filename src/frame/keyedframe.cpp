// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "frame/keyedframe.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <array>

namespace {

constexpr std::int64_t MsecsPerMinute = 60 * 1000;

// The MAC written after the frame, or nullopt when it is not 32 hexadecimal digits (either case).
std::optional<std::array<std::uint8_t, KeyedFrame::MacBytes>> macOf(const QString &text)
{
    // Precondition: text has at least Length characters; judge checks this before calling.
    std::array<std::uint8_t, KeyedFrame::MacBytes> bytes{};
    for (int i = 0; i < KeyedFrame::MacBytes; ++i) {
        // The MAC's digits start right after the 19-character frame, two per byte, high nibble
        // first.
        const int high = CommandFrame::hexDigitValue(text.at(CommandFrame::Length + 2 * i));
        const int low = CommandFrame::hexDigitValue(text.at(CommandFrame::Length + 2 * i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

// Every byte is compared, whatever differs first: the time taken tells nothing about the right MAC.
bool equalInConstantTime(const std::array<std::uint8_t, KeyedFrame::MacBytes> &given, const QByteArray &computed)
{
    if (computed.size() != KeyedFrame::MacBytes)
        return false;
    unsigned difference = 0;
    for (int i = 0; i < KeyedFrame::MacBytes; ++i)
        difference |= given[static_cast<std::size_t>(i)] ^ static_cast<std::uint8_t>(computed.at(i));
    return difference == 0;
}

} // namespace

std::int64_t KeyedFrame::absoluteMinuteOf(const QDateTime &moment)
{
    const std::int64_t msecs = moment.toMSecsSinceEpoch();
    // Rounded down before 1970 too.
    return msecs >= 0 ? msecs / MsecsPerMinute : -((-msecs + MsecsPerMinute - 1) / MsecsPerMinute);
}

int KeyedFrame::minuteOfDay(const QDateTime &moment)
{
    const QTime time = moment.time();
    // Uses the moment's own time representation, so a local QDateTime gives the wall-clock minute.
    return time.hour() * 60 + time.minute();
}

std::optional<std::int64_t> KeyedFrame::absoluteMinute(int frameMinute, int nowMinuteOfDay, std::int64_t nowUtcMinute)
{
    // Widened before subtracting. A stamp of 1436 read at 1439 gives drift -3 and the minute
    // nowUtcMinute - 3.
    const std::int64_t drift = std::int64_t{frameMinute} - nowMinuteOfDay;
    if (drift < -CommandFrame::TimeWindowMinutes || drift > CommandFrame::TimeWindowMinutes)
        return std::nullopt;
    return nowUtcMinute + drift;
}

QByteArray KeyedFrame::macInput(QByteArrayView frame, std::int64_t absoluteMinute)
{
    QByteArray input;
    // Only a capacity hint: room for the tag, the frame, the colon and a signed 64-bit decimal.
    input.reserve(static_cast<qsizetype>(sizeof FormatTag) + frame.size() + 24);
    // Appending a C string stops at its terminating zero, so the tag enters without it.
    input += FormatTag;
    input += frame;
    input += ':';
    // Written in decimal, with a minus sign for minutes before 1970.
    input += QByteArray::number(static_cast<qlonglong>(absoluteMinute));
    return input;
}

QByteArray KeyedFrame::mac(QByteArrayView key, QByteArrayView frame, std::int64_t absoluteMinute)
{
    // The key keys the HMAC and the tagged input is the message. Of the 32-byte SHA-256 result,
    // only the first MacBytes are kept.
    return QMessageAuthenticationCode::hash(macInput(frame, absoluteMinute), key.toByteArray(),
                                            QCryptographicHash::Sha256)
        .left(MacBytes);
}

QString KeyedFrame::sign(QByteArrayView key, const QString &frame, std::int64_t absoluteMinute)
{
    // The frame's characters are covered as written, so a frame whose hex digits differ only in
    // case has a different MAC. toHex writes lower case.
    return frame + QString::fromLatin1(mac(key, frame.toLatin1(), absoluteMinute).toHex());
}

CommandFrame::Verdict KeyedFrame::judge(const QString &text, int bytesTotal, const CommandFrame::Receiver &receiver,
                                        const KeyLookup &keyOf, std::int64_t nowUtcMinute)
{
    using Outcome = CommandFrame::Outcome;
    CommandFrame::Verdict verdict;
    const auto reject = [&verdict](Outcome outcome) {
        verdict.outcome = outcome;
        return verdict;
    };
    // Requiring text.size() == bytesTotal keeps macOf's reads inside the text.
    if ((bytesTotal != CommandFrame::Length && bytesTotal != Length) || text.size() != bytesTotal)
        return reject(Outcome::WrongLength);
    // The length alone chooses between plain and keyed judging.
    verdict.keyed = bytesTotal == Length;
    const auto decoded = CommandFrame::decode(text.left(CommandFrame::Length));
    if (!decoded)
        return reject(Outcome::NotHexadecimal);
    const CommandFrame::Fields &f = decoded->fields;
    verdict.fields = f;
    verdict.expectedCheckDigit = CommandFrame::checkDigitFor(f);
    // Checked before keyOf, so the lookup only sees remotes 1..128.
    if (f.remoteIndex < 1 || f.remoteIndex > CommandFrame::MaxRemoteIndex)
        return reject(Outcome::RemoteOutOfRange);

    // Without a lookup callback, every remote counts as having no key.
    const QByteArray key = keyOf ? keyOf(f.remoteIndex) : QByteArray();
    if (!verdict.keyed) {
        if (!key.isEmpty())
            return reject(Outcome::PlainFrameForKeyedRemote);
        // A plain frame for an unkeyed remote gets the same post-decoding checks as
        // CommandFrame::judge, with lookAhead 0.
        return CommandFrame::judgeDecoded(*decoded, receiver, receiver.nowMinute);
    }
    if (key.isEmpty())
        return reject(Outcome::KeyedFrameForUnkeyedRemote);
    const auto given = macOf(text);
    if (!given)
        return reject(Outcome::MalformedMac);
    // Without the minute the frame was made there is nothing to check the MAC against; a stamp outside
    // the window is refused by the checks that follow the MAC anyway.
    const auto madeAt = absoluteMinute(f.minuteOfDay, receiver.nowMinute, nowUtcMinute);
    if (!madeAt)
        return reject(Outcome::OutsideTimeWindow);
    // The MAC is tested before the check digit, receiver, enabled flag and code, so a frame
    // without a valid MAC gets only WrongMac, whatever else it carries.
    if (!equalInConstantTime(*given, mac(key, text.left(CommandFrame::Length).toLatin1(), *madeAt)))
        return reject(Outcome::WrongMac);

    // judgeDecoded builds a fresh verdict, so keyed and macVerified are set afterwards. Its time
    // check repeats the window that madeAt already enforced.
    CommandFrame::Verdict checked = CommandFrame::judgeDecoded(*decoded, receiver, receiver.nowMinute, LookAhead);
    checked.keyed = true;
    checked.macVerified = true;
    return checked;
}
