// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/numbers.h"

#include <cmath>
#include <limits>

namespace {

// ASCII only: other scripts' digits and spaces are not numbers here.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

std::optional<double> Numbers::numericValue(const QString &text)
{
    // Blanks, an optional sign, digits with at most one point (at least one digit on either side of
    // it), an optional exponent with at least one digit, blanks. Read by hand: this runs on every
    // setting and every typed field, and a pattern engine would cost more than the whole reading.
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && isBlank(text.at(i)))
        ++i;
    const qsizetype start = i;
    bool negative = false;
    if (i < size && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    bool significantDigit = false;
    qsizetype digits = 0;
    for (; i < size && isDigit(text.at(i)); ++i, ++digits)
        significantDigit = significantDigit || text.at(i) != u'0';
    if (i < size && text.at(i) == u'.') {
        ++i;
        for (; i < size && isDigit(text.at(i)); ++i, ++digits)
            significantDigit = significantDigit || text.at(i) != u'0';
    }
    if (digits == 0)
        return std::nullopt;
    if (i < size && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < size && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        const qsizetype exponentDigits = j;
        while (j < size && isDigit(text.at(j)))
            ++j;
        if (j == exponentDigits)
            return std::nullopt;
        i = j;
    }
    const qsizetype end = i;
    while (i < size && isBlank(text.at(i)))
        ++i;
    if (i != size)
        return std::nullopt;

    bool ok = false;
    const double value = QStringView(text).mid(start, end - start).toDouble(&ok);
    if (ok)
        return value;
    // The text is a well-formed number, so a refusal means its magnitude is out of reach of a double.
    // Too large reads as an infinity (never inside any range); too small as the nearest value that
    // keeps its sign, so that rounding down still gives -1 for a tiny negative number.
    if (std::isinf(value))
        return value;
    if (!significantDigit)
        return 0.0;
    const double tiny = std::numeric_limits<double>::denorm_min();
    return negative ? -tiny : tiny;
}
std::int64_t Numbers::leadingWholeNumber(const QString &text)
{
    constexpr std::int64_t Limit = Saturation;
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        // Past the limit the number stays at the limit: no overflow, and the same answer for
        // every overlong run of digits.
        value = value > (Limit - 9) / 10 ? Limit : value * 10 + (text.at(i).unicode() - u'0');
    }
    return negative ? -value : value;
}
