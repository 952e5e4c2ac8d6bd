#!/usr/bin/env python3
"""Writes assets/scenes/Main.json: the game scene with its level builder, session flow,
camera, backdrop and screens. Layout is in design pixels of a 1280x720 landscape screen
(anchors are fractions of the parent; 0,0 is the bottom left). Edit and run again rather
than editing the JSON by hand."""
import json
import os
import random

from make_tiles import edge_line, jagged

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "scenes", "Main.json")
CHARACTERS = ["spiderman", "stickman", "ninja", "blaze"]
TILES = 7
CEILING, FLOOR = 5.8, -4.2  # world heights of the tiles' faces
random.seed(11)

# Type sizes from the screen height: title 8 %, buttons and counters 5 %, secondary 3.5 %.
TITLE, COUNTER, SECONDARY = 58, 36, 25
INK = "#1d1530"
GOLD = "#f5b83d"
PANEL = "#121a30e8"


def rect(anchor_min, anchor_max=None, size=(0, 0), pos=(0, 0), pivot=None, order=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor_min),
         "anchorMax": list(anchor_max or anchor_min), "sizeDelta": list(size), "anchoredPosition": list(pos)}
    if pivot:
        r["pivot"] = list(pivot)
    if order is not None:
        r["sortingOrder"] = order
    return r


def full(order=None):
    return rect((0, 0), (1, 1), order=order)


def text(value, size, bold=False, color="#ffffff", shadow=True, align=None):
    t = {"type": "Text", "text": value, "fontSize": size, "bold": bold, "color": color, "shadow": shadow}
    if align:
        t["alignment"] = align
    return t


def hills(name, seed, base, rough, colour, order, factor):
    rnd = random.Random(seed)
    pts, x = [], -40.0
    while x < 90:
        pts.append([round(x, 2), round(base + rnd.uniform(-rough, rough), 2)])
        x += rnd.uniform(2.0, 3.5)
    pts += [[90.0, base], [90.0, base - 8], [-40.0, base - 8]]
    return {"name": name, "components": [
        {"type": "SpriteRenderer", "shape": "Polygon", "points": pts, "color": colour, "sortingOrder": order},
        {"type": "ParallaxLayer", "factor": factor}]}


def outskirt(name, x0, x1, seed):
    """Rock bands beyond the level's ends, so the view never shows an empty edge."""
    rnd = random.Random(seed)
    out = []
    for kind, face, far, sign, layer in (("Top", CEILING, CEILING + 4, -1, "Ceiling"),
                                         ("Bottom", FLOOR, FLOOR - 4, 1, "Default")):
        edge = jagged(x0, x1, face, sign, rnd)
        out.append({"name": f"{name} {kind}", "children": [
            {"name": "Rock", "components": [
                {"type": "SpriteRenderer", "shape": "Polygon", "points": edge + [[x1, far], [x0, far]],
                 "color": "#ffffff", "sortingOrder": 0},
                {"type": "RockPainter", "Place": kind}]},
            edge_line(edge),
            {"name": "Face", "layer": layer, "position": [(x0 + x1) / 2, (face + far) / 2], "components": [
                {"type": "BoxCollider2D", "size": [x1 - x0, abs(far - face)], "friction": 0.6}]}]})
    return out


def finish_line():
    """A checkered band from floor to ceiling: seen from the start of the last tile."""
    squares, y, row = [], FLOOR, 0
    while y < CEILING:
        for col in range(2):
            if (row + col) % 2 == 0:
                squares.append({"name": f"Square {row} {col}", "position": [col * 0.4 - 0.2, y + 0.2],
                                "components": [{"type": "SpriteRenderer", "shape": "Box", "size": [0.4, 0.4],
                                                "color": "#ffffffd0", "sortingOrder": 2}]})
        y += 0.4
        row += 1
    band = {"name": "Band", "components": [
        {"type": "SpriteRenderer", "shape": "Box", "size": [0.8, CEILING - FLOOR], "offset": [0, (CEILING + FLOOR) / 2],
         "color": "#1a1a2aa0", "sortingOrder": 1}], "children": squares}
    return {"name": "Finish", "active": False, "children": [band]}


