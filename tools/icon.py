#!/usr/bin/env python3
"""Writes the game's icon as SVG: the stick figure swinging on its rope from the rocky
ceiling under the night sky, with a gold coin. Two drawings: the full one, and a bolder one
for 16 and 32 px, where thin limbs and the rock's edge would blur into the sky.

    python3 tools/icon.py OUT_DIR   # writes OUT_DIR/tumblewick.svg and tumblewick-small.svg
"""
import os
import sys

# The game's own colours (tools/sandbox.py, tools/characters.py, tools/scenegen/ui.py).
SKY_TOP, SKY_BOTTOM = "#16223f", "#47305f"
ROCK, ROCK_EDGE = "#6a5a92", "#463a68"
BODY, OUTLINE = "#f1f3f8", "#3b4052"
GOLD, GOLD_INNER = "#f5b83d", "#ffd75e"
ROPE = "#f5d27a"


def svg(small):
    # A 512 x 512 canvas; the small drawing keeps the same layout with thicker strokes.
    limb = 34 if small else 22
    rope = 22 if small else 9
    head_r = 50 if small else 40
    # The anchor in the ceiling, and the hand that holds the rope.
    ax, ay = 120, 100
    hx, hy = 236, 236
    # The arm hangs from the hand to the shoulder; the torso trails back, as on the upswing.
    sx, sy = 250, 312
    px, py = 292, 404
    head = (304, 268) if not small else (312, 262)
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">',
        "<defs>",
        '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">',
        f'<stop offset="0" stop-color="{SKY_TOP}"/><stop offset="1" stop-color="{SKY_BOTTOM}"/>',
        "</linearGradient>",
        '<clipPath id="tile"><rect width="512" height="512" rx="96"/></clipPath>',
        "</defs>",
        '<g clip-path="url(#tile)">',
        '<rect width="512" height="512" fill="url(#sky)"/>',
    ]
    if small:
        parts.append(f'<rect width="512" height="104" fill="{ROCK}"/>')
    else:
        # A jagged ceiling, as the level's rock bands are drawn.
        edge = [
            (0, 96),
            (60, 112),
            (110, 92),
            (170, 118),
            (230, 98),
            (300, 120),
            (360, 94),
            (420, 114),
            (470, 96),
            (512, 108),
        ]
        points = " ".join(f"{x},{y}" for x, y in [(0, 0)] + edge + [(512, 0)])
        parts.append(
            f'<polygon points="{points}" fill="{ROCK}" stroke="{ROCK_EDGE}" '
            'stroke-width="8" stroke-linejoin="round"/>'
        )
    parts += [
        f'<line x1="{ax}" y1="{ay}" x2="{hx}" y2="{hy}" stroke="{ROPE}" stroke-width="{rope}" '
        'stroke-linecap="round"/>',
        # Coin: the gold disc with its lighter inner disc.
        f'<circle cx="410" cy="190" r="{72 if small else 58}" fill="{GOLD}"/>',
        f'<circle cx="410" cy="190" r="{42 if small else 35}" fill="{GOLD_INNER}"/>',
    ]
    limbs = [
        ((hx, hy), (sx, sy)),  # the arm up the rope
        ((sx, sy), (px, py)),  # torso
        ((px, py), (px + 84, py + 26)),  # leg forward
        ((px, py), (px + 10, py + 86)),  # leg hanging
    ]
    if not small:
        limbs.append(((sx, sy + 8), (sx - 66, sy + 58)))  # the free arm, flung back
    stroke = f'stroke-width="{limb + 14}" stroke-linecap="round"'
    for (x1, y1), (x2, y2) in limbs:
        parts.append(f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{OUTLINE}" {stroke}/>')
    parts.append(f'<circle cx="{head[0]}" cy="{head[1]}" r="{head_r + 7}" fill="{OUTLINE}"/>')
    stroke = f'stroke-width="{limb}" stroke-linecap="round"'
    for (x1, y1), (x2, y2) in limbs:
        parts.append(f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{BODY}" {stroke}/>')
    parts.append(f'<circle cx="{head[0]}" cy="{head[1]}" r="{head_r}" fill="{BODY}"/>')
    parts += ["</g>", "</svg>", ""]
    return "\n".join(parts)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, small in (("tumblewick.svg", False), ("tumblewick-small.svg", True)):
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(svg(small))


if __name__ == "__main__":
    main()
