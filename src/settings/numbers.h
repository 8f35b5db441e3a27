// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Readings of numbers typed by people or found in the settings file.
class Numbers
{
public:
    Numbers() = delete;

    // A numeric text: an optionally signed decimal number, with or without a fraction and an exponent,
    // blanks around it allowed ("12", " -3.5 ", "1e3"). Anything else, the empty text included, is not.
    // A number too large for a double reads as an infinity ("1e999"), so it is outside every range.
    static std::optional<double> numericValue(const QString &text);

    static constexpr std::int64_t Saturation = INT64_MAX / 16;

    // Leading blanks (spaces, tabs) skipped, an optional sign, then the run of leading digits; no digits gives 0.
    // Saturates at Saturation (or its negative), far outside any range the callers compare against,
    // instead of overflowing.
    static std::int64_t leadingWholeNumber(const QString &text);
};
