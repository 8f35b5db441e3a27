#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Builds the Debian packages build/package/quorvantel_<version>-<revision>_amd64.deb (desktop) and
# quorvantel-daemon_<version>-<revision>_amd64.deb (headless service), for the prefix /usr.
# The same commit gives the same packages. Install them with: sudo apt-get install ./build/package/quorvantel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANTEL_TESTS=OFF \
    -DQUORVANTEL_DEBIAN_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >/dev/null
cmake --build build/package -j 2
rm -f build/package/*.deb
(cd build/package && cpack -G DEB -B "$PWD")
ls build/package/quorvantel_*.deb build/package/quorvantel-daemon_*.deb
