"""The level tiles, assets/templates/tiles/*.json. A tile is 10 units long, drawn from
x = 0 to 10 in its own space; the level places its origin at y = 0.4. Every tile meets its
neighbours at the same ceiling and floor heights. Saws are listed fairest first: a level
keeps the first round(complexity / 10) of them. Edit and run tools/build_assets.py rather
than editing the JSON by hand."""
import json
import math
import os
import random

import characters
from scenegen.refs import ref
from scenegen.rock import edge_line, jagged, r2

LENGTH = 10.0
CEILING, FLOOR = 5.4, -4.6  # faces at the tile's edges (world 5.8 and -4.2)
DEPTH = 16.0  # how far the rock bands reach beyond their faces: past the
# view's edges even in a tall window


def band(kind, profile, rnd):
    """A ceiling or floor band following `profile`, a list of (x, face) from 0 to 10 with
    steps drawn as slopes; returns the drawn rocks and the colliders."""
    sign = -1 if kind == "Top" else 1
    far = CEILING + DEPTH if kind == "Top" else FLOOR - DEPTH
    layer = "Ceiling" if kind == "Top" else "Default"
    # The drawn edge: jagged along each flat run of the profile.
    edge = []
    for (xa, ya), (xb, yb) in zip(profile, profile[1:]):
        if ya == yb:
            seg = jagged(xa, xb, ya, sign, rnd)
        else:
            seg = [[xa, ya], [xb, yb]]
        edge += seg if not edge else seg[1:]
    front = edge + [[LENGTH, far], [0.0, far]]
    back = [[x, r2(y + sign * 0.35)] for x, y in edge[1:-1]]
    back = [[0.0, profile[0][1]]] + back + [[LENGTH, profile[-1][1]], [LENGTH, far], [0.0, far]]
    rocks = {
        "name": "Rocks " + kind,
        "children": [
            {
                "name": "Back",
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "Polygon",
                        "points": back,
                        "color": "#ffffff",
                        "sortingOrder": -2,
                    },
                    {"type": "RockPainter", "Place": kind},
                ],
                "children": [
                    {
                        "name": "Shade",
                        "components": [
                            {
                                "type": "SpriteRenderer",
                                "shape": "Polygon",
                                "points": back,
                                "color": "#0000005a",
                                "sortingOrder": -1,
                            }
                        ],
                    }
                ],
            },
            {
                "name": "Front",
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "Polygon",
                        "points": front,
                        "color": "#ffffff",
                        "sortingOrder": 0,
                    },
                    {"type": "RockPainter", "Place": kind},
                ],
            },
            edge_line(edge),
        ],
    }
    # What the rope and the body meet: the profile itself, a little inside the drawn rock.
    face = [[x, y] for x, y in profile] + [[LENGTH, far], [0.0, far]]
    solid = {
        "name": "Face " + kind,
        "layer": layer,
        "components": [{"type": "PolygonCollider2D", "points": face, "friction": 0.6}],
    }
    return [rocks, solid]


def saw(name, x, y, move=None, move_time=1.6, stop=0.5):
    blade = {"template": "templates/hazards/saw", "name": "Blade", "position": [x, y]}
    holder = {"name": name, "children": []}
    if move:
        dx, dy = move
        holder["children"].append(
            {
                "name": "Rail",
                "components": [
                    {
                        "type": "LineRenderer",
                        "positions": [[x, y, 1], [x + dx, y + dy, 1]],
                        "useWorldSpace": False,
                        "startWidth": 0.05,
                        "endWidth": 0.05,
                        "color": "#ffffff38",
                        "sortingOrder": 9,
                    }
                ],
            }
        )
        blade["overrides"] = {"RollingSaw": {"MoveVector": [dx, dy], "MoveTime": move_time, "StopDelay": stop}}
    holder["children"].append(blade)
    return holder


def coins(points):
    return [
        {"template": "templates/pickups/coin", "name": f"Coin {i}", "position": [x, y]}
        for i, (x, y) in enumerate(points)
    ]


SPECS = []  # what the checks read: (name, top, saws, coin points) of every tile


def tile(name, comment, top, bottom, saws, coin_points, seed):
    SPECS.append((name, top, saws, coin_points))
    rnd = random.Random(seed)
    children = band("Top", top, rnd) + band("Bottom", bottom, rnd)
    children += coins(coin_points)
    children += [saw(f"Saw {i}", *s) for i, s in enumerate(saws)]
    return {
        "name": name,
        "comment": comment + " Written by tools/tiles.py.",
        "components": [{"type": "LevelTile", "Saws": [ref(f"Saw {i}") for i in range(len(saws))]}],
        "children": children,
    }


