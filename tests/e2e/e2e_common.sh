# The prologue of the end-to-end scripts, sourced first by each: how they
# fail, this folder and the paths every one takes first (NATIVE_BIN WIN32_BIN
# WINEPREFIX),
# Wine's settings, what their runs under Wine need, and the roster of the
# plug-ins as the native build lists it (NATIVE_BIN/ormel_roster.txt).
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
native_bin=$1
win32_bin=$2
export WINEPREFIX=$3
export WINEDEBUG=-all

roster=$native_bin/ormel_roster.txt
[[ -f $roster ]] || fail "$roster is missing: build the native preset first"

# The plug-ins' names in the roster's order; with "options", only those
# that have options.
roster_plugins() {
    if [[ ${1:-} == options ]]; then
        awk -F'\t' '$4 == "options" { print $1 }' "$roster"
    else
        cut -f1 "$roster"
    fi
}

# The settings file that a plug-in of the roster keeps.
settings_file_of() {
    local file
    file=$(awk -F'\t' -v name="$1" '$1 == name { print $5 }' "$roster")
    [[ -n $file && $file != - ]] || fail "$1 keeps no settings file in the roster"
    echo "$file"
}

# The Windows host in the folder given, and an X display for Wine's windows.
need_wine_dialogs() {
    [[ -f $1/ormel-host.exe ]] || fail "$1/ormel-host.exe is missing: build the win32 preset first"
    [[ -n ${DISPLAY:-} ]] || fail "no X display for Wine's dialogs: run under xvfb-run -a"
}

need_japanese_locale() {
    locale -a | grep -qix 'ja_JP.utf-\?8' || fail "the ja_JP.UTF-8 locale is missing: generate it first"
}

# Without a window manager, Wine waits two seconds for one to confirm every
# window it hides; windows that Wine manages itself end at once.
unmanaged_wine_windows() {
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1 < /dev/null ||
        fail "cannot set the Wine prefix's X11 driver to unmanaged windows"
}
