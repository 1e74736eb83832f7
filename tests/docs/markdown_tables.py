#!/usr/bin/env python3
"""Renders Markdown files as GitHub does (cmark-gfm with its table extension)
and reports what did not come out as written:

- a table row shown as text or as code: a line that starts with "|" outside a
  fenced code block or HTML and lies in no rendered table (a row that lost its
  list item's indent, or a table cut by a blank line);
- a row with more cells than its table's header, whose extra cells are
  dropped (an unescaped "|" inside a cell);
- a link to a file, or to a heading of a file, that does not exist.

Usage: markdown_tables.py FILE...   (exit 1 and one line per fault)
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = "{http://commonmark.org/xml/1.0}"


def render(path):
    """The document's tree, every node with its source lines."""
    if not shutil.which("cmark-gfm"):
        sys.exit("cmark-gfm is missing: scripts/ormel setup installs it")
    xml = subprocess.run(["cmark-gfm", "--extension", "table", "--to", "xml", "--sourcepos", path],
                         check=True, capture_output=True).stdout
    return ET.fromstring(xml)


def lines_of(node):
    """First and last source line of a node."""
    start, end = node.get("sourcepos").split("-")
    return int(start.split(":")[0]), int(end.split(":")[0])


def name(node):
    return node.tag[len(NS):]


def text_of(node):
    """A node's text as shown, without the XML's own indentation."""
    return "".join(part.text or "" for part in node.iter() if name(part) in ("text", "code"))


def slug(heading):
    """The anchor GitHub gives a heading."""
    kept = re.sub(r"[^\w\- ]", "", heading.lower())
    return kept.replace(" ", "-")


def anchors(tree):
    seen = {}
    for heading in tree.iter(NS + "heading"):
        base = slug(text_of(heading))
        count = seen.get(base, 0)
        seen[base] = count + 1
        yield base if count == 0 else f"{base}-{count}"


def cells(row):
    """The cells of a table row's source line, as GFM splits it."""
    parts = re.split(r"(?<!\\)\|", row.strip())
    if parts and parts[0].strip() == "":
        parts = parts[1:]
    if parts and parts[-1].strip() == "":
        parts = parts[:-1]
    return len(parts)


def faults(path):
    with open(path, encoding="utf-8") as file:
        source = file.read().split("\n")
    tree = render(path)
    # What each source line became: the innermost block that holds it.
    became = {}
    tables = []
    for node in tree.iter():
        kind = name(node)
        if node.get("sourcepos") is None or kind in ("document", "list", "item", "block_quote"):
            continue
        if kind in ("table", "paragraph", "heading", "code_block", "html_block", "thematic_break"):
            first, last = lines_of(node)
            if kind == "code_block" and source[first - 1].lstrip().startswith(("```", "~~~")):
                kind = "fenced code"
            for line in range(first, last + 1):
                became[line] = kind
            if kind == "table":
                tables.append(node)

    found = []
    for number, line in enumerate(source, 1):
        if not line.lstrip().startswith("|"):
            continue
        kind = became.get(number)
        if kind in ("table", "fenced code", "html_block"):
            continue
        shown = {"paragraph": "text", "code_block": "code"}.get(kind, kind or "nothing")
        found.append(f"{path}:{number}: a table row shown as {shown}: {line.strip()}")

    for table in tables:
        header = table.find(NS + "table_header")
        width = len(header.findall(NS + "table_cell"))
        for row in table.findall(NS + "table_row"):
            number = lines_of(row)[0]
            count = cells(source[number - 1])
            if count > width:
                found.append(f"{path}:{number}: {count} cells in a table of {width}: "
                             "the extra ones are dropped (an unescaped | in a cell?)")

    folder = os.path.dirname(path)
    for link in tree.iter(NS + "link"):
        target = link.get("destination")
        if re.match(r"[a-z]+:", target):
            continue
        file_part, _, anchor = target.partition("#")
        linked = os.path.normpath(os.path.join(folder, file_part)) if file_part else path
        where = f"{path}:{lines_of(link)[0] if link.get('sourcepos') else '?'}"
        if not os.path.isfile(linked):
            found.append(f"{where}: a link to {file_part}, which does not exist")
        elif anchor and linked.endswith(".md") and anchor not in set(anchors(render(linked))):
            found.append(f"{where}: a link to #{anchor}, no heading of {linked}")
    return found


def main(paths):
    found = [fault for path in paths for fault in faults(path)]
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
