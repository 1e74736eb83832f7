#!/bin/bash
# The demo's gallery, made from the win32 build under Wine: a section for
# each plug-in of the roster, linked from the contents; both languages'
# screenshots of the dialog of each one with options; under each column a command that,
# run again, makes that column's pictures, with the settings its label says
# in the dialog's values; Softly's and Dim's 2x crops of the pictures above
# them; every picture on the page shown by Chromium.
# Usage: gallery_test.sh NATIVE_BIN WIN32_BIN WINEPREFIX PHOTOS_DIR WORK_DIR
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

photos=$4
work=$5

rm -rf "$work"
mkdir -p "$work"
"$here/../../scripts/demo_gallery" "$win32_bin" "$native_bin" "$photos" "$work/gallery" > "$work/gallery.log" 2>&1 ||
    fail "the gallery was not made: $(tail -n 5 "$work/gallery.log")"
gallery=$work/gallery
page=$gallery/index.html
for plugin in $(roster_plugins); do
    grep -q "^<h2 id=\"$plugin\"" "$page" || fail "the page lacks the section of $plugin"
done
[[ $(grep -c '^<h2 id="ORMEL_' "$page") -eq $(roster_plugins | wc -l) ]] ||
    fail "the page has sections of plug-ins outside the roster"
for plugin in $(roster_plugins options); do
    for language in en ja; do
        grep -q "src=\"dialogs/$plugin.$language.png\"" "$page" ||
            fail "the page lacks the $language dialog of $plugin"
    done
    ! cmp -s "$gallery/dialogs/$plugin.en.png" "$gallery/dialogs/$plugin.ja.png" ||
        fail "$plugin's English and Japanese dialogs look the same"
done

# Each command runs again in a copy of the gallery's inputs with an empty
# settings folder; its outputs must be the column's pictures, byte for byte.
mkdir -p "$work/again/settings"
cp -r "$gallery/inputs" "$work/again/"
python3 - "$page" "$win32_bin/ormel-host.exe" "$native_bin/ormel-host" "$work/again" "$work/listings" <<'EOF' || exit 1
import html.parser, os, re, subprocess, sys

page, windows_host, native_host, again, listings = sys.argv[1:]
gallery = os.path.dirname(page)
# The dialog's values that ormel-host's listing shows beside a stored field.
shown_fields = {"levels": "levelIndex", "reach": "range"}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Page(html.parser.HTMLParser):
    """The contents' links, and each plug-in's table as rows of cells."""

    def __init__(self):
        super().__init__()
        self.contents, self.sections, self.in_nav, self.cell = [], [], False, None

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == "nav":
            self.in_nav = True
        elif tag == "a" and self.in_nav:
            self.contents.append(attributes["href"])
        elif tag == "h2" and "id" in attributes:
            self.sections.append((attributes["id"], []))
        elif tag == "tr":
            self.sections[-1][1].append((attributes, []))
        elif tag in ("td", "th"):
            self.cell = {"pictures": [], "text": ""}
            self.sections[-1][1][-1][1].append(self.cell)
        elif tag == "img" and self.cell is not None:
            self.cell["pictures"].append(attributes["src"])

    def handle_endtag(self, tag):
        if tag == "nav":
            self.in_nav = False
        elif tag in ("td", "th"):
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell["text"] += data


