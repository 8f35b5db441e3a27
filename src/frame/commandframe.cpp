// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "frame/commandframe.h"

#include <array>

namespace {

// The table must tile the frame exactly, up to the check digit.
constexpr bool tilesTheFrame()
{
    // Walks the table in order: each field must start where the previous one ended. A width of at
    // most seven digits keeps a value under 16^7, so decodeField's int32 accumulation cannot
    // overflow.
    int next = 0;
    for (const CommandFrame::FieldLayout &field : CommandFrame::FieldTable) {
        if (field.offset != next || field.width < 1 || field.width > 7)
            return false;
        next += field.width;
    }
    // The fields must end exactly at the check digit, index 18. With the present widths,
    // 5+2+2+3+1+5 = 18.
    return next == CommandFrame::CheckDigitOffset;
}
// A table edit that leaves a gap, an overlap or a field wider than seven digits stops the build
// here.
static_assert(tilesTheFrame());

std::optional<std::int32_t> decodeField(const QString &text, const CommandFrame::FieldLayout &layout)
{
    std::int32_t raw = 0;
    for (int i = layout.offset; i < layout.offset + layout.width; ++i) {
        const int digit = CommandFrame::hexDigitValue(text.at(i));
        if (digit < 0)
            return std::nullopt;
        // Reads the most significant digit first, so "7E" gives 7*16+14 = 126.
        raw = raw * 16 + digit;
    }
    // Undoes the mask after reading. Remote index "7E" gives 0x7E ^ 0x7F = 1. Channel "E0" gives
    // 0xE0 ^ 0x1F = 0xFF = 255, because bits above the five-bit mask pass through.
    return raw ^ layout.mask;
}

} // namespace

int CommandFrame::hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

std::optional<CommandFrame::Decoded> CommandFrame::decode(const QString &text)
{
    // The length test comes first, so decodeField's text.at calls stay inside the string.
    if (text.size() != Length)
        return std::nullopt;
    Decoded decoded;
    for (const FieldLayout &field : FieldTable) {
        const auto value = decodeField(text, field);
        if (!value)
            return std::nullopt;
        // Each table row names its Fields member, so every field is filled in table order without
        // per-field code.
        decoded.fields.*field.member = *value;
    }
    // Keeps the check digit as sent; judgeDecoded compares it.
    decoded.checkDigit = text.at(CheckDigitOffset);
    return decoded;
}

QChar CommandFrame::checkDigitFor(const Fields &f)
{
    // The minute of day takes no part in the sum.
    const std::int64_t sum =
        std::int64_t{f.receiverNumber} + f.remoteIndex + f.channel + f.spareNibble + f.receivedCode;
    // Normalizes the remainder of a negative sum: -3 gives (-3 + 16) % 16 = 13, digit "D". A sum
    // of 32 gives "0".
    const int digit = static_cast<int>(((sum % 16) + 16) % 16);
    return QLatin1Char("0123456789ABCDEF"[digit]);
}

QString CommandFrame::encode(const Fields &fields)
{
    QString frame;
    frame.reserve(Length);
    for (const FieldLayout &layout : FieldTable) {
        // All ones over the field's digits: 0xFF for width 2, 0xFFFFF for width 5.
        const std::uint32_t fieldMax = (1u << (4 * layout.width)) - 1;
        const std::uint32_t raw =
            (static_cast<std::uint32_t>(fields.*layout.member) ^ static_cast<std::uint32_t>(layout.mask)) & fieldMax;
        // arg writes lower-case hex, so toUpper is applied. Zero padding keeps every later field
        // at its offset.
        frame += QStringLiteral("%1").arg(raw, layout.width, 16, QLatin1Char('0')).toUpper();
    }
    frame += checkDigitFor(fields);
    return frame;
}