def bar(name, y, width, extra=()):
    """A rounded progress track with a fill, named "Fill", in the accent colour."""
    fill = {"name": "Fill", "components": [
        rect((0, 0), (1, 1)), {"type": "Image", "color": GOLD, "cornerRadius": 11,
                                "fillMethod": "Horizontal", "fillAmount": 0, "raycastTarget": False}]}
    return {"name": name, "components": [rect((0.5, y), size=(width, 22)),
                                          {"type": "Image", "color": "#0c1226b0", "cornerRadius": 11,
                                           "raycastTarget": False}, *extra],
            "children": [fill]}


def badge(name, x, y):
    """A level number in a disc at one end of the progress bar."""
    return {"name": name, "components": [rect((0.5, y), size=(64, 64), pos=(x, 0)),
                                          {"type": "Image", "color": GOLD, "cornerRadius": 32, "raycastTarget": False}],
            "children": [{"name": "Number", "components": [rect((0, 0), (1, 1)),
                                                           text("1", 30, True, INK, False)]}]}


screens = [
    # Before the first touch: the level number and a hint that pulses once when shown.
    {"name": "Lobby", "components": [full(10)], "children": [
        {"name": "Level", "components": [rect((0.5, 0.86), size=(900, 84)), text("Level 1", TITLE, True),
                                         {"type": "TextPulseOnEnabled", "PulseScaleAmplitude": 0.12,
                                          "PulseTime": 0.35, "ShowDelay": 0.0, "Vibrate": False}]},
        {"name": "Hint", "components": [rect((0.5, 0.16), size=(900, 56)),
                                        text("Tap to start", COUNTER, False, "#e8ecf8"),
                                        {"type": "TextPulseOnEnabled", "PulseScaleAmplitude": 0.1,
                                         "PulseTime": 0.5, "ShowDelay": 0.35, "Vibrate": False}]},
    ]},
    # During play: the bar across the top between this level's number and the next one's.
    {"name": "Playing", "active": False, "components": [full(10)], "children": [
        bar("Progress", 0.93, 560),
        badge("From", -320, 0.93),
        badge("To", 320, 0.93),
    ]},
    {"name": "Failed", "active": False, "components": [full(20)], "children": [
        {"name": "Dim", "components": [full(), {"type": "Image", "color": "#05081000", "raycastTarget": False},
                                       {"type": "FadeIn", "FadeInTime": 0.3, "alpha": 0.45}]},
        {"name": "Title", "components": [rect((0.5, 0.58), size=(900, 84)), text("Ouch!", TITLE, True),
                                         {"type": "TextPulseOnEnabled", "PulseScaleAmplitude": 0.15,
                                          "PulseTime": 0.3, "ShowDelay": 0.1, "Vibrate": False}]},
        {"name": "Dead", "components": [rect((0.5, 0.46), size=(900, 50)),
                                        text("Try again in a moment", SECONDARY, False, "#d7def0")]},
    ]},
    {"name": "Passed", "active": False, "components": [full(20)], "children": [
        {"name": "Dim", "components": [full(), {"type": "Image", "color": "#05081000", "raycastTarget": False},
                                       {"type": "FadeIn", "FadeInTime": 0.25, "alpha": 0.3}]},
        {"name": "Title", "components": [rect((0.5, 0.6), size=(1000, 84)), text("Level 1 passed", TITLE, True),
                                         {"type": "TextPulseOnEnabled", "PulseScaleAmplitude": 0.15,
                                          "PulseTime": 0.35, "ShowDelay": 0.05, "Vibrate": True,
                                          "Target": "Passed/Next"}]},
        # The bar fills over the wait for the next level; the filler sits on the track, since
        # it hides its target during the delay.
        bar("Next", 0.47, 600, [{"type": "ProgressVisualizer", "Target": "Passed/Next/Fill",
                                 "StartDelay": 0.2, "ProgressFillTime": 1.6}]),
        {"name": "Coming", "components": [rect((0.5, 0.38), size=(900, 50)),
                                          text("Next level coming up", SECONDARY, False, "#d7def0")]},
    ]},
    # The balance, top right, on every screen.
    {"name": "Coins", "components": [rect((1, 1), size=(200, 56), pos=(-28, -26), pivot=(1, 1), order=15)],
     "children": [
         {"name": "Icon", "components": [rect((1, 0.5), size=(40, 40), pos=(-20, 0)),
                                         {"type": "Image", "color": GOLD, "cornerRadius": 20, "raycastTarget": False}],
          "children": [{"name": "Inner", "components": [rect((0.5, 0.5), size=(24, 24)),
                                                        {"type": "Image", "color": "#ffd75e", "cornerRadius": 12,
                                                         "raycastTarget": False}]}]},
         {"name": "Amount", "components": [rect((0, 0), (1, 1), pos=(-56, 0)),
                                           text("0", COUNTER, True, align="Right"),
                                           {"type": "CoinBalanceLabel"}]}]},
    # Flashes over everything: red for damage, white at the finish line.
    {"name": "Damage Flash", "components": [full(90), {"type": "Image", "color": "#ff2b2b00", "raycastTarget": False},
                                            {"type": "BlinkPanel", "image": "Damage Flash", "blinkDuration": 0.25}]},
    {"name": "Finish Flash", "components": [full(91), {"type": "Image", "color": "#ffffff00", "raycastTarget": False},
                                            {"type": "BlinkPanel", "image": "Finish Flash", "blinkDuration": 0.4}]},
    {"name": "Frame Rate", "components": [{"type": "FramerateControl", "TargetFPS": 60, "DisplayFPSCounter": False},
                                          {"type": "FrameReadoutToggle"}]},
]

