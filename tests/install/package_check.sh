#!/usr/bin/env bash
# Builds the two Debian packages, quorvantel (desktop) and quorvantel-daemon (headless). On CI as
# root it installs them, runs each installed receiver as an ordinary user and purges them again;
# elsewhere it checks the packages' files and dependencies.
#   package_check.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source=$1 work=$2
. "$(dirname "$0")/common.sh"

build_for_prefix "$source" "$work/build" /usr || { echo "FAIL: build"; exit 1; }
rm -rf "$work/package"
(cd "$work/build" && cpack -G DEB -B "$work/package" >/dev/null) || { echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$work"/package/quorvantel_*.deb 2>/dev/null | head -1)
[[ -f $deb ]] || { echo "FAIL: no package was made"; exit 1; }
daemon=$(ls "$work"/package/quorvantel-daemon_*.deb 2>/dev/null | head -1)
[[ -f $daemon ]] || { echo "FAIL: no headless package was made"; exit 1; }
echo "packages: $deb $daemon"

id=io.github.quorvantel.Quorvantel
status=0
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/Quorvantel ./usr/bin/quorvantel-tx ./usr/share/applications/$id.desktop \
        ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
        ./usr/share/icons/hicolor/64x64/apps/$id.png ./usr/lib/systemd/user/quorvantel.service \
        ./usr/share/doc/quorvantel/README.md; do
    grep -q " $file\$" <<<"$contents" || { echo "FAIL: $file is not in the package"; status=1; }
done
grep -qE ' ./usr/(bin/quorvanteld|lib/systemd/system/quorvantel.service)$' <<<"$contents" &&
    { echo "FAIL: the desktop package holds the headless service"; status=1; }
daemon_contents=$(dpkg-deb --contents "$daemon")
for file in ./usr/bin/quorvanteld ./usr/lib/systemd/system/quorvantel.service; do
    grep -q " $file\$" <<<"$daemon_contents" || { echo "FAIL: $file is not in the headless package"; status=1; }
done
grep -qE ' ./usr/bin/(Quorvantel|quorvantel-tx)$' <<<"$daemon_contents" &&
    { echo "FAIL: the headless package holds a desktop program"; status=1; }
dpkg-deb --fsys-tarfile "$daemon" | tar -xO ./usr/lib/systemd/system/quorvantel.service |
    grep -qx 'ExecStart=/usr/bin/quorvanteld .*' || { echo "FAIL: the system unit does not run quorvanteld"; status=1; }
daemon_depends=$(dpkg-deb --field "$daemon" Depends)
echo "Depends (headless): $daemon_depends"
grep -qE 'libqt6(gui|widgets)|qt6-qpa-plugins|libx11|libxcb' <<<"$daemon_depends" &&
    { echo "FAIL: the headless package depends on display libraries"; status=1; }
grep -qE '(^|, )libqt6network6( |,|$)' <<<"$daemon_depends" || { echo "FAIL: the headless package does not depend on libqt6network6"; status=1; }
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for dependency in libc6 libqt6core6 libqt6widgets6 libqt6network6 libqt6multimedia6 qt6-qpa-plugins; do
    grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || { echo "FAIL: the package does not depend on $dependency"; status=1; }
done
# Nothing in the package starts or enables a unit by itself.
for package in "$deb" "$daemon"; do
    if dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -qE 'postinst|prerm|postrm|preinst'; then
        echo "FAIL: $package has maintainer scripts"; status=1
    fi
done

if [[ -n ${CI:-} && $(id -u) -eq 0 ]]; then
    if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" "$daemon" >/dev/null; then
        /usr/bin/Quorvantel --version || { echo "FAIL: /usr/bin/Quorvantel --version"; status=1; }
        /usr/bin/quorvanteld --version || { echo "FAIL: /usr/bin/quorvanteld --version"; status=1; }
        check_installed_receiver /usr/bin || status=1
        check_installed_receiver /usr/bin quorvanteld || status=1
        [[ -e /usr/bin/Quorvantel.ini ]] && { echo "FAIL: a settings file in /usr/bin"; status=1; }
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvantel quorvantel-daemon >/dev/null ||
            { echo "FAIL: apt-get purge"; status=1; }
        for program in Quorvantel quorvanteld; do
            [[ -e /usr/bin/$program ]] && { echo "FAIL: /usr/bin/$program is still there after the purge"; status=1; }
        done
    else
        echo "FAIL: apt-get install $deb $daemon"; status=1
    fi
else
    echo "not installed: the package is installed and purged only on CI as root"
fi
((status == 0)) && echo "package check passed"
exit $status
