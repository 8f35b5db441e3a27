// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Any bytes as one data arrival on the command port, judged against a receiver that the input's last
// bytes describe. Aborts when a verdict breaks what the receiver relies on, or differs from a small
// independent judgement kept here, or when the arrival's log line could be broken or forged by what
// the peer sent.
//
// Input layout: the arrival's bytes, then a 12-byte trailer (inputs shorter than that are all arrival,
// judged by receiver 1 at 10:15 with every remote enabled and code 1 expected):
//   0-3   receiver number, int32 little-endian
//   4-7   expected code of every remote, int32 little-endian
//   8-9   minute of the day, uint16 little-endian, taken modulo 1440
//   10    enabled remotes: remote r is enabled when bit (r - 1) % 8 is set
//   11    flags: 1 receiver number, 2 expected code and 4 minute taken from the frame itself (so that
//         acceptances are reached); 8 bytesTotal one off the arrival's size
#include "frame/commandframe.h"
#include "reception/receptionlog.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using Fields = CommandFrame::Fields;
using Outcome = CommandFrame::Outcome;

constexpr std::size_t TrailerSize = 12;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

std::int32_t readInt32(const std::uint8_t *p)
{
    const std::uint32_t u =
        std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    std::int32_t value;
    std::memcpy(&value, &u, sizeof value);
    return value;
}

int hexValue(std::uint8_t byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    return -1;
}

struct Setup {
    std::int64_t receiverNumber = 1;
    std::int32_t expectedCode = 1;
    int now = 615;
    std::uint8_t enabledBits = 0xFF;

    bool enabled(int remote) const { return (enabledBits >> ((remote - 1) % 8)) & 1; }
};

// The fields read straight from the bytes, apart from the library's decoder.
std::optional<Fields> referenceFields(const std::uint8_t *frame)
{
    constexpr struct {
        int offset, width;
        std::int32_t mask;
    } layout[] = {{0, 5, 0xFFFFF}, {5, 2, 0x7F}, {7, 2, 0x1F}, {9, 3, 0x7FF}, {12, 1, 0xF}, {13, 5, 0xFFFFF}};
    std::int32_t values[6] = {};
    for (int i = 0; i < 6; ++i) {
        std::int32_t raw = 0;
        for (int j = 0; j < layout[i].width; ++j) {
            const int digit = hexValue(frame[layout[i].offset + j]);
            if (digit < 0)
                return std::nullopt;
            raw = raw * 16 + digit;
        }
        values[i] = raw ^ layout[i].mask;
    }
    return Fields{values[0], values[1], values[2], values[3], values[4], values[5]};
}

Outcome referenceOutcome(const std::uint8_t *frame, std::size_t size, int bytesTotal, const Setup &setup)
{
    if (bytesTotal != 19 || size != 19)
        return Outcome::WrongLength;
    const auto f = referenceFields(frame);
    if (!f)
        return Outcome::NotHexadecimal;
    if (f->remoteIndex < 1 || f->remoteIndex > 128)
        return Outcome::RemoteOutOfRange;
    const std::int64_t sum =
        std::int64_t{f->receiverNumber} + f->remoteIndex + f->channel + f->spareNibble + f->receivedCode;
    if (frame[18] != "0123456789ABCDEF"[sum % 16])
        return Outcome::WrongCheckDigit;
    if (setup.receiverNumber != f->receiverNumber)
        return Outcome::WrongReceiver;
    if (!setup.enabled(f->remoteIndex))
        return Outcome::RemoteDisabled;
    if (setup.now - f->minuteOfDay > 5 || f->minuteOfDay - setup.now > 5)
        return Outcome::OutsideTimeWindow;
    if (f->receivedCode != setup.expectedCode)
        return Outcome::WrongCode;
    if (f->channel < 0 || f->channel > 3)
        return Outcome::ChannelOutOfRange;
    return Outcome::Accepted;
}

