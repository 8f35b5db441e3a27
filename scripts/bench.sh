#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Builds and runs the benchmarks, each figure beside its baseline: the micro-benchmarks, then the
# running receiver against bare programs (bench_receiver). The start-up with a silent name server
# needs root (it makes a network namespace) and is skipped with a message otherwise.
#   scripts/bench.sh [micro-benchmark flags]
#   RECEIVER_BENCH_SECONDS=4 RECEIVER_BENCH_FRAMES=1000000   seconds per rate, frames streamed
#   BENCH_BUILD_DIR=build/bench                              where to build
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build=${BENCH_BUILD_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANTEL_BENCH=ON -DQUORVANTEL_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_core bench_receiver
"$build"/bench/bench_core "$@"
echo
"$build"/bench/bench_receiver "${RECEIVER_BENCH_SECONDS:-4}" "${RECEIVER_BENCH_FRAMES:-1000000}"
