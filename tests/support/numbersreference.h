// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

// The reading of numeric texts written as a pattern: slower than Numbers::numericValue, but plain to
// check by eye. The table test and the fuzz target hold the two to the same answers.

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

class NumbersReference
{
public:
    NumbersReference() = delete;

    static inline std::optional<double> numericValue(const QString &text)
    {
        // \x0B, not \v: in a pattern \v is every vertical space (U+0085, U+2028 too), not the one ASCII
        // blank. \z, not $: $ also matches before a final line break.
        static const QRegularExpression pattern(QStringLiteral(
            R"(\A[ \t\r\n\x0B\f]*([+-]?)([0-9]+\.?[0-9]*|\.[0-9]+)((?:[eE][+-]?[0-9]+)?)[ \t\r\n\x0B\f]*\z)"));
        const auto match = pattern.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        bool ok = false;
        const double value = (match.captured(1) + match.captured(2) + match.captured(3)).toDouble(&ok);
        if (ok)
            return value;
        if (std::isinf(value))
            return value;
        if (!match.captured(2).contains(QRegularExpression(QStringLiteral("[1-9]"))))
            return 0.0;
        const double tiny = std::numeric_limits<double>::denorm_min();
        return match.captured(1) == QLatin1String("-") ? -tiny : tiny;
    }

    // Same answer, bit for bit (the sign of zero included).
    static inline bool sameReading(const std::optional<double> &a, const std::optional<double> &b)
    {
        if (a.has_value() != b.has_value())
            return false;
        return !a || (std::signbit(*a) == std::signbit(*b) && (*a == *b || (std::isnan(*a) && std::isnan(*b))));
    }
};
