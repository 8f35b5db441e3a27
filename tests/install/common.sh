# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers

# Shared by the install and package checks: builds a copy of the programs for one install prefix,
# and runs an installed receiver as an ordinary user against the installed transmitter.

# build_for_prefix SOURCE BUILD PREFIX [CMAKE_OPTION...]: configures and builds everything that gets
# installed.
build_for_prefix() {
    local source=$1 build=$2 prefix=$3
    shift 3
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        # Both checks build at the same depth, so with paths taken relative to the sources they
        # share compiled objects.
        export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$source}
    fi
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANTEL_TESTS=OFF \
        -DQUORVANTEL_BENCH=OFF -DQUORVANTEL_PUBLIC_IP_URL= -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}" "$@" >/dev/null
    cmake --build "$build" -j 2 >/dev/null
}

# A loopback port nobody listens on.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 12000)) # below the range the system hands to outgoing connections
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

# check_installed_receiver BINDIR [PROGRAM]: the receiver PROGRAM (Quorvantel, or the headless
# quorvanteld) in BINDIR, run as an ordinary user (nobody when we
# are root) with a fresh HOME and XDG_CONFIG_HOME, finds its port in the XDG settings file, takes a
# frame from the installed transmitter, stores the next code there, and writes nothing beside itself.
check_installed_receiver() {
    local bindir=$1 program=${2:-quorvantel}
    local work
    work=$(mktemp -d)
    chmod 755 "$work"
    local home=$work/home xdg=$work/xdg
    mkdir -p "$home" "$xdg/Quorvantel"
    local port
    port=$(free_port) || { echo "no free port"; return 1; }
    printf '[Quorvantel]\nPorta=%s\nID_Dis=1\n[Telecomandi]\n001=1\n' "$port" >"$xdg/Quorvantel/Quorvantel.ini"

    local as_user=()
    if [[ $(id -u) -eq 0 ]]; then
        chown -R nobody:nogroup "$home" "$xdg"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    local env_vars=(env -i HOME="$home" XDG_CONFIG_HOME="$xdg" QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin LANG=C.UTF-8)
    local before
    before=$(ls -la --time-style=+ "$bindir" | sed 1d)

    "${as_user[@]}" "${env_vars[@]}" "$bindir/$program" >"$work/receiver.out" 2>"$work/receiver.log" &
    local pid=$!
    local ok=0
    for _ in $(seq 200); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then ok=1; break; fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    local status=0
    if ((ok)); then
        sleep 0.2   # the receiver listens again after the probe went away
        if ! "${as_user[@]}" "${env_vars[@]}" "$bindir/quorvantel-tx" send --host 127.0.0.1 --port "$port" \
                --receiver 1 --remote 1 --channel 0; then
            echo "FAIL: the transmitter could not send"; status=1
        fi
        local stored=""
        for _ in $(seq 100); do
            stored=$(sed -n '/^\[Rolling Code\]/,/^\[/s/^001=//p' "$xdg/Quorvantel/Quorvantel.ini")
            [[ $stored == 2 ]] && break
            sleep 0.1
        done
        [[ $stored == 2 ]] || { echo "FAIL: next code in the XDG settings file is '$stored', not 2"; status=1; }
    else
        echo "FAIL: the installed $program never listened on port $port"; status=1
    fi
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

    grep -qF "settings file: $xdg/Quorvantel/Quorvantel.ini" "$work/receiver.log" \
        || { echo "FAIL: the log does not name the settings file"; status=1; }
    local after
    after=$(ls -la --time-style=+ "$bindir" | sed 1d)
    [[ $before == "$after" ]] || { echo "FAIL: something was written beside the executable:"; diff <(echo "$before") <(echo "$after"); status=1; }
    if ((status)); then
        echo "--- receiver log"; cat "$work/receiver.log"
    fi
    rm -rf "$work"
    return $status
}
