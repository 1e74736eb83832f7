#!/usr/bin/env python3
"""The Markdown checker on small documents that show each fault, and on ones
that render whole, so that a pass over the README means something."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markdown_tables  # noqa: E402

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


if __name__ == "__main__":
    unittest.main()
