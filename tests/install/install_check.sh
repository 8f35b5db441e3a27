#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Installs the programs into a temporary prefix, checks the tree and the desktop, AppStream and
# systemd files, and runs the installed receiver as an ordinary user.
#   install_check.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source=$1 work=$2
. "$(dirname "$0")/common.sh"

prefix=$(mktemp -d /tmp/quorvantel-prefix.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
chmod 755 "$prefix"
build_for_prefix "$source" "$work/build" "$prefix" || { echo "FAIL: build"; exit 1; }
cmake --install "$work/build" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

id=io.github.quorvantel.Quorvantel
status=0
for file in bin/quorvantel bin/quorvanteld bin/quorvantel-tx \
        share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
        share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
        share/icons/hicolor/256x256/apps/$id.png \
        lib/systemd/user/quorvantel.service lib/systemd/system/quorvantel.service \
        share/doc/quorvantel/README.md share/doc/quorvantel/copyright share/doc/quorvantel/changelog.gz \
        share/man/man1/quorvantel.1.gz share/man/man1/quorvantel-tx.1.gz; do
    [[ -f $prefix/$file ]] || { echo "FAIL: $file is not installed"; status=1; }
done
for size in 16 32 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size" \
        || { echo "FAIL: the ${size}px icon is no ${size}x$size PNG"; status=1; }
done
"$prefix/bin/quorvantel" --version | grep -qx "Quorvantel [0-9.]*" || { echo "FAIL: quorvantel --version"; status=1; }
"$prefix/bin/quorvantel-tx" --version | grep -qx "quorvantel-tx [0-9.]*" || { echo "FAIL: quorvantel-tx --version"; status=1; }
"$prefix/bin/quorvantel" --help | grep -q -- "--settings" || { echo "FAIL: quorvantel --help"; status=1; }

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$id.desktop" || { echo "FAIL: desktop-file-validate"; status=1; }
else
    echo "SKIP: desktop-file-validate is not installed (desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || { echo "FAIL: appstreamcli validate"; status=1; }
else
    echo "SKIP: appstreamcli is not installed (appstream)"
fi
if command -v systemd-analyze >/dev/null; then
    for unit in system user; do
        flags=()
        runtime=$(mktemp -d)
        # A user manager needs a runtime folder, which a machine without a login session lacks.
        [[ $unit == user ]] && flags=(--user)
        output=$(XDG_RUNTIME_DIR=$runtime systemd-analyze "${flags[@]}" verify "$prefix/lib/systemd/$unit/quorvantel.service" 2>&1)
        result=$?
        if ((result == 0)) && [[ -z $output ]]; then
            echo "systemd-analyze verify: $unit unit fine"
        elif grep -qiE "failed to (connect|initialize|setup)|no such file or directory.*bus|XDG_RUNTIME_DIR|Permission denied" <<<"$output"; then
            echo "SKIP: systemd-analyze cannot verify the $unit unit here: $output"
        else
            echo "FAIL: systemd-analyze verify ($unit unit): $output"; status=1
        fi
        rm -rf "$runtime"
    done
else
    echo "SKIP: systemd-analyze is not installed (systemd)"
fi

# The desktop entry's StartupWMClass is the class of the receiver's window, so docks tie the
# running window to the entry.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$id.desktop")
if command -v Xvfb >/dev/null && command -v xprop >/dev/null; then
    x=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 800x600x24 3>"$x/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [[ -s $x/display ]] && break; sleep 0.1; done
    display=:$(head -1 "$x/display")
    printf '[Quorvantel]\nPorta=%s\n' "$(free_port)" >"$x/Quorvantel.ini"
    env -i HOME="$x" XDG_CONFIG_HOME="$x" PATH=/usr/bin:/bin DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        "$prefix/bin/quorvantel" --settings "$x/Quorvantel.ini" >/dev/null 2>&1 &
    receiver=$!
    class=""
    for _ in $(seq 100); do
        class=$(xprop -display "$display" -name Quorvantel WM_CLASS 2>/dev/null | sed -n 's/.*", "\(.*\)"$/\1/p')
        [[ -n $class ]] && break
        sleep 0.1
    done
    kill "$receiver" "$xvfb" 2>/dev/null; wait "$receiver" "$xvfb" 2>/dev/null
    rm -rf "$x"
    if [[ -n $wm_class && $class == "$wm_class" ]]; then
        echo "StartupWMClass=$wm_class is the window's class"
    else
        echo "FAIL: StartupWMClass is '$wm_class', the window's class '$class'"; status=1
    fi
else
    echo "SKIP: the window's class is not read: Xvfb or xprop (x11-utils) is not installed"
fi

check_installed_receiver "$prefix/bin" || status=1
check_installed_receiver "$prefix/bin" quorvanteld || status=1
[[ -e $prefix/bin/Quorvantel.ini ]] && { echo "FAIL: a settings file beside the installed executable"; status=1; }
((status == 0)) && echo "install check passed"
exit $status
