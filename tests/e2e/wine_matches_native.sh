#!/bin/bash
# The Windows build under Wine gives the native build's bytes: the same sample
# picture, the same output image and trace from every plug-in, the same titles
# in English and Japanese, the same failures.
# Usage: wine_matches_native.sh NATIVE_BIN WIN32_BIN WINEPREFIX WORK_DIR
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

work=$4
unset LC_ALL LC_MESSAGES
export LANG=C

for file in ormel-host.exe ormel-sample.exe; do
    [[ -f $win32_bin/$file ]] || fail "$win32_bin/$file is missing: build the win32 preset first"
done
need_japanese_locale

native() { "$native_bin/ormel-host" "$@"; }
# Wine must not read the list that the loop below is reading.
windows() { wine "$win32_bin/ormel-host.exe" "$@" < /dev/null; }
same() { cmp "$1" "$2" || fail "$3"; }
# A settings file of the bytes a hex string spells.
write_record() { printf '%b' "$(sed 's/../\\x&/g' <<< "$2")" > "$1"; }

rm -rf "$work"
mkdir -p "$work/settings"
cd "$work"

# The sample picture, at its default size and at an odd one; the builds'
# PNG encoders differ (libpng, the Imaging Component's), BMP is the host's
# own on both.
"$native_bin/ormel-sample" sample.png
"$native_bin/ormel-sample" sample.bmp
wine "$win32_bin/ormel-sample.exe" sample.wine.bmp
same sample.bmp sample.wine.bmp "ormel-sample writes other bytes under Wine"
"$native_bin/ormel-sample" odd.ppm 37 23
wine "$win32_bin/ormel-sample.exe" odd.wine.ppm 37 23
same odd.ppm odd.wine.ppm "ormel-sample writes other bytes under Wine at 37 x 23"

# The same plug-ins with the same titles beside either host.
native list | sed 's/\.so\t/\t/' > list.native
windows list | sed 's/\.dll\t/\t/' > list.wine
[[ -s list.native ]] || fail "no plug-ins beside $native_bin/ormel-host"
same list.native list.wine "ormel-host list differs under Wine"

# Every plug-in, with its defaults, on the sample picture, and stopped by
# Escape from the second poll on where it polls, which Dim and Softly do (a
# run they hand back part of writes no output and ends with status 3);
# Color Characterize also from PPM to BMP and PPM.
run_both() {
    local plugin=$1 input=$2 output=$3 status=0
    shift 3
    native run "$plugin" "$input" "native.$output" --settings-dir settings/ --trace "native.$output.trace" "$@" \
        2> "native.$output.err" || status=$?
    echo "exit $status" >> "native.$output.err"
    status=0
    windows run "$plugin" "$input" "wine.$output" --settings-dir settings/ --trace "wine.$output.trace" "$@" \
        2> "wine.$output.err" || status=$?
    echo "exit $status" >> "wine.$output.err"
    same "native.$output.err" "wine.$output.err" "$plugin $*: $input -> $output ends otherwise under Wine"
    same "native.$output.trace" "wine.$output.trace" "$plugin $*: the trace of $input -> $output differs under Wine"
    case $(tail -n 1 "native.$output.err") in
        "exit 0") same "native.$output" "wine.$output" "$plugin $*: $input -> $output differs under Wine" ;;
        "exit 3")
            grep -q ': stopped by Escape after row ' "native.$output.err" &&
                [[ ! -e native.$output && ! -e wine.$output ]] ||
                fail "$plugin $*: $input -> $output: $(cat "native.$output.err")" ;;
        *) fail "$plugin $*: $input -> $output: $(cat "native.$output.err")" ;;
    esac
}
while IFS=$'\t' read -r plugin _; do
    run_both "$plugin" sample.png "$plugin.bmp"
    run_both "$plugin" sample.png "$plugin.escape.bmp" --escape-after 2
    stops=no
    [[ $plugin == ORMEL_08 || $plugin == ORMEL_09 ]] && stops=yes
    stopped=no
    grep -q 'stopped by Escape' "native.$plugin.escape.bmp.err" && stopped=yes
    [[ $stopped == "$stops" ]] || fail "$plugin with Escape down: $(cat "native.$plugin.escape.bmp.err")"
