#!/bin/bash
# The release ZIP holds the ten DLLs, ormel-host.exe, the install note and
# README.txt and nothing else; README.txt is the user's part of the README as
# it stands, the install note names every format ormel-host reads, and a
# plug-in run from the unpacked folder under Wine gives the native build's bytes.
# Usage: release_zip_test.sh NATIVE_BIN WIN32_BIN WINEPREFIX VERSION WORK_DIR SOURCE_DIR
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

win32_tree=$win32_bin/..
version=$4
work=$5
source_dir=$6

zip=$win32_tree/ORMEL-$version-win32.zip
cmake --build "$win32_tree" --target package > /dev/null || fail "the package target failed"
[[ -f $zip ]] || fail "no $zip"

rm -rf "$work"
mkdir -p "$work/settings"
cd "$work"
cmake -E tar xf "$zip"
folder=ORMEL-$version-win32
expected=$(printf '%s\n' INSTALL.txt README.txt $(roster_plugins | sed 's/$/.dll/') ormel-host.exe | sort)
[[ $(cd "$folder" && find . -type f | sed 's#^\./##' | sort) == "$expected" ]] ||
    fail "the ZIP holds: $(cd "$folder" && find . -type f | sort | tr '\n' ' ')"
grep -q "ORMEL $version" "$folder/INSTALL.txt" || fail "the install note does not name the version"
grep -q 'プラグインフォルダ' "$folder/INSTALL.txt" || fail "the install note has no Japanese part"

# Every --format that ormel-host takes, named in both languages' parts.
formats=$("$native_bin/ormel-host" help run | grep -o -- '--format [a-z|]*' | head -n 1 | cut -d' ' -f2)
[[ -n $formats ]] || fail "ormel-host help run names no --format"
english=$(sed -n '1,/^ORMEL .*画像/p' "$folder/INSTALL.txt")
japanese=$(sed -n '/^ORMEL .*画像/,$p' "$folder/INSTALL.txt")
for format in ${formats//|/ }; do
    case $format in jpg) shown=JPEG ;; *) shown=${format^^} ;; esac
    grep -qw "$shown" <<< "$english" || fail "the install note's English part does not name $shown"
    grep -q "$shown" <<< "$japanese" || fail "the install note's Japanese part does not name $shown"
done

# README.txt: made from the README as it is now, not from an older one.
readme=$folder/README.txt
cmake -DREADME="$source_dir/README.md" -DOUT=current-README.txt -P "$source_dir/packaging/readme_txt.cmake"
cmp -s "$readme" current-README.txt || fail "README.txt in the ZIP is not made from the README as it stands"
! grep -qv $'\r$' "$readme" || fail "README.txt has lines without Windows line ends"
tr -d '\r' < "$readme" > readme.md
for wanted in '^# ORMEL$' '^## The plug-ins$' '^### Exit statuses$' '^ormel-host run PLUGIN IN OUT' \
    '^| ORMEL_10 | Line Pattern |' '^| ORMEL_10 Line Pattern | `method` |'; do
    grep -q -- "$wanted" readme.md || fail "README.txt lacks a line matching $wanted"
done
for unwanted in 'scripts/ormel demo' '^## Quick start' '^## The demo.s gallery' 'docs/DEVELOPING.md' '<!--'; do
    ! grep -q -- "$unwanted" readme.md || fail "README.txt holds the source tree's part: $unwanted"
done

"$native_bin/ormel-sample" sample.ppm 64 48
"$native_bin/ormel-host" run ORMEL_04 sample.ppm native.ppm --settings-dir settings/ --set levelIndex=0 2> /dev/null
wine "$folder/ormel-host.exe" run ORMEL_04 sample.ppm wine.ppm --settings-dir 'settings\' --set levelIndex=0 \
    < /dev/null 2> /dev/null || fail "ORMEL_04 from the ZIP did not run under Wine"
cmp -s native.ppm wine.ppm || fail "ORMEL_04 from the ZIP gave other bytes than the native build"
! cmp -s sample.ppm wine.ppm || fail "ORMEL_04 from the ZIP left the picture as it was"
echo "$zip: $(wc -l <<< "$expected") files; ORMEL_04 from it matches the native build"
