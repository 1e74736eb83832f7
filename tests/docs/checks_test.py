#!/usr/bin/env python3
"""The Markdown checks on small documents that show each fault, and on ones
that pass, so that a pass over the README means something."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markdown_tables  # noqa: E402
import plugin_tables  # noqa: E402
import readme_opening  # noqa: E402

# Each case: a document, and the faults it must give as (line, words in the message).
CASES = {
    "a table in a list item, every row indented, and pipes in fenced code": (
        "- item\n"
        "\n"
        "  | a | b |\n"
        "  |---|---|\n"
        "  | 1 | 2 |\n"
        "  | 3 | 4 |\n"
        "\n"
        "```\n"
        "| not a table |\n"
        "```\n"
        "\n"
        "| `a \\| b` | c |\n"
        "|---|---|\n"
        "| x | y |\n",
        []),
    "rows that lost their list item's indent": (
        "- item\n"
        "\n"
        "  | a | b |\n"
        "  |---|---|\n"
        "  | 1 | 2 |\n"
        "| 3 | 4 |\n"
        "| 5 | 6 |\n",
        [(6, "shown as text"), (7, "shown as text")]),
    "a table cut by a blank line": (
        "| a | b |\n"
        "|---|---|\n"
        "| 1 | 2 |\n"
        "\n"
        "| 3 | 4 |\n",
        [(5, "shown as text")]),
    "rows indented into code after a blank line": (
        "| a | b |\n"
        "|---|---|\n"
        "| 1 | 2 |\n"
        "\n"
        "    | 3 | 4 |\n",
        [(5, "shown as code")]),
    "a header with no delimiter row under it": (
        "| a | b |\n"
        "| 1 | 2 |\n",
        [(1, "shown as text"), (2, "shown as text")]),
    "an unescaped pipe inside a cell": (
        "| option | takes |\n"
        "|---|---|\n"
        "| `--format` | `png|jpg` |\n",
        [(3, "3 cells in a table of 2")]),
}


class Faults(unittest.TestCase):
    def check(self, text, expected, extra_files=()):
        with tempfile.TemporaryDirectory() as folder:
            for name, content in extra_files:
                with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
                    file.write(content)
            path = os.path.join(folder, "doc.md")
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)
            found = markdown_tables.faults(path)
        self.assertEqual(len(found), len(expected), found)
        for fault, (line, words) in zip(found, expected):
            self.assertIn(f"doc.md:{line}: ", fault)
            self.assertIn(words, fault)

    def test_tables(self):
        for title, (text, expected) in CASES.items():
            with self.subTest(title):
                self.check(text, expected)

    def test_links(self):
        other = "# Other\n\n## The demo's gallery\n\n## Kernel speed\n"
        text = ("# Doc\n\n## Exit statuses\n\n"
                "[a](other.md) [b](other.md#the-demos-gallery) [c](#exit-statuses) "
                "[d](https://example.org/x.md)\n\n"
                "[e](missing.md)\n\n[f](other.md#plug-in-notes)\n\n[g](#exit-status)\n")
        self.check(text, [(7, "missing.md, which does not exist"),
                          (9, "#plug-in-notes, no heading"),
                          (11, "#exit-status, no heading")],
                   extra_files=[("other.md", other)])


OPENING = "# ORMEL\n\nWhat it is.\n\n<!-- a note -->\n\n```sh\nscripts/ormel demo\nscripts/ormel test\n```\n"

# Each case: a README's start, and words of the fault it must give (None: none).
OPENINGS = {
    "the title, a line, a comment and the commands": (OPENING, None),
    "a paragraph of four lines": (
        OPENING.replace("What it is.", "a\nb\nc\nd").replace("<!-- a note -->\n\n", ""), "4 lines, more than 3"),
    "the commands below a second paragraph": (
        OPENING.replace("What it is.\n", "What it is.\n\nMore.\n"), "not the title, a paragraph"),
    "one command only": (OPENING.replace("scripts/ormel test\n", ""), "not the two commands"),
    "another title": (OPENING.replace("# ORMEL", "# Ormel plug-ins"), "not '# ORMEL'"),
    "the commands past the first lines": (
        OPENING.replace("<!-- a note -->", "<!--\n" + "note\n" * 8 + "-->"), "after line 12"),
}


class Opening(unittest.TestCase):
    def test_openings(self):
        for title, (text, words) in OPENINGS.items():
            with self.subTest(title), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "README.md")
                with open(path, "w", encoding="utf-8") as file:
                    file.write(text)
                found = readme_opening.faults(path)
                if words is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(words, found[0])


# A README's two tables of the plug-ins, and the sources they must match.
PLUGIN_TABLES = (
    "| plug-in | control | ID |\n"
    "|---|---|---|\n"
    "| ORMEL_04 Posterize | levels scroll bar, its readout | 1001, 1004 |\n"
    "| ORMEL_08, ORMEL_09 | range scroll bar, its readout | 1009, 1015 |\n"
    "\n"
    "| plug-in | field | takes | default |\n"
    "|---|---|---|---|\n"
    "| ORMEL_04 Posterize | `levelIndex`, shown as `levels` | 0..8, shown as 2..10 levels | 2 (4 levels) |\n"
    "| ORMEL_04 Posterize | `reserved` | reserved, 4 bytes | |\n"
    "| ORMEL_08, ORMEL_09 | `on`; `colors[0]` … `[15]` | any colour | `#FF8000`; `#808080` |\n")
PLUGIN_FIELDS = [
    "ormel_04.dat\tlevelIndex\tnumber\t0\t8\t2\t4\t1\tplusTwo\tlevels\t",
    "ormel_04.dat\treserved\treserved\t0\t0\t0\t4\t1\tvalue\t\t",
    "ormel_08.dat\ton\tcolor\t0\t16777215\t33023\t4\t1\tvalue\t\t",
    "ormel_08.dat\tcolors\tcustomColors\t0\t16777215\t8421504\t4\t16\tvalue\t\t",
    "ormel_09.dat\ton\tcolor\t0\t16777215\t33023\t4\t1\tvalue\t\t",
    "ormel_09.dat\tcolors\tcustomColors\t0\t16777215\t8421504\t4\t16\tvalue\t\t",
]
PLUGIN_IDS = {"ORMEL_04": [1001, 1004], "ORMEL_08": [1009, 1015], "ORMEL_09": [1009, 1015]}

# Each case: a change to the tables, and words of the faults it must give.
PLUGIN_CASES = {
    "the tables as the sources have them": (("", ""), []),
    "two IDs swapped": (("1001, 1004", "1004, 1001"), ["ORMEL_04 are listed as [1004, 1001]"]),
    "a range": (("0..8, shown", "1..8, shown"), ["ORMEL_04 levelIndex: takes 0..8"]),
    "a shown default": (("2 (4 levels)", "2 (5 levels)"), ["levelIndex: defaults to 2 (levels 4)"]),
    "a field left out": (("`on`; `colors[0]` … `[15]` | any colour | `#FF8000`; ",
                          "`colors[0]` … `[15]` | any colour | "),
                         ["ORMEL_08 on is listed 0 times", "ORMEL_09 on is listed 0 times"]),
    "a default for each of two groups but three": (("`#FF8000`; ", "`#FF8000`; `#000000`; "),
                                                   ["3 defaults for 2 groups", "ORMEL_08 on is listed 0",
                                                    "ORMEL_08 colors is listed 0", "ORMEL_09 on is listed 0",
                                                    "ORMEL_09 colors is listed 0"]),
    "the elements of an array": (("`[15]`", "`[14]`"), ["ORMEL_08 colors: has elements [0] to [15]",
                                                        "ORMEL_09 colors: has elements [0] to [15]"]),
    "reserved bytes": (("4 bytes", "2 bytes"), ["ORMEL_04 reserved: is reserved, 4 bytes"]),
}


class PluginTables(unittest.TestCase):
    def test_cases(self):
        records = plugin_tables.read_fields(PLUGIN_FIELDS)
        for title, ((old, new), expected) in PLUGIN_CASES.items():
            with self.subTest(title), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "README.md")
                with open(path, "w", encoding="utf-8") as file:
                    file.write(PLUGIN_TABLES.replace(old, new, 1) if old else PLUGIN_TABLES)
                found = plugin_tables.faults(path, records, PLUGIN_IDS)
                self.assertEqual(len(found), len(expected), found)
                for words in expected:
                    self.assertTrue(any(words in fault for fault in found), (words, found))


if __name__ == "__main__":
    unittest.main()
