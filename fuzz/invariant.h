// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <cstdio>
#include <cstdlib>

// A fuzz target's invariant: when it breaks, say which one and stop, so the fuzzer keeps the input.
inline void checkInvariant(bool condition, const char *invariant)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", invariant);
        std::abort();
    }
}
