#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Every source, script and build file of the tree names its licence and copyright in its first lines.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=$(git ls-files -- '*.cpp' '*.h' '*.sh' '*.py' '*.in' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' \
              '.ci/run' '*.ts' '*.svg' |
          while read -r file; do
              [[ -f $file ]] || continue
              head -n 5 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$file"
              head -n 5 "$file" | grep -q 'Copyright (C) 2026 The Quorvantel developers' || echo "$file"
          done | sort -u)
if [[ -n $missing ]]; then
    echo "FAIL: no SPDX licence or copyright line near the top of:"
    echo "$missing"
    exit 1
fi
echo "every source, script and build file names its licence"
