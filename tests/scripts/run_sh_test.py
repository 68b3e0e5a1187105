#!/usr/bin/env python3
"""scripts/run.sh opens the example exactly when its arguments name no file."""

import os
import shutil
import subprocess
import tempfile
import unittest

RUN = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "run.sh")
EXAMPLE = "examples/minuet-in-g.mid"

# Stand-ins for setting up, building and the program, which prints its
# arguments one a line.
STUBS = {
    "scripts/setup.sh": "true\n",
    "scripts/build.sh": "true\n",
    "build/stage/bin/OmbrinoApp": '#!/bin/sh\nfor a in "$@"; do echo "$a"; done\n',
    EXAMPLE: "",
}


class RunArguments(unittest.TestCase):
    def run_with(self, args):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "scripts"))
            shutil.copy(RUN, os.path.join(root, "scripts", "run.sh"))
            for path, text in STUBS.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)
                os.chmod(full, 0o755)
            done = subprocess.run(["bash", os.path.join(root, "scripts", "run.sh"), *args],
                                  capture_output=True, text=True, check=True)
            return done.stdout.splitlines()

    def test_arguments(self):
        actions = "{ Tonvel.ombrette = 2; }"
        cases = [
            ([], [EXAMPLE]),
            (["-VudeDocument/ombretteLoadActions", actions],
             ["-VudeDocument/ombretteLoadActions", actions, EXAMPLE]),
            (["-VudeDocument/ombretteLoadActions", actions, "other.mid"],
             ["-VudeDocument/ombretteLoadActions", actions, "other.mid"]),
            (["other.mid"], ["other.mid"]),
            # A key without a value, and "--name", are files to the program.
            (["-Last"], ["-Last"]),
            (["--x", "v"], ["--x", "v"]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_with(args), expected)


if __name__ == "__main__":
    unittest.main()
