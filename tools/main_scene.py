"""The game scene, assets/scenes/Main.json: the level builder, session flow, camera,
backdrop and the screens of screens/, wired to the GameManager by ref() paths. Edit and run
tools/build_assets.py rather than editing the JSON by hand."""
import random

import characters
import tiles
from scenegen.framing import face_heights, framing
from scenegen.refs import ref
from scenegen.rock import edge_line, jagged
from screens import (
    coins,
    failed,
    flashes,
    frame_rate,
    ladder,
    lobby,
    passed,
    pause,
    playing,
    reward,
    save_notice,
    settings,
    shop,
)

# Scene order: of two top-level elements with the same sortingOrder, the later draws on top.
SCREENS = [
    lobby,
    playing,
    failed,
    passed,
    reward,
    ladder,
    shop,
    coins,
    save_notice,
    flashes,
    frame_rate,
    pause,
    settings,
]
CEILING, FLOOR = 5.8, -4.2  # world heights of the tiles' faces
TILE_Y = 0.4  # where the level builder puts each tile's origin
# The lowest floor and highest ceiling any tile has, between the bottom edge and the bar on
# top. The camera stays at height 0 in both framings (the follower drops the character's
# height), so the play framing only leans sideways and the band never leaves the view.
VIEW_SIZE, VIEW_CENTRE = framing(*face_heights(tiles.TILES, TILE_Y), playing.TOP_BAND)


def hills(name, seed, base, rough, colour, order, factor):
    rnd = random.Random(seed)
    pts, x = [], -40.0
    while x < 90:
        pts.append([round(x, 2), round(base + rnd.uniform(-rough, rough), 2)])
        x += rnd.uniform(2.0, 3.5)
    pts += [[90.0, base], [90.0, base - 8], [-40.0, base - 8]]
    return {
        "name": name,
        "components": [
            {"type": "SpriteRenderer", "shape": "Polygon", "points": pts, "color": colour, "sortingOrder": order},
            {"type": "ParallaxLayer", "factor": factor},
        ],
    }


def outskirt(name, x0, x1, seed):
    """Rock bands beyond the level's ends, so the view never shows an empty edge."""
    rnd = random.Random(seed)
    out = []
    for kind, face, far, sign, layer in (
        ("Top", CEILING, CEILING + tiles.DEPTH, -1, "Ceiling"),
        ("Bottom", FLOOR, FLOOR - tiles.DEPTH, 1, "Default"),
    ):
        edge = jagged(x0, x1, face, sign, rnd)
        out.append(
            {
                "name": f"{name} {kind}",
                "children": [
                    {
                        "name": "Rock",
                        "components": [
                            {
                                "type": "SpriteRenderer",
                                "shape": "Polygon",
                                "points": edge + [[x1, far], [x0, far]],
                                "color": "#ffffff",
                                "sortingOrder": 0,
                            },
                            {"type": "RockPainter", "Place": kind},
                        ],
                    },
                    edge_line(edge),
                    {
                        "name": "Face",
                        "layer": layer,
                        "position": [(x0 + x1) / 2, (face + far) / 2],
                        "components": [{"type": "BoxCollider2D", "size": [x1 - x0, abs(far - face)], "friction": 0.6}],
                    },
                ],
            }
        )
    return out


def finish_line():
    """A checkered band from floor to ceiling: seen from the start of the last tile."""
    squares, y, row = [], FLOOR, 0
    while y < CEILING:
        for col in range(2):
            if (row + col) % 2 == 0:
                squares.append(
                    {
                        "name": f"Square {row} {col}",
                        "position": [col * 0.4 - 0.2, y + 0.2],
                        "components": [
                            {
                                "type": "SpriteRenderer",
                                "shape": "Box",
                                "size": [0.4, 0.4],
                                "color": "#ffffffd0",
                                "sortingOrder": 2,
                            }
                        ],
                    }
                )
        y += 0.4
        row += 1
    band = {
        "name": "Band",
        "components": [
            {
                "type": "SpriteRenderer",
                "shape": "Box",
                "size": [0.8, CEILING - FLOOR],
                "offset": [0, (CEILING + FLOOR) / 2],
                "color": "#1a1a2aa0",
                "sortingOrder": 1,
            }
        ],
        "children": squares,
    }
    return {"name": "Finish", "active": False, "children": [band]}