done < list.native
# Every plug-in under a floating-point state that faults on any
# floating-point instruction, on either host: the same bytes.
while IFS=$'\t' read -r plugin _; do
    run_both "$plugin" sample.png "$plugin.hostile.bmp" --hostile-fpu
    same "native.$plugin.bmp" "wine.$plugin.hostile.bmp" "$plugin with every floating-point exception unmasked differs"
done < list.native
run_both ORMEL_01 odd.ppm odd.bmp
run_both ORMEL_01 odd.ppm odd.ppm

# Line Pattern on records of its own: both sets on every family, inverting at
# scale 3 (lines of either step, negative L, crossings); then a damaged scale
# of 0 with a negative spacing, which leaves the picture as it was.
grey16=$(printf '80808000%.0s' {1..16})
for record in \
    "05000000090000000300000001000000010000000100000001000000b4ff9600${grey16}02000000" \
    "08000000fbffffff0000000001000000010000000100000001000000b4ff9600${grey16}00000000"; do
    write_record settings/ormel_10.dat "$record"
    run_both ORMEL_10 sample.png "ORMEL_10.scale${record:16:2}.bmp"
done
rm settings/ormel_10.dat
same sample.bmp native.ORMEL_10.scale00.bmp "ORMEL_10 with a scale of 0 changes the picture"
# Records that only a damaged file holds: Burn's level far beyond 11, and
# Hi-Light's strengths above 12 and far below 0.
printf '\xff\xff\xff\x7f\x44\x33\x22\x11' > settings/ormel_03.dat
run_both ORMEL_03 sample.png ORMEL_03.damaged.bmp
printf '\x0d\x00\x00\x00\x00\x00\x00\x80\xfb\xff\xff\xff' > settings/ormel_02.dat
run_both ORMEL_02 sample.png ORMEL_02.damaged.bmp
rm settings/ormel_03.dat settings/ormel_02.dat
# Hue->Color uniting at level 128 (the mix), and a damaged record: a level
# far beyond 255 with a mode of 9, which keeps every hue.
for record in "800000000080ff00${grey16}01000000" "ffffff7fff800000${grey16}09000000"; do
    write_record settings/ormel_07.dat "$record"
    run_both ORMEL_07 sample.png "ORMEL_07.${record:0:8}.bmp"
done
rm settings/ormel_07.dat
# A FIFO with no writer in the settings file's place is no file to load: the
# defaults at once, never a wait.
mkfifo settings/ormel_04.dat
run_both ORMEL_04 sample.png ORMEL_04.fifo.bmp
same native.ORMEL_04.bmp wine.ORMEL_04.fifo.bmp "ORMEL_04 with a FIFO for its settings does not run on its defaults"

# Titles in the resource language, as the bytes of its ANSI code page.
for language in C ja_JP.UTF-8; do
    LANG=$language native info ORMEL_01 > "info.$language.native"
    LANG=$language windows info ORMEL_01 > "info.$language.wine"
    same "info.$language.native" "info.$language.wine" "info in LANG=$language differs under Wine"
done
grep -qx 'title Color Characterize' info.C.wine || fail "no English title under Wine"
grep -qx 'title-bytes 904693c192a5928a8f6f' info.ja_JP.UTF-8.wine ||
    fail "no Shift-JIS title under Wine"
# The two plug-ins of one source differ in their titles.
for plugin in ORMEL_05 ORMEL_06; do
    LANG=ja_JP.UTF-8 native info $plugin > "info.$plugin.native"
    LANG=ja_JP.UTF-8 windows info $plugin > "info.$plugin.wine"
    same "info.$plugin.native" "info.$plugin.wine" "info $plugin in Japanese differs under Wine"
done
grep -qx 'title-bytes 96be937881a89046' info.ORMEL_05.wine || fail "no Japanese ORMEL_05 title under Wine"
grep -qx 'title-bytes 8dca937881a89046' info.ORMEL_06.wine || fail "no Japanese ORMEL_06 title under Wine"

# The neighbourhood filters' titles in either language, and a run stopped
# by Escape in Japanese.
for plugin in ORMEL_08 ORMEL_09; do
    LANG=ja_JP.UTF-8 run_both "$plugin" odd.ppm "$plugin.ja.escape.ppm" --escape-after 3
    for language in C ja_JP.UTF-8; do
        LANG=$language native info "$plugin" > "info.$plugin.$language.native"
        LANG=$language windows info "$plugin" > "info.$plugin.$language.wine"
        same "info.$plugin.$language.native" "info.$plugin.$language.wine" \
            "info $plugin in LANG=$language differs under Wine"
    done
