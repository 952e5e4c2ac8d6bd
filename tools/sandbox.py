"""The sandbox scene, assets/scenes/sandbox.json: one long ceiling and floor strip with
static and shuttling saws, a row of coins and room to flip, for playing the character
before levels exist. Edit and run tools/build_assets.py rather than editing the JSON by
hand."""
import random

import characters
from scenegen.framing import framing
from scenegen.refs import ref
from scenegen.ui import image

X0, X1 = -20.0, 140.0
CEILING, FLOOR = 5.8, -5.6  # the play area's edges
# Floor to ceiling in view whatever the framing: the camera keeps height 0 and the view is
# shifted onto the strip; no interface along the top here.
VIEW_SIZE, VIEW_CENTRE = framing(FLOOR, CEILING, 0)


def strip(rnd, base, far, sign, step=(0.6, 1.4), depth=0.5):
    edge, x = [], X0
    while x < X1:
        d = rnd.uniform(0, depth)
        if rnd.random() < 0.12:
            d += rnd.uniform(0.2, 0.35)
        edge.append([round(x, 2), round(base + sign * d, 2)])
        x += rnd.uniform(*step)
    edge.append([X1, round(base, 2)])
    return edge + [[X1, far], [X0, far]]


def band(rnd, name, base, far, sign, front, back, outline, layer):
    return {
        "name": name,
        "children": [
            {
                "name": "Back",
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "Polygon",
                        "points": strip(rnd, base - sign * 0.4, far, sign, depth=0.6),
                        "color": back,
                        "sortingOrder": -2,
                    }
                ],
            },
            {
                "name": "Front",
                "components": [
                    {
                        "type": "SpriteRenderer",
                        "shape": "Polygon",
                        "points": strip(rnd, base, far, sign),
                        "color": front,
                        "outlineColor": outline,
                        "outlineWidth": 0.07,
                        "sortingOrder": 0,
                    }
                ],
            },
            # What the rope and the body meet: a flat face just inside the rocks' edge.
            {
                "name": "Face",
                "layer": layer,
                "position": [(X0 + X1) / 2, base - sign * 0.5 * abs(far - base)],
                "components": [{"type": "BoxCollider2D", "size": [X1 - X0, abs(far - base)], "friction": 0.6}],
            },
        ],
    }


def scene():
    # One stream for the whole scene, drawn in this order: the shapes depend on it.
    rnd = random.Random(4)
    objects = [
        {
            "name": "Game",
            "components": [
                {
                    "type": "Game",
                    "GameConfiguration": "settings/GameConfiguration",
                    "GameManager": ref("GameManager", "GameManager"),
                    "LevelController": ref("LevelController", "LevelController"),
                }
            ],
        },
        # The sandbox stands in for the session flow, which only holds the character here.
        {"name": "GameManager", "components": [{"type": "GameManager", "enabled": False}]},
        {"name": "LevelController", "components": [{"type": "LevelController", "enabled": False}]},
        {
            "name": "Main Camera",
            "position": [0, 0, -10],
            "components": [
                {
                    "type": "Camera",
                    "orthographicSize": VIEW_SIZE,
                    "viewCenterOffset": [0, VIEW_CENTRE],
                    "backgroundColor": "#1b2a4a",
                },
                {"type": "CameraControl", "CameraOffset": [3.0, 0, 0], "OffSetChangeSpeed": 1.5},
            ],
        },
        {
            "name": "Sky",
            "components": [{"type": "GradientBackground", "topColor": "#16223f", "bottomColor": "#47305f"}],
        },
        band(rnd, "Ceiling", CEILING, CEILING + 16, -1, "#6a5a92", "#463a68", "#2f2549", "Ceiling"),
        band(rnd, "Floor", FLOOR, FLOOR - 16, 1, "#3e4f82", "#2c3862", "#1f2846", "Default"),
    ]
    # Saws: some still on the way, some shuttling on rails (the rail shows where it will go).
    for x in range(14, 130, 9):
        y = rnd.choice([-3.8, -2.5, 2.0, 3.6, 0.5])
        s = {"template": "templates/hazards/saw", "name": f"Saw {x}", "position": [x, y]}
        if rnd.random() < 0.45:
            dx, dy = rnd.choice([(0, 2.5), (0, -2.5), (3, 0)])
            objects.append(
                {
                    "name": f"Rail {x}",
                    "components": [
                        {
                            "type": "LineRenderer",
                            "positions": [[x, y, 1], [x + dx, y + dy, 1]],
                            "startWidth": 0.05,
                            "endWidth": 0.05,
                            "color": "#ffffff38",
                            "sortingOrder": 9,
                        }
                    ],
                }
            )
            s["overrides"] = {"RollingSaw": {"MoveVector": [dx, dy], "MoveTime": 1.6, "StopDelay": 0.5}}
        objects.append(s)
    for i, x in enumerate(range(6, 135, 3)):
        objects.append(
            {
                "template": "templates/pickups/coin",
                "name": f"Coin {i}",
                "position": [x + 0.5, 1.0 + 2.0 * ((i % 5) / 4.0 - 0.5)],
            }
        )
    objects.append(
        {
            "name": "Finish",
            "position": [136, 0],
            "components": [
                {"type": "SpriteRenderer", "shape": "Box", "size": [0.3, 12], "color": "#ffffff60", "sortingOrder": 1}
            ],
        }
    )
    objects.append(
        {
            "name": "Flash",
            "components": [
                {
                    "type": "RectTransform",
                    "anchorMin": [0, 0],
                    "anchorMax": [1, 1],
                    "sizeDelta": [0, 0],
                    "sortingOrder": 100,
                },
                image("#ff2b2b00"),
                {"type": "BlinkPanel", "image": ref("Flash", "Image"), "blinkDuration": 0.25},
            ],
        }
    )
    objects.append(
        {
            "name": "Sandbox",
            "components": [
                {
                    "type": "Sandbox",
                    "characters": characters.TEMPLATES,
                    "spawnPosition": [0, -1.5, 0],
                    "cameraControl": ref("Main Camera", "CameraControl"),
                    "blinkPanel": ref("Flash", "BlinkPanel"),
                }
            ],
        }
    )
    return {"comment": "Written by tools/sandbox.py.", "objects": objects}


def files():
    return [("scenes/sandbox", scene())]
