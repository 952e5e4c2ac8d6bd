"""The level tiles, assets/templates/tiles/*.json. A tile is 10 units long, drawn from
x = 0 to 10 in its own space; the level places its origin at y = 0.4. Every tile meets its
neighbours at the same ceiling and floor heights. Saws are listed fairest first: a level
keeps the first round(complexity / 10) of them. Edit and run tools/build_assets.py rather
than editing the JSON by hand."""
import random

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


def tile(name, comment, top, bottom, saws, coin_points, seed):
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
        [(4.0, 1.2), (6.5, 1.8), (9.0, 1.2)],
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
            (7.5, 3.5),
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
            (0.5, -2.8),
            (9.5, -2.8),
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
            (9.4, 4.2),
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
            (1.0, 3.4),
            (9.0, 3.4),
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
            (9.5, 3.2, (0, 1.0)),
            (3.5, -3.0, (2.0, 0)),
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
