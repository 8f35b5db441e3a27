#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Builds the Debian packages twice, in two folders, and checks every package that comes out: the
# two builds give the same bytes, lintian finds nothing, every program is hardened, no build path
# is inside, every manual page renders without warnings, and the maintainer scripts start and
# enable nothing on installation and stop and disable the units on removal. On CI as root it also
# installs the packages, runs each installed receiver as an ordinary user and purges them again.
# There are two: quorvantel (the desktop program, the transmitter, the user unit) and
# quorvantel-daemon (the headless service and the system unit).
#   package_check.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

status=0
fail() { echo "FAIL: $*"; status=1; }

for tool in lintian hardening-check man dpkg-parsechangelog; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh test)"; exit 1; }
done

# Both builds at the same depth below WORK_DIR, so that the second takes its objects from ccache.
build_package() {
    local build=$1 output=$2
    build_for_prefix "$source" "$build" /usr -DQUORVANTEL_DEBIAN_PACKAGE=ON || return 1
    rm -rf "$output"
    (cd "$build" && cpack -G DEB -B "$output" >/dev/null)
}
build_package "$work/build" "$work/package" || { echo "FAIL: the first package build"; exit 1; }
build_package "$work/again" "$work/package-again" || { echo "FAIL: the second package build"; exit 1; }

