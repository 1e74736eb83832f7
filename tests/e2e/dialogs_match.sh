#!/bin/bash
# Scripted option dialogs give the expected output and settings file, natively
# and in the real dialogs under Wine, in English and in Japanese; the settings
# that a dialog saved then run to the same image on both.
#
# A case is dialogs/PLUGIN/NAME.script with beside it:
#   NAME.expected     the host's stdout, then a line "exit STATUS"
#   NAME.ja.expected  the same in Japanese, where it differs
#   NAME.given        the settings file before the dialog, as hex (none: no file)
#   NAME.saved        the settings file after it, as hex (none: as before)
# Hex files hold pairs of digits; spaces, line ends and "#" comments are ignored.
# Usage: dialogs_match.sh NATIVE_BIN WIN32_BIN WINEPREFIX WORK_DIR DIALOGS_DIR
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

work=$4
dialogs=$(cd "$5" && pwd)
unset LC_ALL LC_MESSAGES

need_wine_dialogs "$win32_bin"
need_japanese_locale
unmanaged_wine_windows

rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$native_bin/ormel-sample" sample.png 24 16

hex_of_file() { od -An -tx1 -v "$1" | tr -d ' \n'; }
hex_of_fixture() { sed 's/#.*//' "$1" | tr -d ' \t\n' | tr 'A-F' 'a-f'; }
write_hex() { printf '%b' "$(sed 's/../\\x&/g' <<< "$1")" > "$2"; }

# The host's stdout and exit status, as one text.
play() {
    local status=0
    "$@" > played 2> played.err || status=$?
    cat played
    echo "exit $status"
}

failures=()
# check_case NAME PLUGIN SCRIPT LANGUAGE EXPECTED GIVEN_HEX SAVED_HEX
#   GIVEN_HEX empty: no settings file before; SAVED_HEX "none": none after.
check_case() {
    local name=$1 plugin=$2 script=$3 language=$4 expected=$5 given=$6 saved=$7
    local file side outputs=() problem=
    file=$(settings_file_of "$plugin")
    for side in native wine; do
        rm -rf "$side.settings"
        mkdir "$side.settings"
        [[ -z $given ]] || write_hex "$given" "$side.settings/$file"
    done
    LANG=$language play "$native_bin/ormel-host" options "$plugin" \
        --settings-dir native.settings/ --script "$script" > native.out
    LANG=$language play wine "$win32_bin/ormel-host.exe" options "$plugin" \
        --settings-dir wine.settings/ --script "$script" < /dev/null > wine.out
    for side in native wine; do
        if ! diff -u "$expected" "$side.out" > "$side.diff"; then
            problem+=" $side output:"$'\n'"$(cat "$side.diff")"
        fi
        if [[ $saved == none ]]; then
            [[ ! -e $side.settings/$file ]] || problem+=" $side left $file;"
        elif [[ ! -f $side.settings/$file ]]; then
            problem+=" $side saved no $file;"
        elif [[ $(hex_of_file "$side.settings/$file") != "$saved" ]]; then
            problem+=" $side saved $(hex_of_file "$side.settings/$file");"
        fi
    done
    if [[ -z $problem && $saved != none ]]; then
        "$native_bin/ormel-host" run "$plugin" sample.png native.bmp --settings-dir native.settings/
        wine "$win32_bin/ormel-host.exe" run "$plugin" sample.png wine.bmp \
            --settings-dir wine.settings/ < /dev/null
        cmp -s native.bmp wine.bmp || problem+=" the saved settings run to other bytes under Wine;"
    fi
    if [[ -n $problem ]]; then
        failures+=("$name ($language):$problem")
        echo "FAIL $name ($language)"
    else
        echo "ok   $name ($language)"
    fi
}

for script in "$dialogs"/*/*.script; do
    plugin=$(basename "$(dirname "$script")")
    base=${script%.script}
    name=$plugin/$(basename "$base")
    given=
    [[ ! -f $base.given ]] || given=$(hex_of_fixture "$base.given")
    saved=none
    if [[ -f $base.saved ]]; then saved=$(hex_of_fixture "$base.saved")
    elif [[ -n $given ]]; then saved=$given
    fi
    japanese=$base.expected
    [[ ! -f $base.ja.expected ]] || japanese=$base.ja.expected
    check_case "$name" "$plugin" "$script" C "$base.expected" "$given" "$saved"
    check_case "$name" "$plugin" "$script" ja_JP.UTF-8 "$japanese" "$given" "$saved"
done

# Every way of ending the Posterize dialog, after one step right: the file it
# leaves behind.
endings=(
    "click 1|0300000000000000"
    "key enter|0300000000000000"
    "click 2|none"
    "key escape|none"
    "close|none"
)
printf 'show 1004 5\nresult 1\nexit 0\n' > ending.expected
for ending in "${endings[@]}"; do
    action=${ending%%|*}
    printf 'scroll 1001 lineright\nshow 1004\n%s\n' "$action" > ending.script
    check_case "ORMEL_04 ending: $action" ORMEL_04 ending.script C ending.expected "" "${ending#*|}"
done

if ((${#failures[@]})); then
    printf '%s\n' "${failures[@]}" >&2
    fail "dialog cases differ"
fi
echo "dialogs match"
