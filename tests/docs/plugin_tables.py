#!/usr/bin/env python3
"""Holds the README's per-plug-in tables to the sources they describe:

- the control IDs (columns plug-in, control, ID): for each plug-in, its IDs
  in the order the rows give them are the IDs of its ID header (the header
  that its ORMEL_NN.rc includes), in the order the header defines them;
- the settings (columns plug-in, field, takes, default): every field of every
  record that ormel-host knows appears once for its plug-in, with its range,
  shown name and number, choices, reserved bytes and default as its field
  table has them.

Usage: plugin_tables.py README.md RECORD_FIELDS_DUMP SOURCE_DIR
(exit 1 and one line per fault)
"""
import glob
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from markdown_tables import NS, lines_of, name, render, text_of  # noqa: E402


def read_fields(lines):
    """Fields by settings file ("ormel_04.dat"), in record order, from the
    lines that record_fields_dump prints."""
    records = {}
    for line in lines:
        if not line:
            continue
        (file_name, field, kind, minimum, maximum, default, size, count, form, shown,
         labels) = line.split("\t")
        records.setdefault(file_name, []).append({
            "name": field, "kind": kind, "minimum": int(minimum), "maximum": int(maximum),
            "default": int(default), "bytes": int(size), "count": int(count), "form": form,
            "shown": shown, "labels": labels.split(",") if labels else []})
    return records


def read_id_headers(source_dir):
    """Each plug-in's control IDs (ORMEL_NN -> [IDs in the header's order])."""
    headers = {}
    for rc in sorted(glob.glob(os.path.join(source_dir, "filters", "**", "ORMEL_*.rc"), recursive=True)):
        with open(rc, encoding="utf-8") as file:
            included = re.findall(r'^#include "([^"]*_ids\.h)"', file.read(), re.M)
        if not included:
            continue
        with open(os.path.join(source_dir, included[0]), encoding="utf-8") as file:
            ids = [int(value) for value in re.findall(r"^#define \w+ (\d+)\s*$", file.read(), re.M)]
        headers[os.path.basename(rc)[:-3]] = ids
    return headers


def tokens(cell):
    """A cell's inline content as ("code" | "text", string) pairs."""
    found = []
    for node in cell.iter():
        if name(node) == "code":
            found.append(("code", node.text or ""))
        elif name(node) == "text":
            found.append(("text", node.text or ""))
    return found


def groups(cell_tokens):
    """The tokens split at each "; " of the text between them."""
    result = [[]]
    for kind, text in cell_tokens:
        if kind == "text" and ";" in text:
            before, *rest = text.split(";")
            if before.strip():
                result[-1].append((kind, before))
            for part in rest:
                result.append([("text", part)] if part.strip() else [])
        else:
            result[-1].append((kind, text))
    return result


def named_fields(group):
    """The fields a group of the field cell names: (name, first, last, shown
    name); first and last are the element indices of an array, else None."""
    fields = []
    shown_next = False
    for kind, text in group:
        if kind == "text":
            shown_next = "shown as" in text
            continue
        element = re.fullmatch(r"(\w*)\[(\d+)\]", text)
        if element:
            base, index = element.group(1), int(element.group(2))
            opened = fields and fields[-1][1] is not None and fields[-1][2] is None
            if opened and base in ("", fields[-1][0]):
                # "`name[0]` … `[15]`": the array's last element
                first = fields.pop()
                fields.append((first[0], first[1], index, first[3]))
            else:
                fields.append((base, index, None, None))
        elif shown_next and fields:
            last = fields.pop()
            fields.append((last[0], last[1], last[2], text))
        else:
            fields.append((text, None, None, None))
        shown_next = False
    return fields


def shown_number(field, value):
    if field["form"] == "twiceMinusOne":
        return 2 * value - 1
    if field["form"] == "plusTwo":
        return value + 2
    return value


def colour(value):
    """A COLORREF 0x00BBGGRR as #RRGGBB."""
    return f"#{value & 0xFF:02X}{(value >> 8) & 0xFF:02X}{(value >> 16) & 0xFF:02X}"


def numbers(text):
    return [int(n) for n in re.findall(r"-?\d+", text)]


def takes_faults(field, cell):
    """What the takes cell says wrong about the field; [] when it is right."""
    text = text_of(cell)
    codes = [t for k, t in tokens(cell) if k == "code"]
    kind = field["kind"]
    if kind == "number":
        bounds = re.match(r"\s*(-?\d+)\.\.(-?\d+)", text)
        if not bounds or (int(bounds.group(1)), int(bounds.group(2))) != (field["minimum"], field["maximum"]):
            return [f"takes {field['minimum']}..{field['maximum']}"]
        if field["shown"]:
            after = text.partition("shown as")[2]
            low, high = (shown_number(field, field[end]) for end in ("minimum", "maximum"))
            if not after or numbers(after)[:1] != [low] or high not in numbers(after):
                return [f"is shown as {low} to {high}"]
        return []
    if kind in ("color", "customColors"):
        return [] if "any colour" in text else ["takes any colour"]
    if kind == "check":
        return [] if codes == ["on", "off"] else ["takes `on` or `off`"]
    if kind == "choice":
        indices = "0 or 1" if field["maximum"] == 1 else f"0..{field['maximum']}"
        if [c.lower() for c in codes] != [label.lower() for label in field["labels"]] or f"({indices})" not in text:
            return ["takes " + ", ".join(field["labels"]) + f" ({indices})"]
        return []
    size = field["bytes"] * field["count"]
    return [] if "reserved" in text and f"{size} bytes" in text else [f"is reserved, {size} bytes"]


