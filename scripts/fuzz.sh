#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Builds the fuzz targets with clang, ASan and UBSan, and runs one of them.
#   scripts/fuzz.sh fuzz_frame 600     (target, seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh fuzz_frame|fuzz_keyed|fuzz_ini|fuzz_wav|fuzz_numbers SECONDS}
seconds=${2:-60}
scripts/deps.sh test
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANTEL_FUZZ=ON -DQUORVANTEL_TESTS=OFF >/dev/null
cmake --build build/fuzz --target "$target"
work=build/fuzz/corpus-$target
mkdir -p "$work"
build/fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 "$work" "fuzz/corpus/$target"
