#!/usr/bin/env python3
"""scripts/balance --merge on two small hand-made reports, as from two machines."""

import json
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

BALANCE = sys.argv[1]


def attempt(worker, seed, complexity, passed, seconds, flips=0):
    return {"worker": worker, "seed": seed, "level": 1, "complexity": complexity, "tries": 1,
            "passed": passed, "coins": 3, "flips": flips, "seconds": seconds}


def report(seed, attempts, wall):
    return {"format": "tumblewick-autoplay-report", "version": 1, "seed": seed, "jobs": 1,
            "workers": [{"worker": 0, "seed": seed, "attempts": len(attempts),
                         "rewardsCollected": 1, "simulatedSeconds": 100.0}],
            "attempts": attempts, "summary": {"wallSeconds": wall}}


def run(*args):
    return subprocess.run([sys.executable, BALANCE, *args], capture_output=True, text=True)


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


with tempfile.TemporaryDirectory() as tmp:
    tmp = Path(tmp)
    a = report(1, [attempt(0, 1, 0, True, 10.0, 2), attempt(0, 1, 50, False, 4.0)], 2.0)
    b = report(2, [attempt(0, 2, 50, True, 8.0, 1), attempt(0, 2, 50, True, 6.0)], 3.0)
    (tmp / "a.json").write_text(json.dumps(a))
    (tmp / "b.json").write_text(json.dumps(b))

    r = run("--merge", str(tmp / "a.json"), str(tmp / "b.json"), "--out", str(tmp / "out"))
    check(r.returncode == 0, f"merge failed: {r.stderr}")
    merged = json.loads((tmp / "out" / "balance.json").read_text())
    check(len(merged["attempts"]) == 4, "every attempt is kept")
    check({a["seed"] for a in merged["attempts"]} == {1, 2}, "attempts keep their seeds")
    s = merged["summary"]
    check((s["attempts"], s["passed"], s["flips"]) == (4, 3, 3), f"summary counts: {s}")
    check(s["flipsPerPassedLevel"] == 1.0 and s["wallSeconds"] == 5.0, f"summary figures: {s}")
    points = {p["complexity"]: p for p in merged["points"]}
    check(sorted(points) == [0, 50], f"one point per complexity: {sorted(points)}")
    p = points[50]
    check((p["attempts"], p["passed"]) == (3, 2), f"complexity 50: {p}")
    check(abs(p["passRate"] - 2 / 3) < 1e-9 and p["meanPassedSeconds"] == 7.0, f"rates: {p}")
    check(r.stderr == "", f"no warning for distinct seeds: {r.stderr}")

    svg = ET.parse(tmp / "out" / "balance.svg").getroot()
    texts = " ".join(t.text or "" for t in svg.iter("{http://www.w3.org/2000/svg}text"))
    for label in ("Levels passed per attempt", "Mean game time", "level complexity", "67%"):
        check(label in texts, f"the chart shows {label!r}")

    # The same report twice is one run counted twice: merged, with a warning.
    r = run("--merge", str(tmp / "a.json"), str(tmp / "a.json"), "--out", str(tmp / "twice"))
    check(r.returncode == 0 and "given twice" in r.stderr, f"duplicate warning: {r.stderr}")

    (tmp / "bad.json").write_text('{"format": "something else"}')
    r = run("--merge", str(tmp / "bad.json"), "--out", str(tmp / "bad"))
    check(r.returncode != 0 and "not a bot report" in r.stderr, f"bad report: {r.stderr}")

for f in failures:
    print("FAILED:", f)
if not failures:
    print("balance merge: ok")
sys.exit(1 if failures else 0)