def default_faults(field, group):
    """What a group of the default cell says wrong about the field's default."""
    text = "".join(t for _, t in group).strip()
    codes = [t for k, t in group if k == "code"]
    kind, value = field["kind"], field["default"]
    if kind == "number":
        expected = [value] + ([shown_number(field, value)] if field["shown"] else [])
        said = f"{value}" + (f" ({field['shown']} {expected[1]})" if field["shown"] else "")
        return [] if numbers(text)[:len(expected)] == expected else [f"defaults to {said}"]
    if kind in ("color", "customColors"):
        return [] if codes == [colour(value)] else [f"defaults to {colour(value)}"]
    if kind == "check":
        word = "on" if value else "off"
        return [] if codes == [word] else [f"defaults to {word}"]
    if kind == "choice":
        return [] if codes == [field["labels"][value]] else [f"defaults to {field['labels'][value]}"]
    return [] if text == "" else ["has no default"]


def plugin_tables(tree):
    """The README's control-ID table and settings table (either may be None)."""
    ids = settings = None
    for table in tree.iter(NS + "table"):
        header = [text_of(cell).strip() for cell in table.find(NS + "table_header").findall(NS + "table_cell")]
        if header == ["plug-in", "control", "ID"]:
            ids = table
        elif header == ["plug-in", "field", "takes", "default"]:
            settings = table
    return ids, settings


def rows(table):
    for row in table.findall(NS + "table_row"):
        cells = row.findall(NS + "table_cell")
        yield lines_of(row)[0], re.findall(r"ORMEL_\d\d", text_of(cells[0])), cells


def id_faults(path, table, headers):
    found = []
    listed = {}
    for line, plugins, cells in rows(table):
        for plugin in plugins:
            listed.setdefault(plugin, []).extend(numbers(text_of(cells[2])))
            if plugin not in headers:
                found.append(f"{path}:{line}: {plugin} has no ID header")
    for plugin, ids in sorted(headers.items()):
        if listed.get(plugin, []) != ids:
            found.append(f"{path}: the control IDs of {plugin} are listed as {listed.get(plugin, [])}; "
                         f"its ID header has {ids}")
    return found


def field_faults(path, table, records):
    found = []
    seen = {}
    for line, plugins, cells in rows(table):
        field_groups = [named_fields(g) for g in groups(tokens(cells[1]))]
        defaults = groups(tokens(cells[3]))
        if len(defaults) not in (1, len(field_groups)):
            found.append(f"{path}:{line}: {len(defaults)} defaults for {len(field_groups)} groups of fields")
            continue
        for plugin in plugins:
            record = {f["name"]: f for f in records.get(f"ormel_{plugin[6:]}.dat", [])}
            for index, group in enumerate(field_groups):
                for field_name, first, last, shown in group:
                    field = record.get(field_name)
                    where = f"{path}:{line}: {plugin} {field_name}"
                    if field is None:
                        found.append(f"{where}: no such field")
                        continue
                    seen.setdefault(plugin, []).append(field_name)
                    if field["count"] > 1 and (first, last) != (0, field["count"] - 1):
                        found.append(f"{where}: has elements [0] to [{field['count'] - 1}]")
                    if (shown or "") != field["shown"]:
                        found.append(f"{where}: is shown as {field['shown'] or 'itself'}")
                    for fault in takes_faults(field, cells[2]) + \
                            default_faults(field, defaults[index if len(defaults) > 1 else 0]):
                        found.append(f"{where}: {fault}")
    for file_name, fields in sorted(records.items()):
        plugin = "ORMEL_" + file_name[6:8]
        for field in fields:
            count = seen.get(plugin, []).count(field["name"])
            if count != 1:
                found.append(f"{path}: {plugin} {field['name']} is listed {count} times, not once")
    return found


def faults(path, records, headers):
    ids, settings = plugin_tables(render(path))
    found = []
    if ids is None:
        found.append(f"{path}: no table of the dialogs' control IDs (plug-in | control | ID)")
    else:
        found += id_faults(path, ids, headers)
    if settings is None:
        found.append(f"{path}: no table of the settings (plug-in | field | takes | default)")
    else:
        found += field_faults(path, settings, records)
    return found


def main(readme, dump, source_dir):
    lines = subprocess.run([dump], check=True, capture_output=True, text=True).stdout.split("\n")
    found = faults(readme, read_fields(lines), read_id_headers(source_dir))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