FLAT_TOP = [(0.0, CEILING), (LENGTH, CEILING)]
FLAT_BOTTOM = [(0.0, FLOOR), (LENGTH, FLOOR)]

TILES = [
    # Saws keep to the rock above and below first; the last few of a tile stand in the open,
    # far apart, so that even a tile with all ten leaves a way through.
    tile(
        "Start",
        "Where a level begins and ends: flat, open, no saws.",
        FLAT_TOP,
        FLAT_BOTTOM,
        [],
        # Clear of the lobby hang: none can be touched before the first touch.
        [(3.0, 1.4), (6.0, -1.0), (9.0, -0.6)],
        1,
    ),
    tile(
        "Saw Alley",
        "Flat, with rows of saws above and below and one in the open.",
        FLAT_TOP,
        FLAT_BOTTOM,
        [
            (5.0, -3.6),
            (2.0, 4.1),
            (8.0, 4.1),
            (1.0, -3.4),
            (9.0, -3.4),
            (5.0, 4.3),
            (3.5, -2.8),
            (6.5, -2.8),
            (0.5, 1.2),
            (7.0, 3.1),
        ],
        [(2.0, 1.5), (4.0, 2.0), (6.0, 1.5), (8.0, 0.8)],
        2,
    ),
    tile(
        "Low Ceiling",
        "A rock hangs low in the middle: swing under it or grab it.",
        [(0.0, CEILING), (3.0, CEILING), (3.8, 2.4), (6.2, 2.4), (7.0, CEILING), (LENGTH, CEILING)],
        FLAT_BOTTOM,
        [
            (5.0, -3.7),
            (1.2, 4.0),
            (8.8, 4.0),
            (2.6, -3.4),
            (7.4, -3.4),
            (0.6, -2.8),
            (9.3, -2.8),
            (5.0, -2.3),
            (2.6, 3.5),
            (7.4, 3.5),
        ],
        [(2.0, 0.5), (5.0, 0.6), (8.0, 0.5)],
        3,
    ),
    tile(
        "High Vault",
        "The ceiling rises out of easy reach: keep your height.",
        [(0.0, CEILING), (1.5, CEILING), (2.5, 7.6), (7.5, 7.6), (8.5, CEILING), (LENGTH, CEILING)],
        [(0.0, FLOOR), (3.5, FLOOR), (4.5, -3.4), (5.5, -3.4), (6.5, FLOOR), (LENGTH, FLOOR)],
        [
            (5.0, -2.6),
            (1.0, -3.6),
            (9.0, -3.6),
            (3.2, 6.6),
            (6.8, 6.6),
            (5.0, 6.9),
            (2.2, -2.8),
            (7.8, -2.8),
            (0.6, 4.2),
            (9.2, 4.2),
        ],
        [(3.0, 3.2), (5.0, 3.8), (7.0, 3.2)],
        4,
    ),
    tile(
        "Narrow Pass",
        "Rock from above and below leaves a gap to fly through.",
        [(0.0, CEILING), (3.4, CEILING), (4.2, 3.0), (5.8, 3.0), (6.6, CEILING), (LENGTH, CEILING)],
        [(0.0, FLOOR), (3.4, FLOOR), (4.2, -1.4), (5.8, -1.4), (6.6, FLOOR), (LENGTH, FLOOR)],
        [
            (1.0, -3.6),
            (9.0, -3.6),
            (2.0, 4.1),
            (8.0, 4.1),
            (2.6, -2.6),
            (7.4, -2.6),
            (0.8, 3.3),
            (9.2, 3.3),
            (0.3, -1.8),
            (8.2, 1.0),
        ],
        [(2.0, 1.0), (5.0, 0.8), (8.0, 1.0)],
        5,
    ),
    tile(
        "Shuttle",
        "Saws that run on rails: watch them, then go.",
        FLAT_TOP,
        FLAT_BOTTOM,
        [
            (5.0, -3.6, (0, 1.2)),
            (2.0, 4.1, (2.0, 0)),
            (8.0, -3.6, (0, 1.2)),
            (6.0, 4.1, (2.5, 0)),
            (1.0, -3.2, (1.6, 0)),
            # Down, away from the next tile's first saws up by the ceiling.
            (9.5, 3.2, (0, -1.0)),
            (3.7, -3.7, (0, 1.1)),
            (0.5, 4.0, (0, -0.8)),
            (3.0, -1.6, (0, 3.4)),
            (7.5, 3.0, (0, -3.4)),
        ],
        [(2.5, 0.5), (5.0, 1.5), (7.5, 0.5)],
        6,
    ),
    tile("Practice", "An empty tile for trying things out; never drawn for a level.", FLAT_TOP, FLAT_BOTTOM, [], [], 7),
]
TEMPLATES = [f"templates/tiles/tile_{i}" for i in range(len(TILES))]


