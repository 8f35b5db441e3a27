#!/usr/bin/env bash
# Builds the Debian packages build/package/quorvantel_<version>_amd64.deb (desktop) and
# quorvantel-daemon_<version>_amd64.deb (headless service), for the prefix /usr.
# Install it with: sudo apt-get install ./build/package/quorvantel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANTEL_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build/package -j 2
(cd build/package && cpack -G DEB -B "$PWD")
ls build/package/quorvantel_*.deb build/package/quorvantel-daemon_*.deb
