#!/usr/bin/env python3
"""The Markdown checks on small documents that show each fault, and on ones
that pass, so that a pass over the README means something."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markdown_tables  # noqa: E402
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


if __name__ == "__main__":
    unittest.main()