def files():
    return list(zip(TEMPLATES, TILES))


# ---- checks ------------------------------------------------------------------------------

ASSETS = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "assets"))
# LevelController places tile i at x = LevelTileLength * i - 4.5, y = 0.4: a level starts in
# tile 0, where the character hangs in the lobby until the first touch.
START_ORIGIN = (-4.5, 0.4)
# The lobby rope as RopeController shoots it: from the torso towards (5 r, 10), r drawn in
# [1, 1.2], to the first ceiling the line meets; then held at the lobby length.
SHOT = (5.0, 10.0)
SHOT_SPREAD = (1.0, 1.2)


def circle_radius(template):
    with open(os.path.join(ASSETS, template + ".json")) as f:
        doc = json.load(f)
    return next(c["radius"] for c in doc["components"] if c["type"] == "CircleCollider2D")


def gravity():
    with open(os.path.join(ASSETS, "settings", "engine.json")) as f:
        return math.hypot(*json.load(f)["physics"]["gravity"])


def body_reach():
    """How far any collider of the ragdoll reaches from the rope's hand, limbs straightened
    out along their joints: the path from the hand through each hinge, then the far corner of
    the last part; at the largest character's scale."""
    parts = {p[0]: p for p in characters.SKELETON}
    hand = (0.0, 0.12)  # TorsoUpper/Hand: where the spring holds the body

    def far_corner(part, entry):
        _, (w, h), (cx, cy), *_ = parts[part]
        return max(
            math.hypot(cx + sx * w / 2 - entry[0], cy + sy * h / 2 - entry[1]) for sx in (-1, 1) for sy in (-1, 1)
        )

    def reach(part, entry, walked):
        best = walked + far_corner(part, entry)
        for child in parts[part][7]:
            _, _, (cx, cy), hinge, *_ = parts[child]
            joint = (cx + hinge[0], cy + hinge[1])
            best = max(best, reach(child, joint, walked + math.hypot(joint[0] - entry[0], joint[1] - entry[1])))
        return best

    return reach("TorsoUpper", hand, 0.0) * max(c["scale"] for c in characters.CHARACTERS)


def ceiling_hit(profile, start, direction):
    """Where a line from `start` (tile space) along `direction` first meets the ceiling
    profile, or None."""
    best = None
    for (xa, ya), (xb, yb) in zip(profile, profile[1:]):
        # start + t d = a + u (b - a), t >= 0, 0 <= u <= 1
        ex, ey = xb - xa, yb - ya
        den = direction[0] * ey - direction[1] * ex
        if abs(den) < 1e-12:
            continue
        rx, ry = xa - start[0], ya - start[1]
        t = (rx * ey - ry * ex) / den
        u = (rx * direction[1] - ry * direction[0]) / den
        if t >= 0 and 0 <= u <= 1 and (best is None or t < best):
            best = t
    return None if best is None else (start[0] + best * direction[0], start[1] + best * direction[1])


def lobby_reach(top):
    """The places of the start tile (tile space) that the hanging character can touch before
    the first touch, as a list of (anchor, rope, highest) hand regions and the body's reach
    around them. The character starts at rest at its spawn; the rope holds its hand within
    `rope` of the anchor (the rope only shortens from the start distance to the lobby length;
    the spring stretches under the swing by at most three times the body's weight), and the
    hand rises no higher than `highest`: its start height plus all the spring's energy from
    the start distance down to the lobby length, as if it all went into height."""
    spawn = (characters.SPAWN[0] - START_ORIGIN[0], characters.SPAWN[1] - START_ORIGIN[1])
    lobby = characters.LOBBY_LENGTH
    omega = 2 * math.pi * characters.ROPE_FREQUENCY
    g = gravity()
    stretch = 3 * g / omega**2
    scale = max(c["scale"] for c in characters.CHARACTERS)
    regions = []
    for i in range(11):
        r = SHOT_SPREAD[0] + (SHOT_SPREAD[1] - SHOT_SPREAD[0]) * i / 10
        anchor = ceiling_hit(top, spawn, (SHOT[0] * r, SHOT[1]))
        if anchor is None:
            continue
        hand = (spawn[0], spawn[1] + 0.12 * scale)
        start = math.hypot(hand[0] - anchor[0], hand[1] - anchor[1])
        pull = max(0.0, start - lobby)
        highest = hand[1] + 0.5 * omega**2 * pull**2 / g
        regions.append((anchor, max(start, lobby + stretch), highest))
    return regions, body_reach()