done
grep -qx 'title にじみ' info.ORMEL_09.ja_JP.UTF-8.wine || fail "no Japanese title of ORMEL_09 under Wine"

for plugin in ORMEL_02 ORMEL_03; do
    for language in C ja_JP.UTF-8; do
        LANG=$language native info $plugin > "info.$plugin.$language.native"
        LANG=$language windows info $plugin > "info.$plugin.$language.wine"
        same "info.$plugin.$language.native" "info.$plugin.$language.wine" \
            "info $plugin in LANG=$language differs under Wine"
    done
done
grep -qx 'title-bytes 836e83438389834383672056656c746f' info.ORMEL_02.ja_JP.UTF-8.wine ||
    fail "no Shift-JIS title of ORMEL_02 under Wine"
grep -qx 'title-bytes 8fc482ab957482af' info.ORMEL_03.ja_JP.UTF-8.wine ||
    fail "no Shift-JIS title of ORMEL_03 under Wine"

# Failed allocation: status 3, only the result traced, no output.
status=0
windows run ORMEL_01 sample.png failed.png --fail-alloc --trace failed.trace 2> failed.err || status=$?
[[ $status == 3 ]] || fail "--fail-alloc under Wine ends with status $status, not 3"
[[ $(cat failed.trace) == "result 0" ]] || fail "--fail-alloc under Wine traces: $(cat failed.trace)"
[[ ! -e failed.png ]] || fail "--fail-alloc under Wine leaves failed.png"

# A file that is no plug-in, and one that does not exist: status 2, one line.
echo "not a DLL" > junk.dll
for plugin in ./junk.dll ORMEL_99; do
    status=0
    windows run "$plugin" sample.png refused.png 2> refused.err || status=$?
    [[ $status == 2 ]] || fail "$plugin under Wine ends with status $status, not 2"
    [[ $(wc -l < refused.err) == 1 ]] || fail "$plugin under Wine: $(cat refused.err)"
    [[ ! -e refused.png ]] || fail "$plugin under Wine leaves refused.png"
done

# The command line's conventions: help, version, plug-in names in any case,
# the settings listed and saved, images through standard input and output.
same_out() {
    native "$@" > conventions.native 2>&1 || echo "exit $?" >> conventions.native
    windows "$@" > conventions.wine 2>&1 || echo "exit $?" >> conventions.wine
    same conventions.native conventions.wine "ormel-host $* differs under Wine"
}
same_out --help
same_out
same_out help settings
same_out run ORMEL_04 --help
same_out settings -h
same_out --version
same_out info ormel_04
same_out info ORMEL_4
same_out info 'hue->color'
same_out info posterise
same_out settings ORMEL_01
same_out settings ORMEL_07 --settings-dir settings/
same_out settings ORMEL_07 --settings-dir settings/ level=256
same_out settings ORMEL_08 --settings-dir settings/ reach=4
same_out settings ORMEL_04 --settings-dir settings/ levelindx=3
same_out settings ORMEL_04 --settings-dir settings/ Levels=5
same_out settings ORMEL_04 --settings-dir settings/
printf '\x63\0\0\0\0\0\0\0' > settings/ormel_04.dat
same_out settings ORMEL_04 --settings-dir settings/
# A 3 GB sparse file is read only as far as its record and one byte more,
# listed with its length and changed on either host.
truncate -s 3G settings/ormel_04.dat
same_out settings ORMEL_04 --settings-dir settings/
[[ $(head -n 1 conventions.wine) == 'from settings/ormel_04.dat (its first 8 of 3221225472 bytes)' ]] ||
    fail "a long settings file is listed under Wine as: $(head -n 1 conventions.wine)"
same_out run ORMEL_04 odd.ppm odd.long.ppm --settings-dir settings/ --set levelIndex=6
for side in native windows; do
    truncate -s 3G settings/ormel_04.dat
    $side settings ORMEL_04 --settings-dir settings/ levelIndex=5 2> /dev/null
    [[ $(od -An -tx1 settings/ormel_04.dat) == " 05 00 00 00 00 00 00 00" ]] ||
        fail "$side: a change to a long settings file saves $(stat -c %s settings/ormel_04.dat) bytes"
