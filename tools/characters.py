"""The character templates, assets/templates/characters/*.json.

The ragdolls share one skeleton; each character has its own colours, proportions, one
detail and its level look. Edit the tables here and run tools/build_assets.py rather than
editing the JSON by hand, so that the four stay consistent.
"""
from scenegen.refs import ref

# name, size (w, h), centre, hinge anchor (own local), limits (deg), fragile, fragility, childs
SKELETON = [
    # Torso first: it carries the rope and the camera target.
    ("TorsoUpper", (0.28, 0.44), (0.0, 0.0), None, None, False, 0, ["Head", "UpperArmL", "UpperArmR", "TorsoLower"]),
    ("Head", (0.34, 0.34), (0.0, 0.40), (0.0, -0.17), (-40, 40), True, 30, []),
    ("TorsoLower", (0.26, 0.34), (0.0, -0.38), (0.0, 0.16), (-30, 30), False, 0, ["ThighL", "ThighR"]),
    ("UpperArmL", (0.13, 0.36), (-0.10, 0.02), (0.0, 0.16), (-160, 160), True, 16, ["LowerArmL"]),
    ("LowerArmL", (0.12, 0.34), (-0.10, -0.33), (0.0, 0.16), (-150, 0), True, 14, []),
    ("UpperArmR", (0.13, 0.36), (0.10, 0.02), (0.0, 0.16), (-160, 160), True, 16, ["LowerArmR"]),
    ("LowerArmR", (0.12, 0.34), (0.10, -0.33), (0.0, 0.16), (0, 150), True, 14, []),
    ("ThighL", (0.15, 0.42), (-0.07, -0.74), (0.0, 0.19), (-100, 40), True, 18, ["ShinL"]),
    ("ShinL", (0.14, 0.42), (-0.07, -1.14), (0.0, 0.19), (0, 140), True, 16, []),
    ("ThighR", (0.15, 0.42), (0.07, -0.74), (0.0, 0.19), (-40, 100), True, 18, ["ShinR"]),
    ("ShinR", (0.14, 0.42), (0.07, -1.14), (0.0, 0.19), (-140, 0), True, 16, []),
]
PARENT = {
    "Head": "TorsoUpper",
    "TorsoLower": "TorsoUpper",
    "UpperArmL": "TorsoUpper",
    "UpperArmR": "TorsoUpper",
    "LowerArmL": "UpperArmL",
    "LowerArmR": "UpperArmR",
    "ThighL": "TorsoLower",
    "ShinL": "ThighL",
    "ThighR": "TorsoLower",
    "ShinR": "ThighR",
}
BREAK_ORDER = [
    "Head",
    "LowerArmL",
    "LowerArmR",
    "UpperArmL",
    "UpperArmR",
    "ShinL",
    "ShinR",
    "ThighL",
    "ThighR",
    "TorsoLower",
    "TorsoUpper",
]
LIMBS = {"UpperArmL", "UpperArmR", "LowerArmL", "LowerArmR", "ThighL", "ThighR", "ShinL", "ShinR"}

CHARACTERS = [
    # The stored name stays (saved profiles hold it); the look and the name on the shop card
    # are the game's own: Wick, a teal tumbler with amber limbs and a visor.
    {
        "Name": "Spiderman",
        "Title": "Wick",
        "file": "spiderman",
        "body": "#1fa58e",
        "outline": "#0b4a40",
        "limb": "#f5b83d",
        "detail": "visor",
        "burning": False,
        "scale": 1.0,
        "design": {
            "RocksColorTop": "#6a5a92",
            "RocksColorBottom": "#3e4f82",
            "SawColor": "#e8edf5",
            "BackgroundTop": "#16223f",
            "BackgroundBottom": "#47305f",
        },
    },
    {
        "Name": "Stickman",
        "file": "stickman",
        "body": "#f1f3f8",
        "outline": "#3b4052",
        "limb": "#f1f3f8",
        "detail": "none",
        "burning": False,
        "scale": 1.0,
        "design": {
            "RocksColorTop": "#4f6f7a",
            "RocksColorBottom": "#355560",
            "SawColor": "#ffd166",
            "BackgroundTop": "#123a46",
            "BackgroundBottom": "#1f5e4e",
        },
    },
    {
        "Name": "Ninja",
        "file": "ninja",
        "body": "#2b2f3d",
        "outline": "#0c0e14",
        "limb": "#2b2f3d",
        "detail": "scarf",
        "burning": False,
        "scale": 1.05,
        "design": {
            "RocksColorTop": "#7a4a5e",
            "RocksColorBottom": "#5a3548",
            "SawColor": "#f0f0f0",
            "BackgroundTop": "#3b1f3d",
            "BackgroundBottom": "#c2654b",
        },
    },
    {
        "Name": "Blaze",
        "file": "blaze",
        "body": "#ff8a1f",
        "outline": "#8a3300",
        "limb": "#ffb347",
        "detail": "flames",
        "burning": True,
        "scale": 0.95,
        "design": {
            "RocksColorTop": "#5b3a2e",
            "RocksColorBottom": "#402a22",
            "SawColor": "#9fb3c8",
            "BackgroundTop": "#1c1420",
            "BackgroundBottom": "#6b2b1f",
        },
    },
]
TEMPLATES = ["templates/characters/" + c["file"] for c in CHARACTERS]


