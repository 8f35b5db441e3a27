#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
#
# The notification-area icon and menu on a private X server and a private session bus, as a
# StatusNotifierItem host (a watcher written for the test) or an XEmbed tray (trayer) sees them.
# Exit 77 (skipped) when that machinery is not there.
#   run.sh sni|xembed RECEIVER_EXECUTABLE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # the system's Python: GLib's bindings are a Debian package
tools=(Xvfb xwininfo dbus-run-session "$python")
if [[ $1 == xembed ]]; then tools+=(trayer xdotool); fi
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
if ! "$python" -c 'from gi.repository import Gio' 2>/dev/null; then echo "SKIP: python3-gi is not installed"; exit 77; fi
exec timeout -k 5 80 dbus-run-session -- "$python" "$here/tray_menu.py" "$1" "$2"
