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
        run = subprocess.run(
            [sys.executable, BUILD, "--check", os.path.join(FIXTURES, "miswired.py")], capture_output=True, text=True
        )
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        at = "assets/scenes/Miswired.json: Consent/"
        self.assertEqual(
            run.stderr.splitlines()[:-1],
            [
                at + "Title: unknown component type Txet",
                at + "Message.Text.txt: unknown field",
                at + "Accept.Button.action: ConsentScreen has no action Acept",
                at + "Misnamed Type.Button.component: no component type ConsentScren",
                at + "Wrong Object.Button.component: no ConsentScreen on Consent/Title",
                at + "Lost Target.Button.target: no object at Consnet",
            ],
        )
        self.assertIn("6 error(s); nothing written.", run.stderr)
        self.assertFalse(os.path.exists(written))


sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.dont_write_bytecode = True
import tiles  # noqa: E402


class TileCheckTest(unittest.TestCase):
    """The tile script refuses saws that meet at any complexity and coins the character can
    touch while it hangs in the lobby."""

    FLAT = tiles.FLAT_TOP

    def errors(self, *specs):
        return tiles.check_tiles([("Start", self.FLAT, [], [])] + list(specs))

    def test_the_shipped_tiles_pass(self):
        self.assertEqual(tiles.check(), [])

    def test_saws_that_meet_are_refused_wherever_they_stand(self):
        cases = [
            # name, saws, refused
            ("ten saws, the last two 0.78 apart", [(8.0, 4.1), (7.5, 3.5)], True),
            ("two blades apart", [(8.0, 4.1), (6.7, 4.1)], False),
            ("rails of one timing cross in step", [(5.0, -3.6, (0, 1.2)), (3.5, -3.0, (2.0, 0))], True),
            ("rails of one timing never in step together", [(1.0, -3.2, (1.6, 0)), (3.5, -3.0, (2.0, 0))], False),
            ("rails of two timings may meet anywhere", [(1.0, -3.2, (1.6, 0)), (3.5, -3.0, (2.0, 0), 1.0)], True),
            ("a blade at a tile's end and one at the next tile's start", [(9.5, -2.8), (0.5, -2.8)], True),
        ]
        for name, saws, refused in cases:
            with self.subTest(name):
                errors = self.errors(("Pool", self.FLAT, saws, []))
                self.assertEqual(bool(errors), refused, errors)
                if refused:
                    self.assertIn("closer than two blades", errors[0])

    def test_a_coin_within_the_lobby_hangs_reach_is_refused(self):
        regions, body = tiles.lobby_reach(self.FLAT)
        self.assertAlmostEqual(body, 1.56, places=2)
        cases = [
            # the start tile's coins as they were: in the spawn, and on the swing's way
            ((6.5, 1.8), True),
            ((9.0, 1.2), True),
            # under the anchor, a body's length below the lowest hang
            ((7.8, 0.5), True),
            ((3.0, 1.4), False),
            ((9.0, -0.6), False),
        ]
        for point, refused in cases:
            with self.subTest(point=point):
                errors = tiles.check_tiles([("Start", self.FLAT, [], [point])])
                self.assertEqual(bool(errors), refused, errors)
                if refused:
                    self.assertIn("within the lobby hang's reach", errors[0])

    def test_a_refused_tile_stops_the_build_before_anything_is_written(self):
        script = os.path.join(FIXTURES, "coin_in_lobby.py")
        run = subprocess.run([sys.executable, BUILD, "--check", script], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("coin 0 at 6.5, 1.8 is within the lobby hang's reach", run.stderr)


class TypeListTest(unittest.TestCase):
    def test_the_committed_list_is_the_games_own(self):
        printed = subprocess.run([GAME, "--print-types"], capture_output=True, text=True, check=True).stdout
        with open(TYPES) as f:
            committed = f.read()
        if printed != committed:
            diff = difflib.unified_diff(
                committed.splitlines(True),
                printed.splitlines(True),
                "tools/scenegen/types.json",
                "tumblewick --print-types",
            )
            self.fail(
                "the committed type list is not what the game registers: run scripts/update-types\n" + "".join(diff)
            )


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]])
