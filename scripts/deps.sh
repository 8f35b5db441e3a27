#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Installs the Debian packages the project needs, when any is missing.
#   scripts/deps.sh run      what building and running the receiver need
#   scripts/deps.sh package  that, and what making the Debian package needs (scripts/package.sh)
#   scripts/deps.sh test     all that, and what the tests, benchmarks and fuzzing need (default)
set -euo pipefail

# Building and running; the translations are built with Qt's Linguist tools (lrelease from
# qt6-l10n-tools, their CMake package Qt6LinguistTools from qt6-tools-dev).
run_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-translations-l10n qt6-qpa-plugins
    qt6-tools-dev qt6-l10n-tools
    libqrencode-dev
)

# Making the Debian package: dependencies from the linked libraries (dpkg-shlibdeps) and the date
# of the Debian changelog without git (dpkg-parsechangelog), file types for CPack.
package_packages=(
    dpkg-dev file
)

# Tests, benchmarks and fuzzing only; lintian, hardening-check and man check the package.
test_packages=(
    libbenchmark-dev
    pulseaudio pulseaudio-utils
    clang libclang-rt-14-dev
    xvfb xauth netcat-openbsd iproute2
    dbus at-spi2-core python3-pyatspi python3-gi trayer xdotool x11-apps
    clang-format
    desktop-file-utils appstream systemd ccache
    lintian devscripts man-db x11-utils
    zbar-tools python3
)

case ${1:-test} in
    run) packages=("${run_packages[@]}") ;;
    package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: scripts/deps.sh [run|package|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
