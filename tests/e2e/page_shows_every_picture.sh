#!/bin/bash
# Opens a page in headless Chromium, checks that every picture on it loaded,
# and keeps a screenshot of the whole page. The page says on its body, once
# loaded, how many pictures it has (data-pictures), which did not load
# (data-broken) and how tall it is (data-height).
# Usage: page_shows_every_picture.sh PAGE SCREENSHOT
set -euo pipefail

page=$(realpath "$1")
screenshot=$(realpath -m "$2")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

command -v chromium > /dev/null || fail "chromium is missing: run scripts/ormel setup"
[[ -f $page ]] || fail "$page is missing"

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
browser=(chromium --headless --disable-gpu --no-first-run --disable-background-networking
         --disable-component-update --disable-sync --user-data-dir="$profile"
         --virtual-time-budget=20000)
# Chromium's sandbox refuses to start as root.
[[ $(id -u) -ne 0 ]] || browser+=(--no-sandbox)

# The page is laid out at the screenshot's width.
width=1400
dom=$("${browser[@]}" --window-size=$width,1000 --dump-dom "file://$page" 2> "$profile/dom.log") ||
    fail "chromium could not open $page: $(tail -n 5 "$profile/dom.log")"
body=$(grep -o '<body[^>]*>' <<< "$dom" | head -n 1)
pictures=$(sed -n 's/.*data-pictures="\([0-9]*\)".*/\1/p' <<< "$body")
[[ -n $pictures ]] || fail "the page did not finish loading: $body"
broken=$(sed -n 's/.*data-broken="\([^"]*\)".*/\1/p' <<< "$body")
[[ -z $broken ]] || fail "pictures that did not load: $broken"
# What the page links for full size is what it shows.
links=$(grep -o '<a href="[^"]*"><img src="[^"]*"' <<< "$dom" | sed 's/<a href="\([^"]*\)"><img src="\([^"]*\)"/\1 \2/')
[[ $(awk '$1 != $2' <<< "$links") == "" ]] || fail "a picture links to another file"
[[ $(wc -l <<< "$links") -eq $pictures ]] || fail "a picture has no full-size link"

height=$(sed -n 's/.*data-height="\([0-9]*\)".*/\1/p' <<< "$body")
[[ -n $height ]] || fail "the page did not say how tall it is: $body"
# A window as tall as the page shows all of it.
"${browser[@]}" --window-size="$width,$height" --hide-scrollbars --screenshot="$screenshot" \
    "file://$page" > "$profile/shot.log" 2>&1 || fail "chromium took no screenshot: $(tail -n 5 "$profile/shot.log")"
[[ -s $screenshot ]] || fail "no screenshot in $screenshot"
# The height in the PNG header: a window smaller than asked for cuts the page short.
shot_height=$((16#$(od -An -tx1 -j20 -N4 "$screenshot" | tr -d ' \n')))
((shot_height == height)) || fail "the screenshot is $shot_height pixels tall, the page $height"
echo "$page: all $pictures pictures shown; screenshot of all $height pixels in $screenshot"
