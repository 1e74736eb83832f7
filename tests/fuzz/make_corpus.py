#!/usr/bin/env python3
"""Seed corpora for the fuzzers, made from the scripted dialog cases of the
end-to-end tests: each script as it stands (fuzz_script), each script's
actions on its settings file (fuzz_dialog), and each settings file the cases
give or save run over small images (fuzz_filter).

Usage: make_corpus.py DIALOGS_DIR OUT_DIR
"""
import pathlib
import re
import sys

SCROLL_CODES = {"lineleft": 0, "lineright": 1, "pageleft": 2, "pageright": 3,
                "thumbposition": 4, "thumbtrack": 5, "left": 6, "right": 7, "endscroll": 8}
# The host tests' corner pixels, then a few more.
PIXELS = bytes([0, 0, 0, 255, 255, 255, 127, 127, 127, 200, 100, 50, 10, 20, 30,
                100, 127, 154, 127, 127, 128, 255, 0, 0, 99, 100, 101, 64, 64, 64])
EXTENTS = [(1, 1), (3, 2), (7, 6), (0, 3)]


def hex_bytes(path):
    text = re.sub(r"#.*", "", path.read_text())
    return bytes.fromhex(re.sub(r"\s", "", text))


def control(word):
    number = int(word)
    return number - 1 if number <= 2 else (number - 999) & 0xFF


def dialog_actions(script):
    """fuzz_dialog's four bytes per action; reading actions change nothing."""
    actions = bytearray()
    for line in script.splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        verb = words[0]
        if verb == "click":
            actions += bytes([0, control(words[1]), 0, 0])
        elif verb == "scroll":
            position = int(words[3]) if len(words) > 3 else 0
            actions += bytes([1, control(words[1]), SCROLL_CODES[words[2]], position & 0xFF])
        elif verb == "key":
            actions += bytes([2 if words[1] == "enter" else 3, 0, 0, 0])
        elif verb == "close":
            actions += bytes([4, 0, 0, 0])
        elif verb == "picker" and words[1] == "ok":
            color = int(words[2], 16)
            add = 0x80 if len(words) > 3 else 0
            actions += bytes([5 | add, color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF])
        elif verb == "picker":
            actions += bytes([6, 0, 0, 0])
    return bytes(actions)


def filter_seed(number, record, width, height, flags=0, escape=0):
    head = bytes([number - 1, flags, width & 0xFF, height & 0xFF, escape])
    record = record if record is not None else b""
    return head + bytes([len(record)]) + record + PIXELS


def main():
    dialogs, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    seeds = {"fuzz_script": {}, "fuzz_dialog": {}, "fuzz_filter": {}}
    for number in range(1, 11):
        seeds["fuzz_filter"][f"ORMEL_{number:02}_defaults"] = filter_seed(number, None, 7, 6, flags=1)
    for number in (8, 9):
        seeds["fuzz_filter"][f"ORMEL_{number:02}_escape"] = filter_seed(number, None, 3, 7, 1, 2)
    for script in sorted(dialogs.glob("ORMEL_*/*.script")):
        plugin, name = script.parent.name, script.stem
        number = int(plugin[-2:])
        text = script.read_text()
        given = script.with_suffix(".given")
        record = hex_bytes(given) if given.exists() else None
        seeds["fuzz_script"][f"{plugin}_{name}"] = text.encode()
        head = bytes([number - 2, 255 if record is None else len(record)]) + (record or b"")
        seeds["fuzz_dialog"][f"{plugin}_{name}"] = head + dialog_actions(text)
        for suffix in (".given", ".saved"):
            path = script.with_suffix(suffix)
            if not path.exists():
                continue
            for width, height in EXTENTS:
                seeds["fuzz_filter"][f"{plugin}_{name}{suffix}_{width}x{height}"] = filter_seed(
                    number, hex_bytes(path), width, height)
    for target, named in seeds.items():
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.iterdir():
            old.unlink()
        for name, data in named.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
