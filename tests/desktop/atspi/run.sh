#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Reads the running receiver's window over AT-SPI, the interface screen readers use, on a private X
# server and a private session bus. Exit 77 (skipped) when that machinery is not there.
#   run.sh RECEIVER_EXECUTABLE [SCRIPT [ARGUMENTS...]]   (SCRIPT defaults to read_window.py)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # the system's Python: pyatspi is a Debian package
for tool in Xvfb dbus-run-session "$python"; do
    if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then echo "SKIP: python3-pyatspi is not installed"; exit 77; fi
# A runtime folder of its own: without one the accessibility bus's socket is ~/.cache/at-spi/bus,
# one path that the readers running beside each other would take from one another.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
PYTHONDONTWRITEBYTECODE=1 XDG_RUNTIME_DIR=$runtime timeout -k 5 60 dbus-run-session -- "$python" "$here/${2:-read_window.py}" "$1" "${@:3}"
