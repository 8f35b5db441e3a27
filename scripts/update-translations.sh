#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
# Reads the texts to translate from the sources into the catalogues in translations/; translate the
# new ones (type="unfinished") with Qt Linguist or by hand.
#   scripts/update-translations.sh          update the catalogues
#   scripts/update-translations.sh --check  only say whether a text lacks its translation (a test)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
# catalogue and the folders whose texts it holds
catalogues=("quorvantel_en.ts:src" "quorvantel-tx_it.ts:tools/tx")

work=$root/translations
if [[ ${1:-} == --check ]]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$root"/translations/*.ts "$work"/
fi
status=0
for entry in "${catalogues[@]}"; do
    ts=$work/${entry%%:*}
    (cd "$root" && "$lupdate" -silent -locations none "${entry#*:}" -ts "$ts")
    # lupdate drops comments: the licence lines go back after the document type.
    if ! grep -q SPDX-License-Identifier "$ts"; then
        sed -i '2a <!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n<!-- Copyright (C) 2026 The Quorvantel developers -->' "$ts"
    fi
    if [[ ${1:-} == --check ]] && grep -n -B3 'type="\(unfinished\|vanished\|obsolete\)"' "$ts"; then
        echo "FAIL: ${entry%%:*} lacks the translations above, or keeps ones no longer used: run scripts/update-translations.sh"
        status=1
    fi
done
exit $status