spiderman = json.load(open(os.path.join(os.path.dirname(__file__), "..", "assets", "templates", "characters",
                                        "spiderman.json")))
design = spiderman["components"][0]["LevelDesign"]

objects = [
    {"name": "Game", "components": [{"type": "Game", "GameConfiguration": "settings/GameConfiguration",
                                     "GameManager": "GameManager", "LevelController": "LevelController"}]},
    {"name": "Main Camera", "position": [0, 0, -10], "components": [
        {"type": "Camera", "orthographicSize": 6.6, "backgroundColor": "#1b2a4a"},
        {"type": "CameraControl", "CameraOffset": [3.0, 0.8, 0], "OffSetChangeSpeed": 1.5}]},
    {"name": "Sky", "components": [{"type": "GradientBackground", "topColor": design["BackgroundTop"],
                                    "bottomColor": design["BackgroundBottom"]}]},
    {"name": "Distance", "children": [hills("Hills 1", 1, 1.6, 0.9, "#ffffff0d", -30, 0.7),
                                      hills("Hills 2", 2, -1.8, 0.6, "#00000024", -25, 0.45)]},
    {"name": "LevelController", "components": [
        {"type": "LevelController", "configuration": "settings/GameConfiguration",
         "levelsPrefabs": [f"templates/tiles/tile_{i}" for i in range(TILES)], "finishLine": "Finish",
         "BackgroundRenderer": "Sky", "LevelTileLength": 10, "LevelDesignConfig": design}]},
    finish_line(),
    {"name": "Outskirts", "children": outskirt("Before", -40.0, -4.5, 21) + outskirt("After", 45.5, 140.0, 22)},
    {"name": "GameManager", "components": [
        {"type": "GameManager", "configuration": "settings/GameConfiguration", "damageBlinkPanel": "Damage Flash",
         "cameraControl": "Main Camera", "levelController": "LevelController", "LobbyScreen": "Lobby",
         "levelNumberText": "Lobby/Level", "LevelFailedScreen": "Failed", "DeadText": "Failed/Dead",
         "LevelProgressScreen": "Playing", "LevelProgressImage": "Playing/Progress/Fill",
         "LevelStartText": "Playing/From/Number", "LevelFinishText": "Playing/To/Number",
         "LevelPassedScreen": "Passed", "levelPassedBlinkPanel": "Finish Flash", "LevelPassedText": "Passed/Title",
         "CharacterPrefabs": [f"templates/characters/{c}" for c in CHARACTERS]}]},
] + screens

with open(OUT, "w") as f:
    json.dump({"comment": "The game. Written by tools/make_main.py.", "objects": objects}, f, indent=1)
    f.write("\n")
