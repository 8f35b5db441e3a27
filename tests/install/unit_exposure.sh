#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# The system unit's sandbox as systemd itself scores it: at most 3.5 ("OK").
#   unit_exposure.sh UNIT_FILE
set -euo pipefail
unit=${1:?usage: unit_exposure.sh UNIT_FILE}
if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze is missing: not checked"
    exit 0
fi
report=$(systemd-analyze security --offline=true "$unit" 2>&1) || true
score=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$report")
echo "exposure of $unit: ${score:-unknown}"
if [[ -z $score ]]; then
    echo "$report"
    echo "FAIL: no exposure level"
    exit 1
fi
awk -v s="$score" 'BEGIN { exit !(s <= 3.5) }' || { echo "$report"; echo "FAIL: exposure $score above 3.5"; exit 1; }
