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
BUILD = os.path.join(ROOT, "tools", "build_assets.py")
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "scene_scripts")
GAME = sys.argv[1] if len(sys.argv) > 1 else None


class CheckTest(unittest.TestCase):
    def test_a_script_naming_what_the_game_lacks_is_refused_before_anything_is_written(self):
        written = os.path.join(ROOT, "assets", "scenes", "Miswired.json")
        run = subprocess.run([sys.executable, BUILD, "--check", os.path.join(FIXTURES, "miswired.py")],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        at = "assets/scenes/Miswired.json: Consent/"
        self.assertEqual(run.stderr.splitlines()[:-1], [
            at + "Title: unknown component type Txet",
            at + "Message.Text.txt: unknown field",
            at + "Accept.Button.action: ConsentScreen has no action Acept",
            at + "Misnamed Type.Button.component: no component type ConsentScren",
            at + "Wrong Object.Button.component: no ConsentScreen on Consent/Title",
            at + "Lost Target.Button.target: no object at Consnet",
        ])
        self.assertIn("6 error(s); nothing written.", run.stderr)
        self.assertFalse(os.path.exists(written))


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