def distance_to_region(p, anchor, rope, highest):
    """From p to the hand region: the disc of `rope` around `anchor`, below `highest`."""
    dx, dy = p[0] - anchor[0], p[1] - anchor[1]
    if math.hypot(dx, dy) <= rope and p[1] <= highest:
        return 0.0
    best = math.inf
    for i in range(721):
        a = 2 * math.pi * i / 720
        q = (anchor[0] + rope * math.cos(a), anchor[1] + rope * math.sin(a))
        if q[1] <= highest:
            best = min(best, math.hypot(p[0] - q[0], p[1] - q[1]))
    if abs(highest - anchor[1]) < rope:  # the flat top of the region
        half = math.sqrt(rope**2 - (highest - anchor[1]) ** 2)
        x = min(max(p[0], anchor[0] - half), anchor[0] + half)
        best = min(best, math.hypot(p[0] - x, p[1] - highest))
    return best


def segment_distance(a0, a1, b0, b1):
    """The closest two points of segments a0-a1 and b0-b1 come."""

    def point_segment(p, s0, s1):
        ex, ey = s1[0] - s0[0], s1[1] - s0[1]
        length = ex * ex + ey * ey
        t = 0.0 if length == 0 else min(max(((p[0] - s0[0]) * ex + (p[1] - s0[1]) * ey) / length, 0.0), 1.0)
        return math.hypot(p[0] - s0[0] - t * ex, p[1] - s0[1] - t * ey)

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    if cross(a0, a1, b0) * cross(a0, a1, b1) < 0 and cross(b0, b1, a0) * cross(b0, b1, a1) < 0:
        return 0.0
    return min(
        point_segment(a0, b0, b1), point_segment(a1, b0, b1), point_segment(b0, a0, a1), point_segment(b1, a0, a1)
    )


def saw_gap(a, b):
    """How close two saws' blade centres come. Saws on rails of one timing move in step (a
    tile's saws all start in the same frame): at each moment both are the same share of the
    way along; saws of different timings may meet anywhere along their rails."""
    (ax, ay), (bx, by) = a[:2], b[:2]
    am, bm = (a[2] if len(a) > 2 and a[2] else (0, 0)), (b[2] if len(b) > 2 and b[2] else (0, 0))
    timing = lambda s: (s[3] if len(s) > 3 else 1.6, s[4] if len(s) > 4 else 0.5)
    if am == (0, 0) or bm == (0, 0) or timing(a) == timing(b):
        # |d + f e| for f in [0, 1]
        dx, dy, ex, ey = ax - bx, ay - by, am[0] - bm[0], am[1] - bm[1]
        length = ex * ex + ey * ey
        f = 0.0 if length == 0 else min(max(-(dx * ex + dy * ey) / length, 0.0), 1.0)
        return math.hypot(dx + f * ex, dy + f * ey)
    return segment_distance((ax, ay), (ax + am[0], ay + am[1]), (bx, by), (bx + bm[0], by + bm[1]))


def check_tiles(specs):
    """The errors of tile specs, (name, top, saws, coin points) each, as lines naming the
    tile: two saws whose blades could meet (a level keeps the first round(complexity / 10)
    of them, so at the highest complexities every pair stands together), and, in
    the start tile, a coin the character could touch while it hangs in the lobby."""
    errors = []
    saw = circle_radius("templates/hazards/saw")
    coin = circle_radius("templates/pickups/coin")
    for index, (name, top, saws, coin_points) in enumerate(specs):
        for i in range(len(saws)):
            for j in range(i + 1, len(saws)):
                gap = saw_gap(saws[i], saws[j])
                if gap < 2 * saw:
                    errors.append(
                        f"tiles: {name}: saws {i} and {j} come {gap:.2f} apart, closer than two blades ({2 * saw:.2f})"
                    )
        # Any tile may follow any other, LENGTH further on, built in the same frame.
        for after, (next_name, _, next_saws, _) in enumerate(specs):
            for i, a in enumerate(saws):
                for j, b in enumerate(next_saws):
                    gap = saw_gap(a, (b[0] + LENGTH,) + tuple(b[1:]))
                    if gap < 2 * saw:
                        errors.append(
                            f"tiles: {name} saw {i} and {next_name} saw {j} after it come {gap:.2f} apart, "
                            f"closer than two blades ({2 * saw:.2f})"
                        )
        if index != 0:
            continue
        regions, body = lobby_reach(top)
        for k, p in enumerate(coin_points):
            gap = min(distance_to_region(p, *region) for region in regions)
            if gap <= body + coin:
                errors.append(
                    f"tiles: {name}: coin {k} at {p[0]}, {p[1]} is within the lobby hang's reach "
                    f"({gap:.2f} from the hand's sweep, the body reaches {body:.2f} and the coin {coin:.2f})"
                )
    return errors


def check():
    return check_tiles(SPECS)
