#!/usr/bin/env python3
"""Writes every generated file under assets/: python3 tools/build_assets.py

Each group module has files(), a list of (asset name, JSON content); sounds.py's files()
are (file name, WAV bytes) for assets/sounds/. Every file is built
and checked first, references and template names included (a name may be a file of this
build), and nothing is written unless all pass; then the groups are written in order.

To add a screen to the Main scene:
  1. Write screens/<name>.py with build() returning its top-level objects, over the blocks
     in scenegen/ui.py.
  2. Add the module to SCREENS in main_scene.py (the list order is the scene order).
  3. Wire it with ref("Screen/Child", "ComponentType") in main_scene.py's GameManager (or
     inside the screen): a path that does not exist stops the build with the field named.
"""
import os
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches

import characters
import main_scene
import sandbox
import sounds
import tiles
from scenegen import output, refs

GROUPS = [("characters", characters), ("tiles", tiles), ("sandbox", sandbox), ("Main scene", main_scene)]


def describe(names):
    if len(names) == 1:
        return f"assets/{names[0]}.json"
    folder = os.path.commonpath([os.path.dirname(n) for n in names])
    return f"{len(names)} files in assets/{folder + '/' if folder else ''}"


def main():
    built = [(label, module.files()) for label, module in GROUPS]
    effects = sounds.files()
    load = output.loader({name: doc for _, files in built for name, doc in files})
    errors = [e for _, files in built for name, doc in files for e in refs.check(name, doc, load)]
    if errors:
        for e in errors:
            print(e, file=sys.stderr)
        print(f"{len(errors)} error(s); nothing written.", file=sys.stderr)
        return 1
    for label, files in built:
        for name, doc in files:
            output.write(name, doc)
        print(f"{label}: {describe([name for name, _ in files])}")
    sounds.write(effects)
    print(f"sounds: {len(effects)} files in assets/sounds/ ({sum(len(d) for _, d in effects) // 1024} KB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
