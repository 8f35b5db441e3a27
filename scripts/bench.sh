#!/usr/bin/env bash
# Builds and runs the micro-benchmarks, each beside its baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANTEL_BENCH=ON -DQUORVANTEL_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_core
build/bench/bench/bench_core "$@"