MAX_PART_SPEED = 22.0
# The rope reels in while held: the swing keeps its arc and speeds up as it shortens, so a
# release on the upswing turns into a flip. A stiff spring (on the whole ragdoll's mass) keeps
# the length, damped enough not to bounce.
ROPE_RISE_SPEED = 1.5
ROPE_FREQUENCY = 2.0
ROPE_DAMPING = 0.5
# How long the rope holds the character in the lobby, until the first touch (RopeController's
# kLobbyLength sets the spring to it every step).
LOBBY_LENGTH = 3.3
# Where a level starts the character: about where the lobby rope holds it, so the rope does
# not yank it round before the level begins.
SPAWN = [1.5, 2.5]


def part_object(name, size, centre, hinge, limits, fragile, fragility, childs, c, s):
    w, h = size[0] * s, size[1] * s
    colour = c["limb"] if name in LIMBS else c["body"]
    shape = {
        "type": "SpriteRenderer",
        "shape": "Circle" if name == "Head" else "Capsule",
        "size": [w, h],
        "color": colour,
        "outlineColor": c["outline"],
        "outlineWidth": 0.035,
        "sortingOrder": 20 if name.startswith("Torso") or name == "Head" else (18 if name.endswith("R") else 22),
    }
    collider = (
        {"type": "CircleCollider2D", "radius": w * 0.5, "group": -1}
        if name == "Head"
        else {"type": "BoxCollider2D", "size": [w * 0.85, h * 0.9], "group": -1}
    )
    comps = [
        {"type": "Rigidbody2D", "mass": 1.0, "angularDrag": 0.05},
        collider,
        shape,
        {
            "type": "BreakablePart",
            "parent": ref(".", "BreakableCharacter"),
            "childs": [ref(child, "BreakablePart") for child in childs],
            "Fragile": fragile,
            "Fragility": fragility,
            "PassDamageToParent": True,
            # The torso and the head price a hit higher: a fast one there is fatal.
            "DamageVelocityFactor": 3.5 if name.startswith("Torso") or name == "Head" else 1.0,
            "DamageHurtingFactor": 1.0,
            "blastPrefab": "templates/effects/blast",
        },
        # Keeps a solver kick from flinging a part; well above a hard swing or a fall
        # from the ceiling (about 15 m/s), and slow enough that no step skips a shape.
        {"type": "VelocityLimiter", "maxVelocityMagnitude": MAX_PART_SPEED},
    ]
    if hinge is not None:
        comps.append(
            {
                "type": "HingeJoint2D",
                "connectedBody": ref(PARENT[name], "Rigidbody2D"),
                "anchor": [hinge[0] * s, hinge[1] * s],
                "useLimits": True,
                "lowerAngle": limits[0],
                "upperAngle": limits[1],
            }
        )
    obj = {"name": name, "layer": "Character", "position": [centre[0] * s, centre[1] * s], "components": comps}
    if name in LIMBS or name == "Head":
        obj["children"] = [{"name": "Cut", "position": [0, (hinge[1] if hinge else 0) * s]}]
        comps.append(
            {
                "type": "BloodEmitter",
                "parent": ref(".", "BreakableCharacter"),
                "bloodPrefab": "templates/effects/blood",
                "emitPoint": ref(name + "/Cut"),
                "emitPeriod": 0.06,
            }
        )
    return obj


