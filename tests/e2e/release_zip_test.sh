#!/bin/bash
# The release ZIP holds the ten DLLs, ormel-host.exe and the install note
# and nothing else, and a plug-in run from the unpacked folder under Wine
# gives the native build's bytes.
# Usage: release_zip_test.sh NATIVE_BIN WIN32_TREE WINEPREFIX VERSION WORK_DIR
set -euo pipefail

native_bin=$1
win32_tree=$2
export WINEPREFIX=$3
version=$4
work=$5
export WINEDEBUG=-all

source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

zip=$win32_tree/ORMEL-$version-win32.zip
cmake --build "$win32_tree" --target package > /dev/null || fail "the package target failed"
[[ -f $zip ]] || fail "no $zip"

rm -rf "$work"
mkdir -p "$work/settings"
cd "$work"
cmake -E tar xf "$zip"
folder=ORMEL-$version-win32
expected=$(printf '%s\n' INSTALL.txt ORMEL_{01..10}.dll ormel-host.exe | sort)
[[ $(cd "$folder" && find . -type f | sed 's#^\./##' | sort) == "$expected" ]] ||
    fail "the ZIP holds: $(cd "$folder" && find . -type f | sort | tr '\n' ' ')"
grep -q "ORMEL $version" "$folder/INSTALL.txt" || fail "the install note does not name the version"
grep -q 'プラグインフォルダ' "$folder/INSTALL.txt" || fail "the install note has no Japanese part"

"$native_bin/ormel-sample" sample.ppm 64 48
"$native_bin/ormel-host" run ORMEL_04 sample.ppm native.ppm --settings-dir settings/ --set levelIndex=0 2> /dev/null
wine "$folder/ormel-host.exe" run ORMEL_04 sample.ppm wine.ppm --settings-dir 'settings\' --set levelIndex=0 \
    < /dev/null 2> /dev/null || fail "ORMEL_04 from the ZIP did not run under Wine"
cmp -s native.ppm wine.ppm || fail "ORMEL_04 from the ZIP gave other bytes than the native build"
! cmp -s sample.ppm wine.ppm || fail "ORMEL_04 from the ZIP left the picture as it was"
echo "$zip: $(wc -l <<< "$expected") files; ORMEL_04 from it matches the native build"