done
# Folders that cannot be read run on the defaults; one that cannot be made
# is no save.
same_out run ORMEL_04 odd.ppm odd.missing.ppm --settings-dir missing/
same_out settings ORMEL_04 --settings-dir odd.ppm/
same_out settings ORMEL_04 --settings-dir odd.ppm/deeper/ levelIndex=1
[[ ! -e missing ]] || fail "a run created the settings folder it was given"
rm settings/ormel_04.dat
mkdir native.saved wine.saved
native settings ormel_07 --settings-dir native.saved/ level=7 hueMode=unite 'customColors[15]=#010203' 2> /dev/null
windows settings ormel_07 --settings-dir wine.saved/ level=7 hueMode=unite 'customColors[15]=#010203' 2> /dev/null
same native.saved/ormel_07.dat wine.saved/ormel_07.dat "settings saves other bytes under Wine"
# A second change replaces the file that the first one saved.
native settings ormel_07 --settings-dir native.saved level=8 2> /dev/null
windows settings ormel_07 --settings-dir wine.saved level=8 2> /dev/null
same native.saved/ormel_07.dat wine.saved/ormel_07.dat "a second settings change differs under Wine"
[[ $(od -An -tx1 -N1 wine.saved/ormel_07.dat) == " 08" ]] || fail "a second settings change is not saved under Wine"
# OK saves even when nothing changed, and says so, however soon after the
# last save (the file's time alone may not tell them apart).
printf 'click 1\n' > ok.script
for n in 1 2; do
    [[ -n ${DISPLAY:-} ]] || fail "no X display for Wine's dialogs: run under xvfb-run -a"
    windows options ORMEL_07 --settings-dir wine.saved/ --script ok.script > /dev/null 2> ok.err
    [[ $(cat ok.err) == 'ormel-host: OK: settings saved to wine.saved/ormel_07.dat' ]] ||
        fail "OK $n under Wine says: $(cat ok.err)"
done
# What ended the dialog, told apart under Wine as natively, also when actions
# are left after it.
for action in 'click 1' 'click 2' 'key enter' 'key escape' 'close' $'key enter\npos 1001' $'close\npos 1001'; do
    printf 'scroll 1001 lineright\n%s\n' "$action" > ending.script
    for side in native windows; do
        rm -rf ending
        $side options ORMEL_04 --settings-dir ending/ --script ending.script > "ending.$side.out" 2> "ending.$side.err" ||
            echo "exit $?" >> "ending.$side.err"
    done
    same ending.native.out ending.windows.out "options ending with $action prints otherwise under Wine"
    same ending.native.err ending.windows.err "options ending with $action says otherwise under Wine: $(cat ending.windows.err)"
done
# Without a display, scripted or not, one line says so and nothing is saved.
# A Wine session takes its display from the program that begins it, and a
# session begun without one shows no window to any program that joins it
# until it has ended: these programs join one that a program with the
# display began, so that no test beside them loses its dialogs.
rm -f anchor.ready
wine cmd /c 'echo ready> anchor.ready & ping -n 11 127.0.0.1 > nul' < /dev/null > /dev/null 2>&1 &
anchor=$!
for _ in {1..300}; do [[ -e anchor.ready ]] && break; sleep 0.1; done
[[ -e anchor.ready ]] || fail "no Wine program began a session with the display"
for script in "--script ok.script" ""; do
    status=0
    # shellcheck disable=SC2086
    (unset DISPLAY; windows options ORMEL_04 --settings-dir nodisplay/ $script) \
        > nodisplay.out 2> nodisplay.err || status=$?
    [[ $status == 2 && ! -s nodisplay.out ]] || fail "options $script without a display: exit $status, $(cat nodisplay.out)"
    [[ $(cat nodisplay.err) == 'ormel-host: no display: set DISPLAY or run under xvfb-run' ]] ||
        fail "options $script without a display says: $(cat nodisplay.err)"
    [[ ! -e nodisplay/ormel_04.dat ]] || fail "options $script without a display saved the settings"
done
wait "$anchor"
native run ORMEL_04 - - --format ppm --settings-dir settings/ < odd.ppm > native.piped.ppm
wine "$win32_bin/ormel-host.exe" run ORMEL_04 - - --format ppm --settings-dir settings/ < odd.ppm > wine.piped.ppm
same native.piped.ppm wine.piped.ppm "ORMEL_04 through standard input and output differs under Wine"

echo "Wine matches native"
