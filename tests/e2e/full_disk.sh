#!/bin/bash
# A settings folder on a full file system, natively and under Wine: OK in the
# dialog and a change by `settings` both say "settings not saved: the disk is
# full" with their usual exit status, and leave the former file byte for byte
# with nothing beside it. An output image there (PPM, and natively a JPEG,
# whose encoder writes its own bytes) is refused in one line, exit 2, with no
# temporary left beside it. Mounting the file system needs root; without it the
# test is skipped (status 77).
# Usage: full_disk.sh NATIVE_BIN WIN32_BIN WINEPREFIX WORK_DIR
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

work=$4

need_wine_dialogs "$win32_bin"
[[ $(id -u) -eq 0 ]] || { echo "SKIP: mounting a tmpfs needs root"; exit 77; }

mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"
rm -rf "$work"
mkdir -p "$work/full"
cd "$work"
# One page: the former file's eight bytes fill it.
mount -t tmpfs -o size=4k,nr_inodes=16 tmpfs full || { echo "SKIP: cannot mount a tmpfs here"; exit 77; }
trap 'umount "$work/full"' EXIT
printf '\003\000\000\000\004\003\002\001' > former
cp former full/ormel_04.dat
printf 'scroll 1001 lineright\nclick 1\n' > ok.script
# Three pages of pixels: more than the full folder can take.
{ printf 'P6 64 64 255\n'; head -c 12288 /dev/zero | tr '\0' '\100'; } > in.ppm

# expect WHAT STATUS STDERR COMMAND...
problems=()
expect() {
    local what=$1 status=$2 message=$3 got=0
    shift 3
    "$@" > out 2> err < /dev/null || got=$?
    [[ $got == "$status" ]] || problems+=("$what: exit $got, not $status")
    [[ $(cat err) == "$message" ]] || problems+=("$what: said \"$(cat err)\"")
    cmp -s former full/ormel_04.dat || problems+=("$what: the former file changed")
    [[ $(ls -A full) == ormel_04.dat ]] || problems+=("$what: left $(ls -A full | tr '\n' ' ')")
}

native=$native_bin/ormel-host
wine=("wine" "$win32_bin/ormel-host.exe")
folder='Z:'${work//\//\\}'\full\'
expect "native options" 0 "ormel-host: OK: settings not saved: the disk is full" \
    "$native" options ORMEL_04 --settings-dir full/ --script ok.script
expect "native settings" 2 "ormel-host: settings not saved: the disk is full" \
    "$native" settings ORMEL_04 --settings-dir full/ levelIndex=3
expect "Wine options" 0 "ormel-host: OK: settings not saved: the disk is full" \
    "${wine[@]}" options ORMEL_04 --settings-dir "$folder" --script ok.script
expect "Wine settings" 2 "ormel-host: settings not saved: the disk is full" \
    "${wine[@]}" settings ORMEL_04 --settings-dir "$folder" levelIndex=3
expect "native run" 2 "ormel-host: full/out.ppm: cannot write (No space left on device)" \
    "$native" run ORMEL_04 in.ppm full/out.ppm --settings-dir full/
expect "native JPEG run" 2 "ormel-host: full/out.jpg: cannot encode the JPEG (Output file write error --- out of disk space?)" \
    "$native" run ORMEL_04 in.ppm full/out.jpg --settings-dir full/
expect "Wine run" 2 "ormel-host: ${folder}out.ppm: cannot write (No space left on device)" \
    "${wine[@]}" run ORMEL_04 in.ppm "${folder}out.ppm" --settings-dir "$folder"

if ((${#problems[@]})); then
    printf '%s\n' "${problems[@]}" >&2
    fail "saves and outputs on a full disk"
fi
echo "full disk: nothing saved or written, the former file kept, natively and under Wine"