def world():
    # The first character's look paints the level until a character is chosen.
    design = characters.design_of("Spiderman")
    return [
        {
            "name": "Game",
            "components": [
                {
                    "type": "Game",
                    "GameConfiguration": "settings/GameConfiguration",
                    "AdSettings": "settings/Ads",
                    "GameManager": ref("GameManager", "GameManager"),
                    "LevelController": ref("LevelController", "LevelController"),
                }
            ],
        },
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
            "components": [
                {
                    "type": "GradientBackground",
                    "topColor": design["BackgroundTop"],
                    "bottomColor": design["BackgroundBottom"],
                }
            ],
        },
        {
            "name": "Distance",
            "children": [
                hills("Hills 1", 1, 1.6, 0.9, "#ffffff0d", -30, 0.7),
                hills("Hills 2", 2, -1.8, 0.6, "#00000024", -25, 0.45),
            ],
        },
        {
            "name": "LevelController",
            "components": [
                {
                    "type": "LevelController",
                    "configuration": "settings/GameConfiguration",
                    "levelsPrefabs": tiles.TEMPLATES,
                    "finishLine": ref("Finish"),
                    "BackgroundRenderer": ref("Sky", "GradientBackground"),
                    "LevelTileLength": 10,
                    "LevelDesignConfig": design,
                    "Scenery": [ref("Outskirts")],
                }
            ],
        },
        finish_line(),
        {
            "name": "Services",
            "components": [
                {"type": "RemoteConfigManager", "gameConfiguration": "settings/GameConfiguration"},
                {"type": "SocialInitController"},
                {
                    "type": "MobileDevelopingKit",
                    "DesignWidth": 1280,
                    "DesignHeight": 720,
                    "PlayStoreID": "com.quillfern.tumblewick",
                    "AppStoreID": "1543827096",
                    "StoreSettings": "settings/Store",
                    "CopiedToast": ref("Toast", "Toast"),
                },
            ],
        },
        {"name": "Outskirts", "children": outskirt("Before", -40.0, -4.5, 21) + outskirt("After", 45.5, 140.0, 22)},
    ]


def game_manager():
    return {
        "name": "GameManager",
        "components": [
            {
                "type": "GameManager",
                "configuration": "settings/GameConfiguration",
                "damageBlinkPanel": ref("Damage Flash", "BlinkPanel"),
                "cameraControl": ref("Main Camera", "CameraControl"),
                "levelController": ref("LevelController", "LevelController"),
                "LobbyScreen": ref("Lobby"),
                "levelNumberText": ref("Lobby/Level", "Text"),
                "LevelFailedScreen": ref("Failed"),
                "DeadText": ref("Failed/Dead", "Text"),
                "LevelProgressScreen": ref("Playing"),
                "LevelProgressImage": ref("Playing/Progress/Fill", "Image"),
                "LevelStartText": ref("Playing/From/Number", "Text"),
                "LevelFinishText": ref("Playing/To/Number", "Text"),
                "LevelPassedScreen": ref("Passed"),
                "levelPassedBlinkPanel": ref("Finish Flash", "BlinkPanel"),
                "LevelPassedText": ref("Passed/Title", "Text"),
                "PassedCoinsCounter": ref("Passed/Coins/Number", "CoinsAnimatedCounter"),
                "PassedFlipsCounter": ref("Passed/Flips/Number", "CoinsAnimatedCounter"),
                "PassedTriesCounter": ref("Passed/Tries/Number", "CoinsAnimatedCounter"),
                "questManager": ref("Lobby/Quests", "DailyQuestsManager"),
                "rewardGiver": ref("Reward", "RewardGiver"),
                "RatingEvent": ref("Lobby/Ladder", "RankingManager"),
                "RatingEventRewardScreen": ref("Ladder Result"),
                "ratingEventRewardGiver": ref("Ladder Result", "RatingEventRewardGiver"),
                "MainCanvas": ref("Popups"),
                "rateUsPopupPrefab": "templates/ui/rate_us",
                "ShopScreen": ref("Lobby/Shop Entry"),
                "CharacterPrefabs": characters.TEMPLATES,
            }
        ],
    }


def scene():
    # The rate-us popup is made under this, above every screen.
    popups = {
        "name": "Popups",
        "components": [
            {
                "type": "RectTransform",
                "anchorMin": [0, 0],
                "anchorMax": [1, 1],
                "sizeDelta": [0, 0],
                "anchoredPosition": [0, 0],
                "sortingOrder": 50,
            }
        ],
    }
    objects = world() + [game_manager()] + [o for screen in SCREENS for o in screen.build()] + [popups]
    return {"comment": "The game. Written by tools/main_scene.py.", "objects": objects}


def files():
    return reward.files() + shop.files() + [("scenes/Main", scene())]
