// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/receiverkeys.h"

#include "settings/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

ReceiverKeys::Entry receiver(const char *name, const char *defaultValue)
{
    // Every entry built here lies in the receiver section.
    return {ReceiverKeys::SectionReceiver, QLatin1String(name), QLatin1String(defaultValue)};
}

// The table is built once, on the first call. Since entry() indexes it by Key's value, the entries
// must stay in Key order, one per Key.
const std::array<ReceiverKeys::Entry, 10> &table()
{
    // In the order of Key.
    static const std::array<ReceiverKeys::Entry, 10> entries{
        receiver("Porta", "100"),
        receiver("ID_Dis", "1"),
        receiver("CHN1", ""),
        receiver("CHN2", ""),
        receiver("CHN3", ""),
        receiver("CHN4", ""),
        receiver("Suono", ""),
        receiver("PaginaIP", QUORVANTEL_PUBLIC_IP_URL),
        receiver("TentativiAlMinuto", "10"),
        receiver("TimeoutConnessione", "0"),
    };
    return entries;
}

} // namespace

const ReceiverKeys::Entry &ReceiverKeys::entry(Key key)
{
    // at() throws std::out_of_range for a Key outside the table instead of reading past it.
    return table().at(static_cast<std::size_t>(key));
}

ReceiverKeys::Key ReceiverKeys::channelKey(int index)
{
    // The index is clamped first, so -1 gives Channel1 and 7 gives Channel4.
    return static_cast<Key>(static_cast<int>(Key::Channel1) + qBound(0, index, 3));
}

QString ReceiverKeys::read(const SettingsFile &file, Key key)
{
    const Entry &e = entry(key);
    // Trimming comes after the file supplies the value or default, so a stored " 5 " reads "5".
    return file.value(e.section, e.name, e.defaultValue).trimmed();
}

bool ReceiverKeys::write(SettingsFile &file, Key key, const QString &value)
{
    const Entry &e = entry(key);
    return file.setValue(e.section, e.name, value);
}

QString ReceiverKeys::remoteKey(int remoteNumber)
{
    // The number is padded with zeros to three decimal digits: 7 gives "007". A number above 999
    // simply has more digits.
    return QStringLiteral("%1").arg(remoteNumber, 3, 10, QLatin1Char('0'));
}

bool ReceiverKeys::readsAsEnabled(const QString &value)
{
    return value != QLatin1String("0");
}

std::int32_t ReceiverKeys::rollingCodeReading(const QString &value, std::int32_t previous)
{
    // Text that is not numeric gives 1, the same as the default code.
    const auto number = Numbers::numericValue(value);
    if (!number)
        return 1;
    // Rounding down: "3.9" gives 3 and "-0.5" gives -1. An infinity such as "1e999" fails the
    // range test and keeps previous.
    const double floored = std::floor(*number);
    if (!(floored >= std::numeric_limits<std::int32_t>::min() && floored <= std::numeric_limits<std::int32_t>::max()))
        return previous;
    return static_cast<std::int32_t>(floored);
}

std::int64_t ReceiverKeys::receiverNumberFromText(const QString &text)
{
    return Numbers::leadingWholeNumber(text);
}

std::optional<std::int32_t> ReceiverKeys::portFromText(const QString &text)
{
    const auto value = Numbers::numericValue(text);
    if (!value)
        return std::nullopt;
    // "2.5" gives 2 and "3.5" gives 4. An infinite reading fails the range test and gives nullopt.
    const double rounded = std::nearbyint(*value); // default rounding mode: halves to even
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

QString ReceiverKeys::correctedPortText(const QString &text)
{
    QString result = text;
    // Each check reads the result of the one before. "abc" becomes "100" and then passes both
    // bounds. "70000" becomes "65535", while "0.5" and "-3" become "1".
    if (!Numbers::numericValue(result))
        result = QStringLiteral("100");
    if (Numbers::numericValue(result).value_or(0) > 65535)
        result = QStringLiteral("65535");
    if (Numbers::numericValue(result).value_or(0) < 1)
        result = QStringLiteral("1");
    return result;
}

namespace {

// A leading whole number up to max; 0 for none or a negative one.
int boundedWholeNumber(const QString &text, int max)
{
    // The saturated reading is clamped as well. With max 86400, "90000" gives 86400, and "-5" and
    // "abc" give 0.
    return static_cast<int>(std::clamp<std::int64_t>(Numbers::leadingWholeNumber(text), 0, max));
}

} // namespace

int ReceiverKeys::idleTimeoutFromText(const QString &text)
{
    return boundedWholeNumber(text, MaxIdleTimeoutSeconds);
}

int ReceiverKeys::refusalLimitFromText(const QString &text)
{
    return boundedWholeNumber(text, MaxRefusalsPerMinute);
}
