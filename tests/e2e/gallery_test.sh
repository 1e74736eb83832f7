#!/bin/bash
# The demo's gallery, made from the win32 build under Wine: a section for
# each of the ten plug-ins, both languages' screenshots of each of the nine
# dialogs, and every picture on the page shown by Chromium.
# Usage: gallery_test.sh NATIVE_BIN WIN32_BIN WINEPREFIX PHOTOS_DIR WORK_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
native_bin=$1
win32_bin=$2
export WINEPREFIX=$3
photos=$4
work=$5

source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

rm -rf "$work"
mkdir -p "$work"
"$here/../../scripts/demo_gallery" "$win32_bin" "$native_bin" "$photos" "$work" > "$work/gallery.log" 2>&1 ||
    fail "the gallery was not made: $(tail -n 5 "$work/gallery.log")"
page=$work/index.html
[[ $(grep -c '^<h2 id="ORMEL_' "$page") -eq 10 ]] || fail "the page lacks a plug-in's section"
for number in 02 03 04 05 06 07 08 09 10; do
    for language in en ja; do
        grep -q "src=\"dialogs/ORMEL_$number.$language.png\"" "$page" ||
            fail "the page lacks the $language dialog of ORMEL_$number"
    done
    ! cmp -s "$work/dialogs/ORMEL_$number.en.png" "$work/dialogs/ORMEL_$number.ja.png" ||
        fail "ORMEL_$number's English and Japanese dialogs look the same"
done
"$here/page_shows_every_picture.sh" "$page" "$work/page.png"
