#!/usr/bin/env python3
"""The README opens as a reader needs it: the title, one short paragraph on
what ORMEL is, then the two commands that set everything up, within its
first lines.
Usage: readme_opening.py README.md"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from markdown_tables import lines_of, name, render, text_of  # noqa: E402

COMMANDS = "scripts/ormel demo\nscripts/ormel test\n"
FIRST_LINES = 12


def faults(path):
    blocks = [node for node in render(path) if name(node) != "html_block"]
    kinds = [name(node) for node in blocks[:3]]
    if kinds != ["heading", "paragraph", "code_block"]:
        return [f"{path}: opens with {', '.join(kinds)}, not the title, a paragraph and the commands"]
    title, paragraph, commands = blocks[:3]
    found = []
    if title.get("level") != "1" or text_of(title) != "ORMEL":
        found.append(f"{path}: the first heading is not '# ORMEL'")
    first, last = lines_of(paragraph)
    if last - first + 1 > 3:
        found.append(f"{path}:{first}: the paragraph above the commands has {last - first + 1} lines, more than 3")
    if commands.text != COMMANDS:
        found.append(f"{path}:{lines_of(commands)[0]}: the first code block is not the two commands")
    if lines_of(commands)[1] > FIRST_LINES:
        found.append(f"{path}: the two commands end on line {lines_of(commands)[1]}, after line {FIRST_LINES}")
    return found


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = faults(sys.argv[1])
    for fault in found:
        print(fault)
    sys.exit(1 if found else 0)
