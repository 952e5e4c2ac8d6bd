"""Before the first touch: the level number, a hint that pulses once when shown, the daily
quests on the left and the daily ladder on the right, clear of the character on its rope."""
from scenegen.refs import ref
from screens import ladder, settings, shop
from scenegen.ui import (
    PORTRAIT,
    COUNTER,
    GOLD,
    PANEL,
    SECONDARY,
    TITLE,
    coin_icon,
    full,
    image,
    pose,
    pulse,
    rect,
    shape_layout,
    text,
)

# The side panels on narrower screens. Near 4:3 both stack on the left, so the character on
# its rope, right of the middle, stays clear; in portrait the ladder takes the sky above the
# level and the quests the floor below, scaled so the smallest line (18 design pixels) is 16
# window pixels or more where the interface scale is at its lowest (0.64 at 720x1280).
NARROW, NARROW_SCALE, NARROW_MARGIN = 1.5, 0.85, 20
PORTRAIT_SCALE = 1.4
SIDE_MARGIN = 28

ROW_HEIGHT = 78
QUESTS_SIZE = (400, 96 + 3 * ROW_HEIGHT)


def quest_row(i):
    """Row i (1..3): the description, the reward beside a coin, and a progress bar."""
    y = -84 - (i - 1) * ROW_HEIGHT
    fill = {
        "name": "Fill",
        "components": [
            rect((0, 0), (1, 1)),
            {
                "type": "Image",
                "color": GOLD,
                "cornerRadius": 6,
                "fillMethod": "Horizontal",
                "fillAmount": 0,
                "raycastTarget": False,
            },
        ],
    }
    return {
        "name": f"Quest {i}",
        "components": [rect((0, 1), (1, 1), size=(-32, ROW_HEIGHT - 8), pos=(0, y), pivot=(0.5, 1))],
        "children": [
            {
                "name": "Name",
                "components": [
                    rect((0, 1), (1, 1), size=(-96, 32), pos=(-48, -4), pivot=(0.5, 1)),
                    text("Complete 15 levels", size=SECONDARY - 3, align="Left"),
                ],
            },
            {
                "name": "Reward",
                "components": [
                    rect((1, 1), size=(80, 32), pos=(-32, -4), pivot=(1, 1)),
                    text("20", size=SECONDARY - 1, bold=True, color=GOLD, align="Right"),
                ],
            },
            coin_icon(name="Coin", anchor=(1, 1), pos=(-14, -20), size=22),
            {
                "name": "Bar",
                "components": [
                    rect((0, 0), (1, 0), size=(0, 12), pos=(0, 14), pivot=(0.5, 0)),
                    image("#0c1226c0", radius=6),
                ],
                "children": [fill],
            },
        ],
    }


def quests():
    rows = [quest_row(i) for i in (1, 2, 3)]
    refs = {"ExpirationText": ref("Lobby/Quests/Expires", "Text")}
    for i in (1, 2, 3):
        refs[f"Quest{i}NameText"] = ref(f"Lobby/Quests/Quest {i}/Name", "Text")
        refs[f"Quest{i}RewardText"] = ref(f"Lobby/Quests/Quest {i}/Reward", "Text")
        refs[f"Quest{i}ProgressImage"] = ref(f"Lobby/Quests/Quest {i}/Bar/Fill", "Image")
    return {
        "name": "Quests",
        "components": [
            rect((0, 0), size=QUESTS_SIZE, pos=(SIDE_MARGIN, 380), pivot=(0, 0.5)),
            image(PANEL, radius=22),
            shape_layout(
                pose(NARROW, (0, 1), size=QUESTS_SIZE, pos=(NARROW_MARGIN, -24), pivot=(0, 1), scale=NARROW_SCALE),
                pose(PORTRAIT, (0.5, 0), size=QUESTS_SIZE, pos=(0, 170), pivot=(0.5, 0), scale=PORTRAIT_SCALE),
            ),
            {"type": "DailyQuestsManager", **refs},
            # The manager fills the rows once; this brings them up to date each time the lobby shows.
            {"type": "QuestPanelRefresh", "Quests": ref("Lobby/Quests", "DailyQuestsManager")},
        ],
        "children": [
            {
                "name": "Title",
                "components": [
                    rect((0, 1), size=(240, 40), pos=(20, -16), pivot=(0, 1)),
                    text("Daily quests", size=SECONDARY + 3, bold=True, align="Left"),
                ],
            },
            {
                "name": "Expires",
                "components": [
                    rect((0, 1), size=(240, 28), pos=(20, -52), pivot=(0, 1)),
                    text("Expire in 23h 59m", size=SECONDARY - 6, color="#aab4cc", shadow=False, align="Left"),
                ],
            },
            *rows,
        ],
    }


def build():
    return [
        {
            "name": "Lobby",
            "components": [full(order=10)],
            "children": [
                {
                    "name": "Level",
                    "components": [
                        # No wider than "Level 1000": the panels beside it near 4:3 stay clear.
                        rect((0.5, 1), size=(400, 84), pos=(0, -101)),
                        text("Level 1", size=TITLE, bold=True),
                        pulse(amplitude=0.12, time=0.35, delay=0.0),
                    ],
                },
                {
                    "name": "Hint",
                    "components": [
                        rect((0.5, 0), size=(560, 56), pos=(0, 115)),
                        text("Tap to start", size=COUNTER, color="#e8ecf8"),
                        pulse(amplitude=0.1, time=0.5, delay=0.35),
                        # How to swing, until the player has let go of a first rope.
                        {"type": "FirstSwingHint"},
                    ],
                },
                quests(),
                ladder.entry(
                    SIDE_MARGIN,
                    shape_layout(
                        # Under the quests near 4:3, above the level in portrait.
                        pose(
                            NARROW,
                            (0, 0),
                            size=ladder.LIVE_SIZE,
                            pos=(NARROW_MARGIN, 150),
                            pivot=(0, 0),
                            scale=NARROW_SCALE,
                        ),
                        pose(
                            PORTRAIT,
                            (0.5, 1),
                            size=ladder.LIVE_SIZE,
                            pos=(0, -170),
                            pivot=(0.5, 1),
                            scale=PORTRAIT_SCALE,
                        ),
                    ),
                ),
                *shop.entry(),
                settings.gear(),
            ],
        }
    ]
