// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The 19-character command frame of a remote control, and the receiver's judgement of it.
//
//   chars  1-5   receiver number  XOR 0xFFFFF
//   chars  6-7   remote index     XOR 0x7F     (valid 1..128)
//   chars  8-9   channel          XOR 0x1F     (valid 0..3)
//   chars 10-12  minute of day    XOR 0x7FF
//   char  13     spare nibble     XOR 0xF
//   chars 14-18  rolling code     XOR 0xFFFFF
//   char  19     check digit: (sum of all fields but the minute) mod 16, upper-case hex
//
// Bits above a mask narrower than its field pass through unchanged.
class CommandFrame
{
public:
    CommandFrame() = delete;

    static constexpr int Length = 19;
    static constexpr int TimeWindowMinutes = 5;
    static constexpr std::int32_t MaxCode = 0xFFFFF;
    static constexpr int MaxRemoteIndex = 128; // remotes are 1..128
    static constexpr int MaxChannel = 3;       // channels are 0..3

    struct Fields {
        std::int32_t receiverNumber = 0;
        std::int32_t remoteIndex = 0;
        std::int32_t channel = 0;
        std::int32_t minuteOfDay = 0;
        std::int32_t spareNibble = 0;
        std::int32_t receivedCode = 0;

        friend bool operator==(const Fields &, const Fields &) = default;
    };

    // Where each value field sits in the frame and what it is XORed with: decode and encode read this
    // table, and so does anything else that shows or builds frames. In frame order.
    struct FieldLayout {
        const char *name; // English, lower case, for reports
        int offset;       // first character, 0-based
        int width;        // hexadecimal digits
        std::int32_t mask;
        std::int32_t Fields::*member;
    };

    static constexpr std::array<FieldLayout, 6> FieldTable{{
        {"receiver number", 0, 5, 0xFFFFF, &Fields::receiverNumber},
        {"remote index", 5, 2, 0x7F, &Fields::remoteIndex},
        {"channel", 7, 2, 0x1F, &Fields::channel},
        {"minute of day", 9, 3, 0x7FF, &Fields::minuteOfDay},
        {"spare nibble", 12, 1, 0xF, &Fields::spareNibble},
        {"rolling code", 13, 5, 0xFFFFF, &Fields::receivedCode},
    }};

    static constexpr int CheckDigitOffset = Length - 1;

    struct Decoded {
        Fields fields;
        QChar checkDigit;
    };

    // 0..15 for a hexadecimal digit of either case, -1 for any other character.
    static int hexDigitValue(QChar c);

    // The six value fields and the check digit character, or nullopt when the text is not 19 characters
    // or a value field holds anything but hexadecimal digits (either case).
    static std::optional<Decoded> decode(const QString &text);

    // The check digit a frame with these fields must carry: "0"-"9", "A"-"F".
    static QChar checkDigitFor(const Fields &fields);

    // The frame a remote control sends for these fields: each value XOR its mask in upper-case hex,
    // zero-padded to its width, then the check digit. Values are taken modulo their field width.
    static QString encode(const Fields &fields);

    // The checks in the order the receiver applies them; the first that fails decides.
    enum class Outcome {
        Accepted,
        WrongLength,    // not exactly 19 bytes in one arrival
        NotHexadecimal, // a value field is not hexadecimal
        RemoteOutOfRange,
        WrongCheckDigit,
        WrongReceiver,
        RemoteDisabled,
        OutsideTimeWindow,
        WrongCode,
        ChannelOutOfRange,
        SourceShutOut, // not judged: the sender had too many refusals (the receiver's limit, not the frame's)
        // Keyed remotes (frame/keyedframe.h): after the remote index is known, before the checks above.
        PlainFrameForKeyedRemote, // a downgrade attempt, whatever the frame carries
        KeyedFrameForUnkeyedRemote,
        MalformedMac, // the 32 characters after the frame are not hexadecimal
        WrongMac,
    };

    // Everything of the receiver that a judgement looks at, read at the moment of the arrival.
    struct Receiver {
        std::int64_t receiverNumber = 0;                // the receiver-number field, as a number
        std::function<bool(int remoteIndex)> isEnabled; // remote 1..128
        std::function<std::int32_t(int remoteIndex)> expectedCode;
        int nowMinute = 0; // 60 * hour + minute, local time
    };

    struct Verdict {
        Outcome outcome = Outcome::WrongLength;
        Fields fields;             // what could be decoded (zero when nothing could)
        QChar expectedCheckDigit;  // null when the frame could not be decoded
        std::int32_t nextCode = 0; // the code to expect from the remote after an acceptance
        bool keyed = false;        // judged as a keyed frame (51 bytes for a remote with a key)
        bool macVerified = false;  // the remote's key made this frame: whatever failed after, the sender holds the key

        bool accepted() const { return outcome == Outcome::Accepted; }
    };

    // Judges one data arrival: bytesTotal is the number of bytes that came with it, text those bytes one
    // character each. Pure: the caller applies the effects of an accepted frame.
    static Verdict judge(const QString &text, int bytesTotal, const Receiver &receiver);

    // The checks that follow decoding (remote range, check digit, receiver, enabled flag, time window against
    // nowMinute, code, channel) in that order. A code from the expected one up to lookAhead beyond it is
    // accepted; 0 asks for the exact code. The keyed judgement shares them.
    static Verdict judgeDecoded(const Decoded &decoded, const Receiver &receiver, int nowMinute,
                                std::int32_t lookAhead = 0);

    // The English name of an outcome, for diagnostics and the transmitter tool.
    static const char *outcomeName(Outcome outcome);
};