// The log line of an arrival is one line of printable ASCII whatever came, and shows the arrival so
// that it reads back to exactly the bytes that came (or, for more than two frames' worth, not at all).
void checkLogLine(const QString &text, int bytesTotal, const CommandFrame::Verdict &verdict)
{
    const QString line = ReceptionLog::arrivalLine(QStringLiteral("192.0.2.1"), bytesTotal, verdict, text);
    for (const QChar c : line)
        require(c.unicode() >= 0x20 && c.unicode() < 0x7F);
    if (text.size() > 2 * CommandFrame::Length) {
        require(line.endsWith(QStringLiteral(" - (not shown)")));
        return;
    }
    const qsizetype start = line.indexOf(QStringLiteral(" - \"")) + 4;
    require(start >= 4 && line.endsWith(QLatin1Char('"')));
    QString shown;
    for (qsizetype i = start; i < line.size() - 1; ++i) {
        if (line.at(i) != QLatin1Char('\\')) {
            require(line.at(i) != QLatin1Char('"'));
            shown += line.at(i);
            continue;
        }
        require(i + 3 < line.size() - 1 && line.at(i + 1) == QLatin1Char('x'));
        const int high = hexValue(static_cast<std::uint8_t>(line.at(i + 2).unicode()));
        const int low = hexValue(static_cast<std::uint8_t>(line.at(i + 3).unicode()));
        require(high >= 0 && low >= 0);
        shown += QChar(high * 16 + low);
        i += 3;
    }
    require(shown == text);
}

void checkRoundTrip(const Fields &fields)
{
    const QString frame = CommandFrame::encode(fields);
    require(frame.size() == CommandFrame::Length);
    const auto decoded = CommandFrame::decode(frame);
    require(decoded.has_value());
    require(decoded->fields == fields);
    require(decoded->checkDigit == CommandFrame::checkDigitFor(fields));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::size_t frameSize = size;
    Setup setup;
    std::uint8_t flags = 0;
    const std::uint8_t *trailer = nullptr;
    if (size >= TrailerSize) {
        frameSize = size - TrailerSize;
        trailer = data + frameSize;
        setup.receiverNumber = readInt32(trailer);
        setup.expectedCode = readInt32(trailer + 4);
        setup.now = (trailer[8] | trailer[9] << 8) % 1440;
        setup.enabledBits = trailer[10];
        flags = trailer[11];
    }

    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(frameSize));
    require(static_cast<std::size_t>(text.size()) == frameSize);
    const auto decoded = CommandFrame::decode(text);
    if (decoded) {
        const Fields &f = decoded->fields;
        if (flags & 1)
            setup.receiverNumber = f.receiverNumber;
        if (flags & 2)
            setup.expectedCode = f.receivedCode;
        if ((flags & 4) && trailer) {
            const int now = f.minuteOfDay + trailer[8] % 11 - 5;
            setup.now = now < 0 ? 0 : (now > 1439 ? 1439 : now);
        }
    }
    int bytesTotal = static_cast<int>(frameSize);
    if ((flags & 8) && trailer)
        bytesTotal += trailer[9] % 2 ? 1 : -1;

    CommandFrame::Receiver receiver;
    receiver.receiverNumber = setup.receiverNumber;
    receiver.nowMinute = setup.now;
    receiver.isEnabled = [&setup](int remote) {
        require(remote >= 1 && remote <= 128);
        return setup.enabled(remote);
    };
    receiver.expectedCode = [&setup](int remote) {
        require(remote >= 1 && remote <= 128);
        return setup.expectedCode;
    };

    const CommandFrame::Verdict verdict = CommandFrame::judge(text, bytesTotal, receiver);
    require(verdict.outcome == referenceOutcome(data, frameSize, bytesTotal, setup));
    checkLogLine(text, bytesTotal, verdict);

    // What a 19-character text decodes to, re-encoded, is that text in upper case but for the check digit.
    require(decoded.has_value() == (frameSize == 19 && referenceFields(data).has_value()));
    if (decoded) {
        require(*referenceFields(data) == decoded->fields);
        require(decoded->checkDigit == text.at(18));
        const QString again = CommandFrame::encode(decoded->fields);
        require(again.left(18) == text.left(18).toUpper());
        checkRoundTrip(decoded->fields);
    }

    if (verdict.accepted()) {
        const Fields &f = verdict.fields;
        require(frameSize == 19 && bytesTotal == 19);
        require(decoded && f == decoded->fields);
        require(f.channel >= 0 && f.channel <= 3);
        require(f.remoteIndex >= 1 && f.remoteIndex <= 128);
        require(f.receivedCode >= 0 && f.receivedCode <= CommandFrame::MaxCode);
        require(verdict.nextCode == f.receivedCode + 1);
        require(f.receivedCode == setup.expectedCode);
        require(CommandFrame::encode(f) == text.left(18).toUpper() + text.at(18));
    }

    // Any field values from the trailer survive encode and decode.
    if (trailer) {
        const Fields fields{readInt32(trailer) & 0xFFFFF,           trailer[10],      trailer[11],
                            (trailer[8] | trailer[9] << 8) & 0xFFF, trailer[9] & 0xF, readInt32(trailer + 4) & 0xFFFFF};
        checkRoundTrip(fields);
    }
    return 0;
}