def pixels(picture):
    """Width, height and RGB rows of a picture, through vips as PPM."""
    ppm = os.path.join(again, "pixels.ppm")
    subprocess.run(["vips", "copy", os.path.join(gallery, picture), ppm], check=True)
    data = open(ppm, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        end = data.index(b"\n", at)
        line, at = data[at:end], end + 1
        if not line.startswith(b"#"):
            fields += line.split()
    width, height = int(fields[1]), int(fields[2])
    return width, height, [data[at + y * width * 3:at + (y + 1) * width * 3] for y in range(height)]


def listing(name, assignments, folder):
    """Each field of ormel-host's listing with its value and its shown value."""
    os.makedirs(folder)
    for words in (assignments, []):
        result = subprocess.run([native_host, "settings", name, "--settings-dir", folder, *words],
                                capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"ormel-host settings {name} {' '.join(words)}: {result.stderr.strip()}")
    fields = {}
    for line in result.stdout.splitlines():
        # "levelIndex  2 (levels 4)  ...": the shown field's name, then its value.
        found = re.match(r"(\S+)\s+(\S+)(?: \(\w+ (\S+)\))?", line)
        if found:
            fields[found[1]] = (found[2], found[3])
    return fields


parsed = Page()
parsed.feed(open(page, encoding="utf-8").read())
ids = [name for name, _ in parsed.sections]
if parsed.contents != ["#" + name for name in ids]:
    fail(f"the contents link {parsed.contents}, the sections are {ids}")

cropped = set()
for name, rows in parsed.sections:
    # GIMP's screenshot has no runs; the page's check sees that it loads.
    if name == "gimp":
        continue
    header, commands = rows[0][1], rows[-1][1]
    columns = range(1, len(header))
    if len(commands) != len(header):
        fail(f"{name}: {len(header) - 1} columns and {len(commands) - 1} commands")
    for column in columns:
        label, command = header[column]["text"], commands[column]["text"].split()
        if command[:3] != ["ormel-host.exe", "run", name] or "--settings-dir" not in command:
            fail(f"{name}: the command under {label} is not a run with its own settings folder: {command}")
        # Not into a pipe: the wineserver that the run starts keeps it open.
        with open(os.path.join(again, "run.log"), "w+") as log:
            ran = subprocess.run(["wine", windows_host, *command[1:]], cwd=again,
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            if ran.returncode != 0:
                log.seek(0)
                fail(f"{name}: the command under {label} failed again: {log.read().strip()}")
        for attributes, cells in rows[1:-1]:
            if attributes.get("class") == "crop":
                continue
            picture = cells[column]["pictures"][0]
            made = os.path.join(again, picture)
            if not os.path.exists(made) or open(made, "rb").read() != open(os.path.join(gallery, picture), "rb").read():
                fail(f"{name}: the command under {label} does not make {picture}")

        settings = [command[i + 1] for i, word in enumerate(command) if word == "--set"]
        if label == "defaults":
            if settings:
                fail(f"{name}: the column of the defaults sets {settings}")
            continue
        fields = listing(name, settings, os.path.join(listings, name, str(column)))
        for assignment in label.split():
            field, value = assignment.split("=", 1)
            stored, shown = fields[shown_fields.get(field, field)]
            if value != (shown if field in shown_fields else stored):
                fail(f"{name}: the column labelled {assignment} ran with {stored} (shown {shown})")

    # A crop row: the square of each picture above it at twice its size,
    # showing a change from the input's square.
    for above, (attributes, cells) in zip(rows, rows[1:]):
        if attributes.get("class") != "crop":
            continue
        cropped.add(name)
        left, top, width, height = map(int, attributes["data-region"].split())
        crops = []
        for column, cell in enumerate(cells):
            crop, source = cell["pictures"][0], above[1][column]["pictures"][0]
            crop_width, crop_height, crop_rows = pixels(crop)
            _, _, source_rows = pixels(source)
            if (crop_width, crop_height) != (2 * width, 2 * height):
                fail(f"{crop} is {crop_width} x {crop_height}, not twice {width} x {height}")
            for y, row in enumerate(crop_rows):
                square = source_rows[top + y // 2][3 * left:3 * (left + width)]
                if row != bytes(b for x in range(width) for b in 2 * square[3 * x:3 * x + 3]):
                    fail(f"row {y} of {crop} is not row {top + y // 2} of {source} doubled from {left}")
            crops.append(crop_rows)
        if any(crop == crops[0] for crop in crops[1:]):
            fail(f"{name}: a crop shows no change from the input's")

if not {"ORMEL_08", "ORMEL_09"} <= cropped:
    fail(f"crops for {sorted(cropped)} only")
EOF
"$here/page_shows_every_picture.sh" "$page" "$gallery/page.png"
