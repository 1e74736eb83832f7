#!/bin/bash
# `ormel-host settings` writes the file that the equivalent dialog script
# saves, natively and under Wine, and every such file, like `run --set` on
# the file that was there, runs to the same image on both.
# Usage: settings_match_dialogs.sh NATIVE_BIN WIN32_BIN WINEPREFIX WORK_DIR
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

work=$4
unset LC_ALL LC_MESSAGES
export LANG=C

need_wine_dialogs "$win32_bin"
unmanaged_wine_windows

rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$native_bin/ormel-sample" sample.png 24 16

host() {
    local side=$1
    shift
    if [[ $side == native ]]; then "$native_bin/ormel-host" "$@"
    else wine "$win32_bin/ormel-host.exe" "$@" < /dev/null
    fi
}
write_hex() { printf '%b' "$(sed 's/../\\x&/g' <<< "$1")" > "$2"; }

# One case a line: plug-in | settings file before, as hex (empty: none) |
# assignments | the dialog script's actions, separated by ";".
cases=(
    "ORMEL_04||levelIndex=0|scroll 1001 left;scroll 1001 pageleft;scroll 1001 pageleft;click 1"
    "ORMEL_04||levelIndex=8|scroll 1001 thumbtrack 8;scroll 1001 endscroll;click 1"
    "ORMEL_04|0500000012345678|levelIndex=3|scroll 1001 lineleft;scroll 1001 lineleft;key enter"
    "ORMEL_04|01|levelIndex=6|scroll 1001 thumbposition 6;click 1"
    "ORMEL_07||level=0 hueMode=Unite|scroll 1009 thumbposition 0;click 1006;click 1"
    "ORMEL_07||level=255 hueMode=0 targetColor=#B4FF96 customColors[0]=#B4FF96|picker ok 0x0096FFB4 add;click 1015;click 1005;click 1"
    "ORMEL_07||targetColor=#123456 level=245|picker ok 0x00563412;click 1015;scroll 1009 pageleft;click 1"
    "ORMEL_07|c8000000|hueMode=1|click 1006;click 1"
    "ORMEL_02||redPlus=5 bluePlus=1|scroll 1001 thumbposition 5;scroll 1003 lineright;click 1"
    "ORMEL_03|0100000078563412|burnLevel=3|scroll 1001 pageright;scroll 1001 lineright;click 1"
    "ORMEL_05||highLevel=190 lowColor=#00FF00|scroll 1001 pageleft;picker ok 0x0000FF00;click 1013;click 1"
    "ORMEL_06||lowLevel=0 highCustomColors[0]=#0A0B0C highColor=#0A0B0C|scroll 1002 thumbposition 0;picker ok 0x000C0B0A add;click 1008;click 1"
    "ORMEL_08||range=2 effectRed=off effectBlue=off|scroll 1009 lineleft;click 1010;click 1012;click 1"
    "ORMEL_09||range=6 effectGreen=off|scroll 1009 thumbposition 6;click 1011;click 1"
    "ORMEL_10||spacingA=18 scale=3 draw120=on draw30=off method=Reverse|scroll 1009 pageright;scroll 1024 pageright;click 1012;click 1010;click 1019;click 1"
    "ORMEL_10||paintColor=#102030 method=Color customColors[0]=#102030|picker ok 0x00302010 add;click 1008;click 1"
)

failures=()
for entry in "${cases[@]}"; do
    IFS='|' read -r plugin given assignments actions <<< "$entry"
    file=$(settings_file_of "$plugin")
    tr ';' '\n' <<< "$actions" > case.script
    read -ra words <<< "$assignments"
    problem=
    rm -rf ./*.settings ./*.out.bmp
    for side in native wine; do
        for kind in settings dialog once; do
            mkdir "$side.$kind.settings"
            [[ -z $given ]] || write_hex "$given" "$side.$kind.settings/$file"
        done
        host "$side" settings "$plugin" --settings-dir "$side.settings.settings" "${words[@]}" 2> /dev/null ||
            problem+=" $side settings failed;"
        host "$side" options "$plugin" --settings-dir "$side.dialog.settings" --script case.script \
            > /dev/null 2>&1 || problem+=" $side options failed;"
        cmp -s "$side.settings.settings/$file" "$side.dialog.settings/$file" ||
            problem+=" $side: settings and the dialog saved other bytes;"
        sets=()
        for word in "${words[@]}"; do sets+=(--set "$word"); done
        host "$side" run "$plugin" sample.png "$side.once.out.bmp" --settings-dir "$side.once.settings" \
            "${sets[@]}" || problem+=" $side run --set failed;"
        [[ -z $given ]] || [[ $(od -An -tx1 "$side.once.settings/$file" | tr -d ' \n') == "$given" ]] ||
            problem+=" $side run --set changed the file;"
        for kind in settings dialog; do
            host "$side" run "$plugin" sample.png "$side.$kind.out.bmp" --settings-dir "$side.$kind.settings" ||
                problem+=" $side run on the $kind file failed;"
        done
    done
    cmp -s native.settings.settings/$file wine.settings.settings/$file ||
        problem+=" settings wrote other bytes under Wine;"
    for output in native.dialog native.once wine.settings wine.dialog wine.once; do
        cmp -s native.settings.out.bmp "$output.out.bmp" || problem+=" $output ran to other bytes;"
    done
    if [[ -n $problem ]]; then
        failures+=("$plugin $assignments:$problem")
        echo "FAIL $plugin $assignments"
    else
        echo "ok   $plugin $assignments"
    fi
done

if ((${#failures[@]})); then
    printf '%s\n' "${failures[@]}" >&2
    fail "settings and dialogs differ"
fi
echo "settings match dialogs"