CommandFrame::Verdict CommandFrame::judge(const QString &text, int bytesTotal, const Receiver &receiver)
{
    Verdict verdict;
    // Tests bytesTotal before the text, so a correct-looking text that came in another number of
    // bytes is WrongLength.
    if (bytesTotal != Length) {
        verdict.outcome = Outcome::WrongLength;
        return verdict;
    }
    const auto decoded = decode(text);
    if (!decoded) {
        // decode fails on either length or a bad digit. The size test separates the two cases.
        verdict.outcome = text.size() == Length ? Outcome::NotHexadecimal : Outcome::WrongLength;
        return verdict;
    }
    // Plain frames demand the exact code, lookAhead 0.
    return judgeDecoded(*decoded, receiver, receiver.nowMinute);
}

CommandFrame::Verdict CommandFrame::judgeDecoded(const Decoded &decoded, const Receiver &receiver, int nowMinute,
                                                 std::int32_t lookAhead)
{
    Verdict verdict;
    const Fields &f = decoded.fields;
    // Filled before any check, so a refused verdict still reports the fields and the expected
    // check digit.
    verdict.fields = f;
    verdict.expectedCheckDigit = checkDigitFor(f);

    const auto reject = [&verdict](Outcome outcome) {
        verdict.outcome = outcome;
        return verdict;
    };

    // Tested before the callbacks run, so isEnabled and expectedCode only see indexes 1..128.
    if (f.remoteIndex < 1 || f.remoteIndex > MaxRemoteIndex)
        return reject(Outcome::RemoteOutOfRange);
    // Read before any change: this is the code compared below.
    const std::int32_t expected = receiver.expectedCode ? receiver.expectedCode(f.remoteIndex) : 0;
    if (decoded.checkDigit != verdict.expectedCheckDigit) // case-sensitive on purpose
        return reject(Outcome::WrongCheckDigit);
    if (receiver.receiverNumber != f.receiverNumber)
        return reject(Outcome::WrongReceiver);
    // A Receiver without an isEnabled callback refuses every remote.
    if (!receiver.isEnabled || !receiver.isEnabled(f.remoteIndex))
        return reject(Outcome::RemoteDisabled);
    // The drift does not wrap at midnight: now 0 with a stamp of 1439 gives -1439, which is
    // refused.
    const int drift = nowMinute - f.minuteOfDay;
    if (drift > TimeWindowMinutes || drift < -TimeWindowMinutes)
        return reject(Outcome::OutsideTimeWindow);
    // Never below the expected code: a used code stays used.
    const std::int64_t ahead = std::int64_t{f.receivedCode} - expected;
    // The difference is 64-bit. With expected 100, lookAhead 0 accepts only 100, while lookAhead
    // 20 accepts 100 through 120.
    if (ahead < 0 || ahead > lookAhead)
        return reject(Outcome::WrongCode);
    if (f.channel < 0 || f.channel > MaxChannel)
        return reject(Outcome::ChannelOutOfRange);

    verdict.outcome = Outcome::Accepted;
    // A decoded code is at most 0xFFFFF, so nextCode can reach 0x100000.
    verdict.nextCode = f.receivedCode + 1;
    return verdict;
}

const char *CommandFrame::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Accepted:
        return "accepted";
    case Outcome::WrongLength:
        return "wrong length (not 19 bytes in one arrival)";
    case Outcome::NotHexadecimal:
        return "a value field is not hexadecimal";
    case Outcome::RemoteOutOfRange:
        return "remote index outside 1..128";
    case Outcome::WrongCheckDigit:
        return "wrong check digit";
    case Outcome::WrongReceiver:
        return "wrong receiver number";
    case Outcome::RemoteDisabled:
        return "remote control not enabled";
    case Outcome::OutsideTimeWindow:
        return "time stamp outside the five-minute window";
    case Outcome::WrongCode:
        return "not the expected rolling code";
    case Outcome::ChannelOutOfRange:
        return "channel outside 0..3";
    case Outcome::SourceShutOut:
        return "sender shut out for too many refused frames";
    case Outcome::PlainFrameForKeyedRemote:
        return "plain frame for a keyed remote (downgrade refused)";
    case Outcome::KeyedFrameForUnkeyedRemote:
        return "keyed frame for a remote without a key";
    case Outcome::MalformedMac:
        return "the MAC is not 32 hexadecimal digits";
    case Outcome::WrongMac:
        return "wrong MAC";
    }
    // Reached only for a value cast into Outcome that matches no enumerator.
    return "unknown";
}
