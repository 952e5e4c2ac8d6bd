#!/usr/bin/env python3
"""Lines a recording of the mixer's output up with the game's sound log, to check by numbers
that each effect the game asked for was heard.

Record in the window with SDL's disk audio driver and the game's sound log, for example:

  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/out.raw xvfb-run -a build/tumblewick \\
      --software-renderer --autoplay --frames 3600 --sound-log /tmp/sound.jsonl
  python3 tools/sound_report.py /tmp/out.raw /tmp/sound.jsonl

The recording is raw 16-bit little-endian samples (44100 Hz stereo unless the log of the
game says otherwise: --rate, --channels). For every effect played the report gives the
loudness (RMS, dBFS) of the 100 ms before the request's output time and the loudest 50 ms
window of the 200 ms after it: a rise means it was heard; over a loud earlier sound it is
counted as masked. It exits non-zero when an effect was neither. It also gives the RMS per 50 ms
around the first request of each kind, the peak of the whole recording and whether any
sample clipped, and how closely the output followed the whoosh's fed volume.
"""
import argparse
import json
import math
import statistics
import struct
import sys

WINDOW = 0.05
# Over an earlier sound this loud a new one may add too little to tell.
MASKING = -30.0


def read_raw(path, channels):
    with open(path, "rb") as f:
        data = f.read()
    n = len(data) // 2
    samples = struct.unpack(f"<{n}h", data[: n * 2])
    # Mono by the louder side: an effect panned away still counts.
    frames = len(samples) // channels
    return [max(abs(samples[i * channels + c]) for c in range(channels)) for i in range(frames)], samples


def rms_windows(mono, rate):
    size = int(WINDOW * rate)
    out = []
    for start in range(0, len(mono) - size + 1, size):
        chunk = mono[start : start + size]
        out.append(math.sqrt(sum(v * v for v in chunk) / size))
    return out


def db(v):
    return 20 * math.log10(v / 32767) if v > 0 else -120.0


def rms_between(mono, rate, t0, t1):
    a, b = max(0, int(t0 * rate)), min(len(mono), int(t1 * rate))
    if b <= a:
        return 0.0
    return math.sqrt(sum(v * v for v in mono[a:b]) / (b - a))


def loudest_window(mono, rate, t0, t1):
    best, t = 0.0, t0
    while t + WINDOW <= t1 + 1e-9:
        best = max(best, rms_between(mono, rate, t, t + WINDOW))
        t += WINDOW / 5
    return best


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("recording")
    ap.add_argument("log")
    ap.add_argument("--rate", type=int, default=44100)
    ap.add_argument("--channels", type=int, default=2)
    ap.add_argument("--threshold", type=float, default=3.0, help="dB of rise that counts as heard")
    args = ap.parse_args()

    mono, samples = read_raw(args.recording, args.channels)
    rate = args.rate
    seconds = len(mono) / rate
    peak = max(mono) if mono else 0
    clipped = sum(1 for v in samples if v in (32767, -32768))
    requests = [json.loads(line) for line in open(args.log) if line.strip()]
    plays = [r for r in requests if r["kind"] == "play"]
    loops = [r for r in requests if r["kind"] == "loop"]
    print(f"recording: {seconds:.1f} s, peak {db(peak):.1f} dBFS, {clipped} clipped samples")
    print(f"log: {len(plays)} effects played, {len(loops)} loop lines")

    print(
        "\nper effect: count, heard (a rise of %.0f dB or more), masked (no such rise over an "
        "earlier sound of %.0f dBFS or louder), median RMS before -> after (dBFS), median rise"
        % (args.threshold, MASKING)
    )
    by_effect = {}
    for r in plays:
        t = r["output"]
        if t < 0 or t + 0.2 > seconds:
            continue
        before = rms_between(mono, rate, t - 0.1, t)
        after = loudest_window(mono, rate, t, t + 0.2)
        by_effect.setdefault(r["effect"], []).append((r, db(before), db(after)))
    heard_all = True
    for effect, rows in sorted(by_effect.items()):
        rises = [a - b for _, b, a in rows]
        heard = sum(1 for x in rises if x >= args.threshold)
        masked = sum(1 for _, b, a in rows if a - b < args.threshold and b >= MASKING)
        heard_all &= heard + masked == len(rows)
        print(
            f"  {effect:13s} {len(rows):4d}  heard {heard:4d}  masked {masked:3d}  "
            f"{statistics.median(b for _, b, _ in rows):6.1f} -> {statistics.median(a for _, _, a in rows):6.1f}"
            f"  rise {statistics.median(rises):5.1f} dB"
        )

    windows = rms_windows(mono, rate)
    print("\nfirst of each kind: game time, output time, then RMS per 50 ms from 100 ms before (dBFS)")
    for effect, rows in sorted(by_effect.items()):
        r = rows[0][0]
        k = int(r["output"] / WINDOW)
        span = " ".join(f"{db(w):5.0f}" for w in windows[max(0, k - 2) : k + 6])
        print(f"  {effect:13s} t={r['time']:7.3f} s  out={r['output']:7.3f} s  [{span}]")

    if loops:
        # The whoosh's fed volume against the output's loudness in windows without a one-shot.
        busy = set()
        for r in plays:
            k = int(r["output"] / WINDOW)
            busy.update(range(k, k + 6))
        pairs = []
        for r in loops:
            k = int(r["output"] / WINDOW) + 1
            if 0 <= k < len(windows) and k not in busy:
                pairs.append((r["volume"], windows[k]))
        if len(pairs) > 10 and len({v for v, _ in pairs}) > 1:
            xs, ys = zip(*pairs)
            mx, my = statistics.fmean(xs), statistics.fmean(ys)
            cov = sum((x - mx) * (y - my) for x, y in pairs)
            spread = math.sqrt(sum((x - mx) ** 2 for x in xs) * sum((y - my) ** 2 for y in ys))
            r = cov / spread if spread > 0 else 0.0
            print(f"\nwhoosh: {len(pairs)} quiet windows, correlation of fed volume with output RMS {r:.2f}")
    return 0 if heard_all else 1


if __name__ == "__main__":
    sys.exit(main())