def detail(c, s):
    d = c["detail"]
    if d == "visor":
        return [
            {
                "name": "Visor",
                "position": [0.02 * s, 0.03 * s],
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "Capsule",
                        "size": [0.3 * s, 0.09 * s],
                        "color": "#1d1530",
                        "outlineColor": "#0b4a40",
                        "outlineWidth": 0.015,
                        "sortingOrder": 21,
                    }
                ],
            },
            {
                "name": "Glint",
                "position": [0.08 * s, 0.045 * s],
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "Capsule",
                        "size": [0.09 * s, 0.03 * s],
                        "color": "#ffe9a8",
                        "sortingOrder": 22,
                    }
                ],
            },
        ]
    if d == "scarf":
        return [
            {
                "name": "Band",
                "position": [0, 0.02 * s],
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "RoundedBox",
                        "size": [0.35 * s, 0.08 * s],
                        "cornerRadius": 0.03,
                        "color": "#e23b3b",
                        "sortingOrder": 21,
                    }
                ],
            },
            {
                "name": "Tail",
                "position": [-0.2 * s, 0.0],
                "rotation": -25,
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "Capsule",
                        "size": [0.2 * s, 0.05 * s],
                        "color": "#e23b3b",
                        "sortingOrder": 19,
                    }
                ],
            },
        ]
    if d == "flames":
        return [
            {
                "name": "Flame",
                "position": [0, 0.12 * s],
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "Polygon",
                        "color": "#ffd23f",
                        "sortingOrder": 19,
                        "points": [
                            [-0.15 * s, 0],
                            [-0.1 * s, 0.16 * s],
                            [-0.03 * s, 0.08 * s],
                            [0.02 * s, 0.24 * s],
                            [0.07 * s, 0.09 * s],
                            [0.13 * s, 0.18 * s],
                            [0.15 * s, 0],
                        ],
                    }
                ],
            }
        ]
    return []


def rope_hook():
    """The hook mark at the rope's anchor, an arrowhead pointing into the rock; RopeHook
    places it on the rope's end and hides it while there is no rope. A child of the root,
    which never turns."""
    claw = [[0, 0.06], [0.16, -0.1], [0.065, -0.07], [0.04, -0.2], [-0.04, -0.2], [-0.065, -0.07], [-0.16, -0.1]]
    return {
        "name": "Hook",
        "components": [
            # Off until there is a rope: the shop's preview draws the template as it stands.
            {
                "type": "SpriteRenderer",
                "enabled": False,
                "shape": "Polygon",
                "points": claw,
                "color": "#f4f1e8",
                "outlineColor": "#23232b",
                "outlineWidth": 0.025,
                "sortingOrder": 26,
            },
            {"type": "RopeHook", "line": ref("TorsoUpper", "LineRenderer")},
        ],
    }


def character(c):
    s = c["scale"]
    parts = []
    for name, size, centre, hinge, limits, fragile, fragility, childs in SKELETON:
        o = part_object(name, size, centre, hinge, limits, fragile, fragility, childs, c, s)
        if name == "Head":
            o.setdefault("children", []).extend(detail(c, s))
        if name == "TorsoUpper":
            o["components"] += [
                {
                    "type": "SpringJoint2D",
                    "enabled": True,
                    "autoConfigureDistance": False,
                    "distance": LOBBY_LENGTH,
                    "frequency": ROPE_FREQUENCY,
                    "dampingRatio": ROPE_DAMPING,
                    "useAssemblyMass": True,
                    "autoConfigureConnectedAnchor": False,
                    "anchor": [0, 0.12 * s],
                },
                {
                    "type": "DistanceJoint2D",
                    "enabled": False,
                    "maxDistanceOnly": True,
                    "autoConfigureDistance": False,
                    "distance": LOBBY_LENGTH,
                    "autoConfigureConnectedAnchor": False,
                },
                {"type": "LineRenderer", "color": "#f4f1e8", "sortingOrder": 25},
                {
                    "type": "RopeController",
                    "parent": ref(".", "BreakableCharacter"),
                    "ropeRise": True,
                    "ropeRiseSpeed": ROPE_RISE_SPEED,
                    "ropeHitTime": 0.1,
                    "ropeStartPoint": ref("TorsoUpper/Hand"),
                    "MinTouchTime": 0.25,
                },
            ]
            o.setdefault("children", []).append({"name": "Hand", "position": [0.0, 0.12 * s]})
        parts.append(o)
    return {
        "name": c["Name"],
        "comment": "Written by tools/characters.py.",
        "position": SPAWN,
        "components": [
            {
                "type": "BreakableCharacter",
                "Name": c["Name"],
                "Parts": [ref(p, "BreakablePart") for p in BREAK_ORDER],
                "Rope": ref("TorsoUpper", "RopeController"),
                "objectToCameraFollow": ref("TorsoUpper"),
                "MaxHP": 100,
                "IsBurning": c["burning"],
                "LevelDesign": c["design"],
            },
            # On the root, which never turns: the "+1" it spawns as its child
            # stays upright and rises where the flip was made.
            {
                "type": "FlipCounter",
                "target": ref("TorsoUpper"),
                "CoinLabelPrefab": "templates/effects/flip_label",
                "VFXPrefab": "templates/effects/flip_burst",
            },
        ],
        "children": parts + [rope_hook()],
    }


def design_of(name):
    """A character's level look."""
    return next(c["design"] for c in CHARACTERS if c["Name"] == name)


def files():
    return [(t, character(c)) for t, c in zip(TEMPLATES, CHARACTERS)]