debs=("$work"/package/*.deb)
[[ -f ${debs[0]} ]] || { echo "FAIL: no package was made"; exit 1; }

# Reproducible: the second build, in another folder, gives the same bytes.
for deb in "${debs[@]}"; do
    again=$work/package-again/$(basename "$deb")
    if cmp -s "$deb" "$again"; then
        echo "reproducible: $(basename "$deb")"
    else
        fail "$(basename "$deb") differs between two builds of the same sources"
        diff <(dpkg-deb --contents "$deb") <(dpkg-deb --contents "$again" 2>&1) | head -20
        diff <(dpkg-deb --info "$deb") <(dpkg-deb --info "$again" 2>&1) | head -20
    fi
done
[[ $(ls "$work/package-again"/*.deb | wc -l) -eq ${#debs[@]} ]] || fail "the two builds made different packages"

# Fortify works by compile-time proof: a program whose every fortifiable call is proven safe has
# no checking calls left for hardening-check to find. That is only sound when every source was
# compiled with the flag and optimisation, which the compile commands show.
fortified_build=1
if grep '"command"' "$work/build/compile_commands.json" | grep -v -- '-D_FORTIFY_SOURCE=2' | grep -q .; then
    fail "a source compiled without -D_FORTIFY_SOURCE=2"; fortified_build=0
fi
if grep '"command"' "$work/build/compile_commands.json" | grep -vE -- ' -O[23s] ' | grep -q .; then
    fail "a source compiled without optimisation, which fortification needs"; fortified_build=0
fi

# check_hardening FILE: every hardening-check test passes. Control-flow protection is not asked
# for: Debian 12 builds without it and its start files lack it, so no program here can have it.
check_hardening() {
    local file=$1 report
    report=$(hardening-check --nocfprotection --nofortify "$file")
    if (($?)); then
        fail "hardening-check ${file#"$unpacked"}:"; echo "$report"
    fi
    report=$(hardening-check --nocfprotection "$file")
    if (($?)); then
        if ((fortified_build)) && grep -q "Fortify Source functions: no, only unprotected functions found" <<<"$report"; then
            echo "hardening-check ${file#"$unpacked"}: fortified, every call proven safe at compile time"
        else
            fail "hardening-check ${file#"$unpacked"}:"; echo "$report"
        fi
    else
        echo "hardening-check ${file#"$unpacked"}: passed"
    fi
}

# check_maintainer_scripts DEB: runs its scripts against recording stand-ins for systemd's tools,
# in a mount namespace where /run/systemd/system exists, and compares what they called.
check_maintainer_scripts() {
    local deb=$1 control
    control=$(mktemp -d)
    dpkg-deb --control "$deb" "$control"
    local system_units user_units
    system_units=$(dpkg-deb --contents "$deb" | sed -n 's|.* \./usr/lib/systemd/system/\(.*\.service\)$|\1|p' | xargs)
    user_units=$(dpkg-deb --contents "$deb" | sed -n 's|.* \./usr/lib/systemd/user/\(.*\.service\)$|\1|p' | xargs)
    if [[ -z $system_units$user_units ]]; then
        rm -rf "$control"
        return 0
    fi
    for script in postinst prerm postrm; do
        [[ -x $control/$script ]] || { fail "$(basename "$deb") has units but no $script"; rm -rf "$control"; return; }
    done
    if ! unshare --mount true 2>/dev/null; then
        echo "SKIP: the maintainer scripts are not run: no mount namespace here"
        rm -rf "$control"
        return 0
    fi
    local fakes=$control/fakes
    mkdir "$fakes"
    for tool in systemctl deb-systemd-helper deb-systemd-invoke; do
        printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$control/calls" >"$fakes/$tool"
        chmod +x "$fakes/$tool"
    done
    local step calls expected before=$status
    # One line per step: the script's arguments, then what it must call.
    local -a steps=("postinst configure" "postinst configure 1.0.0-1" "prerm upgrade 1.0.0-1"
        "postrm upgrade 1.0.0-1" "prerm remove" "postrm remove" "postrm purge")
    for step in "${steps[@]}"; do
        : >"$control/calls"
        # shellcheck disable=SC2086
        unshare --mount sh -c 'mount -t tmpfs none /run && mkdir -p /run/systemd/system && exec env PATH="$1:/usr/bin:/bin" DPKG_MAINTSCRIPT_PACKAGE=test "$2/$3" $4' \
            sh "$fakes" "$control" ${step%% *} "${step#* }" || fail "$step ended with an error"
        calls=$(cat "$control/calls")
        expected=""
        case $step in
        "postinst configure")
            for u in $system_units; do expected+="deb-systemd-helper update-state $u"$'\n'; done
            for u in $user_units; do expected+="deb-systemd-helper --user update-state $u"$'\n'; done
            expected+="systemctl --system daemon-reload" ;;
        "postinst configure 1.0.0-1")
            for u in $system_units; do expected+="deb-systemd-helper update-state $u"$'\n'; done
            for u in $user_units; do expected+="deb-systemd-helper --user update-state $u"$'\n'; done
            expected+="systemctl --system daemon-reload"
            [[ -n $system_units ]] && expected+=$'\n'"deb-systemd-invoke try-restart $system_units" ;;
        "prerm remove")
            [[ -n $system_units ]] && expected+="deb-systemd-invoke stop $system_units"
            [[ -n $system_units && -n $user_units ]] && expected+=$'\n'
            [[ -n $user_units ]] && expected+="deb-systemd-invoke --user stop $user_units" ;;
        "postrm remove" | "postrm purge")
            local action=disable
            [[ $step == "postrm purge" ]] && action=purge
            for u in $system_units; do expected+="deb-systemd-helper $action $u"$'\n'; done
            for u in $user_units; do expected+="deb-systemd-helper --user $action $u"$'\n'; done
            expected+="systemctl --system daemon-reload" ;;
        esac
        if [[ $calls != "$expected" ]]; then
            fail "$(basename "$deb"): '$step' called"; echo "$calls"; echo "--- instead of"; echo "$expected"
        fi
    done
    ((status == before)) &&
        echo "maintainer scripts of $(basename "$deb"): install starts and enables nothing, removal stops and disables"
    rm -rf "$control"
}

for deb in "${debs[@]}"; do
    package=$(dpkg-deb --field "$deb" Package)
    version=$(dpkg-deb --field "$deb" Version)
    echo "--- $package $version ($(basename "$deb"))"
    contents=$(dpkg-deb --contents "$deb")
    unpacked=$(mktemp -d)
    dpkg-deb --extract "$deb" "$unpacked"

    # Licence and changes, the Debian changelog naming this very version.
    for file in copyright changelog.gz changelog.Debian.gz; do
        [[ -f $unpacked/usr/share/doc/$package/$file ]] || fail "$package lacks /usr/share/doc/$package/$file"
    done
    changelog_version=$(zcat "$unpacked/usr/share/doc/$package/changelog.Debian.gz" 2>/dev/null |
        dpkg-parsechangelog -l - -S Version 2>/dev/null)
    [[ $changelog_version == "$version" ]] ||
        fail "$package $version: its changelog.Debian.gz starts with version '$changelog_version'"
    grep -qE '\./usr/share/doc/[^/]+/(measurements|screenshots)' <<<"$contents" &&
        fail "$package installs the measurements or screenshots as documentation"

    output=$(lintian --display-info --fail-on error,warning,info "$deb" 2>&1)
    result=$?
    output=$(grep -v "running with root privileges" <<<"$output")
    if ((result)); then
        fail "lintian $(basename "$deb"):"; echo "$output"
    else
        echo "lintian: no error, warning or unexplained information${output:+ ($output)}"
    fi

    # Every program and module hardened, and no folder of the build inside any file.
    while IFS= read -r -d '' file; do
        [[ $(head -c 4 "$file" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] && check_hardening "$file"
    done < <(find "$unpacked" -type f -print0)
    for folder in "$source/" "$work/"; do
        ((${#folder} > 8)) || continue # too short to tell from other text
        leaks=$(grep -rlF -- "$folder" "$unpacked" 2>/dev/null)
        [[ -z $leaks ]] || fail "the build folder $folder is named inside: ${leaks//$unpacked/}"
    done

    # A manual page for every command, each rendered without a warning.
    for command in "$unpacked"/usr/bin/* "$unpacked"/usr/sbin/*; do
        [[ -e $command ]] || continue
        name=$(basename "$command")
        ls "$unpacked"/usr/share/man/man[18]/"$name".[18].gz >/dev/null 2>&1 || fail "no manual page for $name"
    done
    for page in "$unpacked"/usr/share/man/man*/*; do
        [[ -e $page ]] || continue
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "man ${page#"$unpacked"} warns: $warnings"
    done

    check_maintainer_scripts "$deb"
    rm -rf "$unpacked"
done

# The desktop package holds the desktop's programs and files.
main=$work/package/$(ls "$work/package" | grep -m1 '^quorvantel_.*\.deb$')
if [[ -f $main ]]; then
    id=io.github.quorvantel.Quorvantel
    contents=$(dpkg-deb --contents "$main")
    for file in ./usr/bin/quorvantel ./usr/bin/quorvantel-tx ./usr/share/applications/$id.desktop \
            ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
            ./usr/share/icons/hicolor/64x64/apps/$id.png ./usr/lib/systemd/user/quorvantel.service \
            ./usr/share/doc/quorvantel/README.md ./usr/share/man/man1/quorvantel.1.gz \
            ./usr/share/man/man1/quorvantel-tx.1.gz; do
        grep -q " $file\$" <<<"$contents" || fail "$file is not in the package"
    done
    depends=$(dpkg-deb --field "$main" Depends)
    recommends=$(dpkg-deb --field "$main" Recommends)
    echo "Depends: $depends"
    echo "Recommends: $recommends"
    for dependency in libc6 libqt6core6 libqt6widgets6 libqt6network6 qt6-qpa-plugins; do
        grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || fail "the package does not depend on $dependency"
    done
    for dependency in qt6-translations-l10n qt6-wayland; do
        grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" && fail "$dependency is a dependency, not a recommendation"
        grep -qE "(^|, )$dependency( |,|$)" <<<"$recommends" || fail "the package does not recommend $dependency"
    done
    grep -qE ' ./usr/(bin/quorvanteld|lib/systemd/system/quorvantel.service)$' <<<"$contents" &&
        fail "the desktop package holds the headless service"
else
    fail "no quorvantel package was made"
fi

# The headless package holds the service and its unit, and needs no display library.
daemon=$work/package/$(ls "$work/package" | grep -m1 '^quorvantel-daemon_.*\.deb$')
if [[ -f $daemon ]]; then
    daemon_contents=$(dpkg-deb --contents "$daemon")
    for file in ./usr/bin/quorvanteld ./usr/lib/systemd/system/quorvantel.service \
            ./usr/share/man/man8/quorvanteld.8.gz; do
        grep -q " $file\$" <<<"$daemon_contents" || fail "$file is not in the headless package"
    done
    grep -qE ' ./usr/bin/(quorvantel|quorvantel-tx)$' <<<"$daemon_contents" &&
        fail "the headless package holds a desktop program"
    dpkg-deb --fsys-tarfile "$daemon" | tar -xO ./usr/lib/systemd/system/quorvantel.service |
        grep -qx 'ExecStart=/usr/bin/quorvanteld .*' || fail "the system unit does not run quorvanteld"
    daemon_depends=$(dpkg-deb --field "$daemon" Depends)
    echo "Depends (headless): $daemon_depends"
    grep -qE 'libqt6(gui|widgets)|qt6-qpa-plugins|libx11|libxcb' <<<"$daemon_depends" &&
        fail "the headless package depends on display libraries"
    grep -qE '(^|, )libqt6network6( |,|$)' <<<"$daemon_depends" ||
        fail "the headless package does not depend on libqt6network6"
else
    fail "no quorvantel-daemon package was made"
fi

if [[ -n ${CI:-} && $(id -u) -eq 0 ]]; then
    packages=()
    for deb in "${debs[@]}"; do packages+=("$(dpkg-deb --field "$deb" Package)"); done
    # Without the recommended packages: what it depends on must be enough to run.
    if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" >/dev/null; then
        /usr/bin/quorvantel --version || fail "/usr/bin/quorvantel --version"
        /usr/bin/quorvanteld --version || fail "/usr/bin/quorvanteld --version"
        check_installed_receiver /usr/bin || status=1
        check_installed_receiver /usr/bin quorvanteld || status=1
        [[ -e /usr/bin/Quorvantel.ini ]] && fail "a settings file in /usr/bin"
        # man finds the installed page, unless this system keeps no manual pages (slim images).
        if page=$(man -w quorvantel 2>/dev/null); then
            [[ $page == /usr/share/man/man1/quorvantel.1.gz ]] || fail "man quorvantel finds $page"
            warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings quorvantel 2>&1 >/dev/null)
            [[ -z $warnings ]] || fail "man quorvantel warns: $warnings"
        elif [[ -e /usr/share/man/man1/quorvantel.1.gz ]]; then
            fail "man does not find the installed quorvantel page"
        else
            echo "SKIP: man quorvantel: this system does not install manual pages"
        fi
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null || fail "apt-get purge"
        for program in quorvantel quorvanteld; do
            [[ -e /usr/bin/$program ]] && fail "/usr/bin/$program is still there after the purge"
        done
    else
        fail "apt-get install ${debs[*]}"
    fi
else
    echo "not installed: the packages are installed and purged only on CI as root"
fi
((status == 0)) && echo "package check passed"
exit $status
