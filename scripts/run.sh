#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Builds the receiver and runs it (arguments go to the receiver, e.g. --settings FILE). Its settings
# file, Quorvantel.ini, lives beside the executable in build/run/src/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANTEL_TESTS=OFF >/dev/null
cmake --build build/run --target Quorvantel
exec build/run/src/quorvantel "$@"
