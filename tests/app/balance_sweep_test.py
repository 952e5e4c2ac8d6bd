#!/usr/bin/env python3
"""scripts/balance against the game: a sweep with one job never touches the player's save and
repeats exactly, and the default job count is the cores this process may use."""

import json
import os
import subprocess
import sys
import tempfile
import types
from pathlib import Path

BALANCE, GAME = sys.argv[1], sys.argv[2]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# The script has no .py name, so it is loaded as a module from its source.
balance = types.ModuleType("balance")
balance.__file__ = BALANCE
with open(BALANCE) as source:
    exec(compile(source.read(), BALANCE, "exec"), balance.__dict__)
if hasattr(os, "sched_setaffinity"):
    allowed = os.sched_getaffinity(0)
    try:
        os.sched_setaffinity(0, {min(allowed)})
        check(balance.usable_cores() == 1, f"one allowed core counts one: {balance.usable_cores()}")
    finally:
        os.sched_setaffinity(0, allowed)

with tempfile.TemporaryDirectory() as tmp:
    tmp = Path(tmp)
    env = dict(os.environ, XDG_DATA_HOME=str(tmp / "xdg"), HOME=str(tmp / "home"))
    attempts = []
    for i in range(2):
        out = tmp / f"sweep-{i}"
        r = subprocess.run(
            [
                sys.executable,
                BALANCE,
                "--game",
                GAME,
                "--step",
                "100",
                "--attempts",
                "2",
                "--jobs",
                "1",
                "--out",
                str(out),
            ],
            capture_output=True,
            text=True,
            env=env,
        )
        check(r.returncode == 0, f"sweep {i} failed: {r.stderr[-2000:]}")
        if r.returncode == 0:
            merged = json.loads((out / "balance.json").read_text())
            attempts.append(
                [{k: a[k] for k in a if k != "seconds"} | {"s": round(a["seconds"], 6)} for a in merged["attempts"]]
            )
    check(
        len(attempts) == 2 and attempts[0] == attempts[1] and len(attempts[0]) == 4,
        f"two sweeps play the same attempts: {attempts}",
    )
    check(
        not (tmp / "xdg" / "tumblewick").exists() and not (tmp / "home").exists(),
        "the player's data folder is not used",
    )

for f in failures:
    print("FAILED:", f)
if not failures:
    print("balance sweep: ok")
sys.exit(1 if failures else 0)
