#!/usr/bin/env python3
"""Writes every generated file under assets/: python3 tools/build_assets.py

Each group module has files(), a list of (asset name, JSON content), and may have check(),
a list of errors of its own (tiles.py: saws that meet, coins in the lobby's reach); sounds.py's
files() are (file name, WAV bytes) for assets/sounds/. Every file is built and checked first, references and template names included (a name may be a file of this
build), and component types, fields and button actions against the game's type list
(scenegen/types.json), and nothing is written unless all pass; then the groups are written
in order.

python3 tools/build_assets.py --check SCRIPT.py... builds and checks the files of other
scripts (modules with files()) the same way, and writes nothing.

To add a screen to the Main scene:
  1. Write screens/<name>.py with build() returning its top-level objects, over the blocks
     in scenegen/ui.py.
  2. Add the module to SCREENS in main_scene.py (the list order is the scene order).
  3. Wire it with ref("Screen/Child", "ComponentType") in main_scene.py's GameManager (or
     inside the screen): a path that does not exist stops the build with the field named.
"""
import argparse
import importlib.util
import os
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches

import characters
import consent_scene
import main_scene
import sandbox
import sounds
import tiles
from scenegen import output, refs, registry

GROUPS = [
    ("characters", characters),
    ("tiles", tiles),
    ("sandbox", sandbox),
    ("Main scene", main_scene),
    ("consent scene", consent_scene),
]


def describe(names):
    if len(names) == 1:
        return f"assets/{names[0]}.json"
    folder = os.path.commonpath([os.path.dirname(n) for n in names])
    return f"{len(names)} files in assets/{folder + '/' if folder else ''}"


def passes(built, modules=()):
    """Whether the files of all groups pass every check, their modules' own check() too (the
    tiles' saws and coins); the errors are printed."""
    types = registry.load()
    load = output.loader({name: doc for _, files in built for name, doc in files})
    errors = [e for _, files in built for name, doc in files for e in refs.check(name, doc, load, types)]
    errors += [e for module in modules if hasattr(module, "check") for e in module.check()]
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(
            f"{len(errors)} error(s); nothing written. Type, field and action names come from "
            "tools/scenegen/types.json: after changing them in the game, run scripts/update-types.",
            file=sys.stderr,
        )
    return not errors


def script(path):
    spec = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main(argv):
    parser = argparse.ArgumentParser(description="Writes every generated file under assets/.")
    parser.add_argument("--check", nargs="+", metavar="SCRIPT", help="only build and check these scripts' files")
    args = parser.parse_args(argv)
    if args.check:
        modules = [script(path) for path in args.check]
        built = [(path, module.files()) for path, module in zip(args.check, modules)]
        if not passes(built, modules):
            return 1
        for path, files in built:
            print(f"{path}: {len(files)} file(s) pass")
        return 0

    built = [(label, module.files()) for label, module in GROUPS]
    effects = sounds.files()
    if not passes(built, [module for _, module in GROUPS]):
        return 1
    for label, files in built:
        for name, doc in files:
            output.write(name, doc)
        print(f"{label}: {describe([name for name, _ in files])}")
    sounds.write(effects)
    print(f"sounds: {len(effects)} files in assets/sounds/ ({sum(len(d) for _, d in effects) // 1024} KB)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
