#!/usr/bin/env python3
"""The checks tools/build_assets.py makes before it writes anything, and the type list they
read. Usage: build_assets_test.py GAME_BINARY [TestClass...]"""
import difflib
import os
import subprocess
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
TYPES = os.path.join(ROOT, "tools", "scenegen", "types.json")
GAME = sys.argv[1] if len(sys.argv) > 1 else None


class TypeListTest(unittest.TestCase):
    def test_the_committed_list_is_the_games_own(self):
        printed = subprocess.run([GAME, "--print-types"], capture_output=True, text=True, check=True).stdout
        with open(TYPES) as f:
            committed = f.read()
        if printed != committed:
            diff = difflib.unified_diff(committed.splitlines(True), printed.splitlines(True),
                                        "tools/scenegen/types.json", "tumblewick --print-types")
            self.fail("the committed type list is not what the game registers: run scripts/update-types\n"
                      + "".join(diff))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]])
