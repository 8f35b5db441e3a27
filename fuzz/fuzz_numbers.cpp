// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Any bytes as a numeric text: the hand-written reading gives exactly the answer of the pattern
// (tests/support/numbersreference.h), bit for bit, or the run aborts with the text.
#include "settings/numbers.h"
#include "support/numbersreference.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto ours = Numbers::numericValue(text);
    const auto reference = NumbersReference::numericValue(text);
    if (!NumbersReference::sameReading(ours, reference)) {
        std::fprintf(stderr, "\"%s\": %g against %g\n", text.toUtf8().constData(), ours.value_or(-1.0),
                     reference.value_or(-1.0));
        std::abort();
    }
    return 0;
}
