#!/usr/bin/env python3
"""The layer check on small trees: what it must refuse, and what it lets pass."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_layers.py")

TABLE = """# Architecture

## Layers

| folder | target | links | library | Qt |
|---|---|---|---|---|
| `Low` | `Low` | | `Low` | no |
| `Side` | `Side` | `Low` | `Side` | no |
| `High` | `High` | `Low` | `High` | yes |

## Build
"""


class LayerCheck(unittest.TestCase):
    def run_check(self, files, layer_map=None):
        with tempfile.TemporaryDirectory() as root:
            files = {"docs/ARCHITECTURE.md": TABLE, **files}
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            args = [sys.executable, SCRIPT, "--root", root]
            if layer_map is not None:
                with open(os.path.join(root, "layers.txt"), "w", encoding="utf-8") as f:
                    f.write("".join("\t".join(r) + "\n" for r in layer_map))
                args += ["--build", root]
            done = subprocess.run(args, capture_output=True, text=True)
            return done.returncode, done.stderr

    def test_includes(self):
        cases = [
            # (file, text, refused)
            ("High/A.cpp", '#include "Low/L.h"\n#include <QWidget>\n', False),
            ("High/A.cpp", '#include "High/B.h"\n', False),
            ("Low/L.cpp", '#include "High/B.h"\n', True),  # upward
            ("Side/S.cpp", '#include "High/B.h"\n', True),  # beside, not below
            ("Low/L.cpp", "#include <QString>\n", True),  # Qt where the table says no
        ]
        for path, text, refused in cases:
            with self.subTest(path=path, text=text):
                rc, err = self.run_check(
                    {"Low/L.h": "", "High/B.h": "", "High/B.cpp": "", path: text}
                )
                self.assertEqual(rc != 0, refused, err)
                if refused:
                    self.assertIn(path, err)

    def test_links_against_the_table(self):
        files = {"Low/L.cpp": "", "Side/S.cpp": "", "High/H.cpp": "", "tests/Low/T.cpp": ""}
        rows = [("layer", "Low", "Low", ""), ("layer", "Side", "Side", "Low"),
                ("layer", "High", "High", "Low")]
        passing = rows + [("leaf", "LowTests", "tests/Low", "Low")]
        self.assertEqual(self.run_check(files, passing)[0], 0)
        cases = [
            # a layer linking beyond its row
            [("layer", "Low", "Low", ""), ("layer", "Side", "Side", "Low High"),
             ("layer", "High", "High", "Low")],
            # a layer lacking a link of its row
            [("layer", "Low", "Low", ""), ("layer", "Side", "Side", ""),
             ("layer", "High", "High", "Low")],
            # a folder of the table without a target
            rows[:2],
            # a test linking a layer above the one it tests
            rows + [("leaf", "LowTests", "tests/Low", "Low High")],
        ]
        for layer_map in cases:
            with self.subTest(layer_map=layer_map):
                self.assertNotEqual(self.run_check(files, layer_map)[0], 0)


if __name__ == "__main__":
    unittest.main()
