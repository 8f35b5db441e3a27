// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "frame/enrolmenturi.h"

#include "frame/commandframe.h"
#include "frame/keyedframe.h"

#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <limits>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// name serves both as the query item's name and as the word in error texts.
struct Range {
    const char *name;
    std::int64_t low;
    std::int64_t high;
};

// Five hexadecimal digits of the receiver-number field hold at most 0xFFFFF.
constexpr Range ReceiverRange{"receiver", 0, CommandFrame::MaxCode};
constexpr Range RemoteRange{"remote", 1, CommandFrame::MaxRemoteIndex};
// Any code a receiver can hold, past the last one a frame can carry included.
constexpr Range CodeRange{"code", 0, std::numeric_limits<std::int32_t>::max()};
constexpr Range PortRange{"port", 1, 65535};

bool inRange(std::int64_t value, const Range &range)
{
    return value >= range.low && value <= range.high;
}

// Plain decimal digits, no sign, no blanks, at most ten of them.
std::optional<std::int64_t> decimal(const QString &text)
{
    // Ten digits keep the value below 10^10, well inside int64, so the loop cannot overflow. The
    // range test afterwards refuses anything above a field's limit.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

EnrolmentUri::ParseResult failure(const QString &error)
{
    return {std::nullopt, error};
}

} // namespace

QString EnrolmentUri::toBase32(const QByteArray &bytes)
{
    QString text;
    // One character per five bits, rounded up: a 32-byte key gives (256 + 4) / 5 = 52 characters.
    text.reserve((bytes.size() * 8 + 4) / 5);
    unsigned buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        // Bits shifted out of the top of the unsigned buffer are already written. Every read masks
        // with 0x1F below the unread count.
        buffer = (buffer << 8) | static_cast<std::uint8_t>(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text += QLatin1Char(Alphabet[(buffer >> bits) & 0x1F]);
        }
    }
    // Pads the leftover bits with zeros on the right to make one more digit. One byte 0xFF gives
    // digits 31 and 28, "74", with no "=" after.
    if (bits > 0)
        text += QLatin1Char(Alphabet[(buffer << (5 - bits)) & 0x1F]);
    return text;
}

std::optional<QByteArray> EnrolmentUri::fromBase32(const QString &text)
{
    QByteArray bytes;
    unsigned buffer = 0;
    int bits = 0;
    int digits = 0;
    bool padding = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t')
            continue;
        if (u == u'=') {
            padding = true;
            continue;
        }
        int value = -1;
        if (u >= u'A' && u <= u'Z')
            value = u - u'A';
        else if (u >= u'a' && u <= u'z')
            value = u - u'a';
        else if (u >= u'2' && u <= u'7')
            value = u - u'2' + 26;
        // Once "=" has appeared, any further digit is refused, while more "=" and blanks are still
        // skipped.
        if (value < 0 || padding) // nothing but padding after padding
            return std::nullopt;
        buffer = (buffer << 5) | static_cast<unsigned>(value);
        bits += 5;
        ++digits;
        // Each digit adds five bits, so at most one byte completes per digit and one test
        // suffices.
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // Only 0, 2, 4, 5 or 7 digits can end a group of eight: the others hold a partial byte.
    static constexpr std::array<bool, 8> WholeBytes{true, false, true, false, true, true, false, true};
    // Counts digits modulo 8. "74" has 2 and yields one byte; 1, 3 or 6 leave a partial byte and
    // give nullopt.
    if (!WholeBytes[static_cast<std::size_t>(digits % 8)])
        return std::nullopt;
    return bytes;
}

QString EnrolmentUri::build(const Enrolment &e)
{
    // Checks every value before anything is built, so a bad enrolment yields an empty text rather
    // than part of a URI.
    if (!inRange(e.port, PortRange) || !inRange(e.receiverNumber, ReceiverRange) || !inRange(e.remote, RemoteRange) ||
        !inRange(e.nextCode, CodeRange) || e.key.size() != KeyedFrame::KeyBytes)
        return {};
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    // In StrictMode, an unacceptable host leaves the URL invalid, which the next test catches, as
    // it does an empty host.
    url.setHost(e.host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPort(e.port);
    url.setPath(QLatin1String(Path));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("receiver"), QString::number(e.receiverNumber));
    query.addQueryItem(QStringLiteral("remote"), QString::number(e.remote));
    query.addQueryItem(QStringLiteral("code"), QString::number(e.nextCode));
    query.addQueryItem(QStringLiteral("key"), toBase32(e.key));
    url.setQuery(query);
    // FullyEncoded percent-encodes any character that needs it. Decimal and base32 values need
    // none.
    return url.toString(QUrl::FullyEncoded);
}

EnrolmentUri::ParseResult EnrolmentUri::parse(const QString &uri)
{
    // Drops blanks around a pasted or scanned text before parsing.
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return failure(QStringLiteral("not a valid URI")); // the parser's message would repeat the key
    if (url.scheme() != QLatin1String(Scheme))
        return failure(QStringLiteral("not a Quorvantel enrolment (the URI must start with \"%1://\")")
                           .arg(QLatin1String(Scheme)));
    if (url.path() != QLatin1String(Path))
        return failure(QStringLiteral("unknown path \"%1\", expected \"%2\"").arg(url.path(), QLatin1String(Path)));
    Enrolment e;
    e.host = url.host();
    if (e.host.isEmpty())
        return failure(QStringLiteral("no receiver host"));
    // port() is -1 for a URI without one, and PortRange refuses that.
    e.port = url.port();
    if (!inRange(e.port, PortRange))
        return failure(QStringLiteral("no receiver port (1..65535)"));

    const QUrlQuery query(url);
    // A missing name and a repeated name both give nullopt, so "remote=1&remote=2" is refused
    // rather than one value picked.
    const auto single = [&query](const char *name) -> std::optional<QString> {
        const QStringList values = query.allQueryItemValues(QLatin1String(name), QUrl::FullyDecoded);
        if (values.size() != 1)
            return std::nullopt;
        return values.first();
    };
    // Returns an error text, empty on success. target is deduced per call as the int or int32
    // member to fill.
    const auto number = [&](const Range &range, auto &target) -> QString {
        const auto text = single(range.name);
        if (!text)
            return QStringLiteral("\"%1\" must be given once").arg(QLatin1String(range.name));
        const auto value = decimal(*text);
        if (!value || !inRange(*value, range))
            return QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                .arg(QLatin1String(range.name))
                .arg(range.low)
                .arg(range.high);
        // The range test above guarantees the value fits the target's type.
        target = static_cast<std::remove_reference_t<decltype(target)>>(*value);
        return {};
    };
    // All three lookups run, in order, and the first non-empty error is reported. e may then hold
    // some values, but it is discarded on failure.
    for (const QString &error :
         {number(ReceiverRange, e.receiverNumber), number(RemoteRange, e.remote), number(CodeRange, e.nextCode)}) {
        if (!error.isEmpty())
            return failure(error);
    }
    const auto keyText = single("key");
    if (!keyText)
        return failure(QStringLiteral("\"key\" must be given once"));
    const auto key = fromBase32(*keyText);
    // A base32 text that decodes, but not to exactly KeyBytes bytes, gets the same message as one
    // that does not decode.
    if (!key || key->size() != KeyedFrame::KeyBytes)
        return failure(QStringLiteral("\"key\" must be %1 bytes in base32").arg(KeyedFrame::KeyBytes));
    e.key = *key;
    return {e, {}};
}
