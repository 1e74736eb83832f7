# What the end-to-end scripts share: how they fail, and what their runs under
# Wine need first. Sourced by them.

fail() {
    echo "FAIL: $*" >&2
    exit 1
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
