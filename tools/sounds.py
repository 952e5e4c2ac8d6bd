#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/ (22050 Hz, mono, 16-bit WAV).

Standard library only, with one fixed seed, so every run writes the same bytes. Each effect
is a few oscillators or filtered noise under an envelope, faded in and out so it never
clicks, and scaled so its loudest sample sits at its level (dBFS) without clipping.
Run through tools/build_assets.py, or alone: python3 tools/sounds.py
"""
import io
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds"))


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(dst, src, at=0.0):
    start = int(round(at * RATE))
    if len(dst) < start + len(src):
        dst.extend([0.0] * (start + len(src) - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v
    return dst


def tone(seconds, f0, f1=None, decay=None, harmonics=((1, 1.0),), attack=0.003):
    """A sine (with overtones) gliding from f0 to f1 on a log scale, decaying exponentially
    with time constant `decay` (None: held)."""
    f1 = f0 if f1 is None else f1
    n = int(round(seconds * RATE))
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        v = sum(a * math.sin(k * phase) for k, a in harmonics)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay:
            env *= math.exp(-t / decay)
        out.append(v * env)
    return out


def noise(seconds, rng, cutoff0, cutoff1=None, decay=None, attack=0.003):
    """White noise through two one-pole low-passes (12 dB/octave) whose corner glides from
    cutoff0 to cutoff1, minus a one-pole low-pass at a fifth of it (a soft band-pass)."""
    cutoff1 = cutoff0 if cutoff1 is None else cutoff1
    n = int(round(seconds * RATE))
    out, a, b, low = [], 0.0, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        fc = cutoff0 * (cutoff1 / cutoff0) ** (i / max(1, n - 1))
        k = 1 - math.exp(-2 * math.pi * fc / RATE)
        kl = 1 - math.exp(-2 * math.pi * fc / 5 / RATE)
        x = rng.random() * 2 - 1
        a += k * (x - a)
        b += k * (a - b)
        low += kl * (b - low)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay:
            env *= math.exp(-t / decay)
        out.append((b - low) * env)
    return out


def fade(samples, fade_in=0.002, fade_out=0.01):
    n = len(samples)
    fi, fo = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(fi, n)):
        samples[i] *= i / fi
    for i in range(min(fo, n)):
        samples[n - 1 - i] *= i / fo
    return samples


def level(samples, dbfs):
    peak = max(abs(v) for v in samples) or 1.0
    gain = 10 ** (dbfs / 20) / peak
    return [v * gain for v in samples]


def rope_shot(rng):
    # A taut "thwip": a falling glide over a short hiss.
    s = tone(0.16, 1500, 420, decay=0.05, harmonics=((1, 1.0), (2, 0.25)))
    add(s, [v * 0.5 for v in noise(0.09, rng, 5000, 1500, decay=0.025)])
    return level(fade(s), -3)


def rope_release(rng):
    # A soft pop, rising, quieter than the shot.
    s = tone(0.1, 380, 720, decay=0.025, harmonics=((1, 1.0), (3, 0.15)))
    add(s, [v * 0.3 for v in noise(0.04, rng, 2500, decay=0.01)])
    return level(fade(s), -8)


def whoosh(rng):
    # Air rushing past: band-passed noise with a slow swell, made seamless by crossfading its
    # tail into its head, so the game can loop it at any pitch.
    length, overlap = 1.0, 0.25
    raw = noise(length + overlap, rng, 900, attack=0)
    for i in range(len(raw)):
        t = i / RATE
        raw[i] *= 0.75 + 0.25 * math.sin(2 * math.pi * t / length)
    n, m = int(length * RATE), int(overlap * RATE)
    loop = raw[:n]
    for i in range(m):
        w = i / m
        loop[i] = loop[i] * w + raw[n + i] * (1 - w)
    return level(loop, -3)


def coin(rng):
    # Two bell tones a fourth apart (B5, E6); the game raises the pitch over a streak.
    s = tone(0.08, 988, decay=0.04, harmonics=((1, 1.0), (2, 0.2), (3, 0.05)))
    add(s, tone(0.2, 1319, decay=0.07, harmonics=((1, 1.0), (2, 0.2), (3, 0.05))), at=0.06)
    return level(fade(s), -3)


def flip(rng):
    # A quick rising zip with a sparkle on top.
    s = tone(0.16, 520, 1250, decay=0.08, harmonics=((1, 1.0), (2, 0.3), (3, 0.1)))
    add(s, [v * 0.3 for v in tone(0.12, 2490, decay=0.04)], at=0.08)
    return level(fade(s), -4)


def saw_cut(rng):
    # A metallic slice: inharmonic partials ringing over a crunch of noise, kept below the
    # harsh top octave.
    partials = [(1130, 1.0, 0.12), (1720, 0.6, 0.09), (2610, 0.4, 0.06), (3340, 0.25, 0.04)]
    s = silence(0.32)
    for f, a, d in partials:
        add(s, [v * a for v in tone(0.32, f, f * 0.97, decay=d, attack=0.002)])
    add(s, [v * 1.2 for v in noise(0.2, rng, 4000, 1200, decay=0.05, attack=0.001)])
    return level(fade(s), -3)


def death(rng):
    # A heavy thud sinking away, with a burst of grit at the hit.
    s = tone(0.7, 170, 45, decay=0.22, harmonics=((1, 1.0), (2, 0.35)), attack=0.004)
    add(s, [v * 1.5 for v in noise(0.3, rng, 1800, 300, decay=0.08, attack=0.001)])
    add(s, [v * 0.4 for v in tone(0.5, 330, 160, decay=0.15)], at=0.05)
    return level(fade(s, fade_out=0.05), -3)


def level_passed(rng):
    # A bright rising arpeggio, C major to the octave, the last note left to ring.
    s = silence(0.1)
    bell = ((1, 1.0), (2, 0.25), (3, 0.08))
    for i, f in enumerate([523.25, 659.25, 783.99, 1046.5]):
        last = i == 3
        add(s, tone(0.6 if last else 0.3, f, decay=0.25 if last else 0.1, harmonics=bell), at=0.11 * i)
    return level(fade(s, fade_out=0.05), -3)


def button(rng):
    # A short, soft tick.
    s = tone(0.05, 1400, 900, decay=0.012, harmonics=((1, 1.0), (2, 0.1)), attack=0.001)
    return level(fade(s, fade_out=0.005), -9)


EFFECTS = [rope_shot, rope_release, whoosh, coin, flip, saw_cut, death, level_passed, button]


def encode(samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return buf.getvalue()


def files():
    """(file name, WAV bytes) for every effect, each from its own seeded source so one
    effect's change leaves the others' bytes alone."""
    out = []
    for i, make in enumerate(EFFECTS):
        rng = random.Random(0x7357 + i)
        out.append((make.__name__ + ".wav", encode(make(rng))))
    return out


def write(built):
    os.makedirs(ROOT, exist_ok=True)
    for name, data in built:
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(data)


def main():
    built = files()
    write(built)
    print(f"sounds: {len(built)} files in assets/sounds/ ({sum(len(d) for _, d in built) // 1024} KB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
