#!/usr/bin/env bash
# Builds the Debian package. On CI as root it installs it, runs the installed receiver as an
# ordinary user and purges it again; elsewhere it checks the package's files and dependencies.
#   package_check.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source=$1 work=$2
. "$(dirname "$0")/common.sh"

build_for_prefix "$source" "$work/build" /usr || { echo "FAIL: build"; exit 1; }
rm -rf "$work/package"
(cd "$work/build" && cpack -G DEB -B "$work/package" >/dev/null) || { echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$work"/package/quorvantel_*.deb 2>/dev/null | head -1)
[[ -f $deb ]] || { echo "FAIL: no package was made"; exit 1; }
echo "package: $deb"

id=io.github.quorvantel.Quorvantel
status=0
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/quorvantel ./usr/bin/quorvantel-tx ./usr/share/applications/$id.desktop \
        ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
        ./usr/share/icons/hicolor/64x64/apps/$id.png ./usr/lib/systemd/user/quorvantel.service \
        ./usr/lib/systemd/system/quorvantel.service ./usr/share/doc/quorvantel/README.md; do
    grep -q " $file\$" <<<"$contents" || { echo "FAIL: $file is not in the package"; status=1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for dependency in libc6 libqt6core6 libqt6widgets6 libqt6network6 libqt6multimedia6 qt6-qpa-plugins; do
    grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || { echo "FAIL: the package does not depend on $dependency"; status=1; }
done
# Nothing in the package starts or enables a unit by itself.
if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qE 'postinst|prerm|postrm|preinst'; then
    echo "FAIL: the package has maintainer scripts"; status=1
fi

if [[ -n ${CI:-} && $(id -u) -eq 0 ]]; then
    if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null; then
        /usr/bin/quorvantel --version || { echo "FAIL: /usr/bin/quorvantel --version"; status=1; }
        check_installed_receiver /usr/bin || status=1
        [[ -e /usr/bin/Quorvantel.ini ]] && { echo "FAIL: a settings file in /usr/bin"; status=1; }
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvantel >/dev/null || { echo "FAIL: apt-get purge"; status=1; }
        [[ -e /usr/bin/quorvantel ]] && { echo "FAIL: /usr/bin/quorvantel is still there after the purge"; status=1; }
    else
        echo "FAIL: apt-get install $deb"; status=1
    fi
else
    echo "not installed: the package is installed and purged only on CI as root"
fi
((status == 0)) && echo "package check passed"
exit $status
