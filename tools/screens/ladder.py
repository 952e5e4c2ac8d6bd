"""The daily ladder: its live standings on the lobby's right (shown once enough levels were
passed today), and the result screen of a won event with its prize."""
from scenegen.refs import ref
from scenegen.ui import (
    COUNTER,
    GOLD,
    PANEL,
    PORTRAIT,
    SOLID_PANEL,
    SECONDARY,
    TITLE,
    button,
    coin_icon,
    dim,
    full,
    image,
    pose,
    pulse,
    rect,
    shape_layout,
    text,
)

ROWS = 8
LIVE_ROW = 31
LIVE_SIZE = (440, 112 + ROWS * LIVE_ROW)
RESULT_ROW = 38
PORTRAIT_RESULT_HEIGHT, PORTRAIT_RESULT_SCALE = 130 + ROWS * RESULT_ROW + 290, 1.6


def row(path, i, height, top, width, size):
    """Row i (0-based): "N. Name" on the left, the rating on the right."""
    name = f"Row {i + 1}"
    return {
        "name": name,
        "components": [
            rect((0, 1), size=(width, height), pos=(20, top - i * height), pivot=(0, 1)),
            {
                "type": "PlayerUIElement",
                "NameText": ref(f"{path}/{name}/Name", "Text"),
                "RatingText": ref(f"{path}/{name}/Rating", "Text"),
            },
        ],
        "children": [
            {
                "name": "Name",
                "components": [
                    rect((0, 0), (1, 1), size=(-70, 0), pos=(-35, 0)),
                    text(f"{i + 1}. Rival", size=size, align="Left"),
                ],
            },
            {
                "name": "Rating",
                "components": [
                    rect((1, 0.5), size=(70, height), pivot=(1, 0.5)),
                    text("0", size=size, bold=True, align="Right"),
                ],
            },
        ],
    }


def marker(name, top_row, rows, height, top, x, colour, width=118):
    """A bracket beside the prize places with what they are worth."""
    centre = top - (top_row + rows / 2) * height
    return {
        "name": name,
        "components": [rect((0, 1), size=(width, rows * height - 6), pos=(x, centre), pivot=(0, 0.5))],
        "children": [
            {"name": "Edge", "components": [rect((0, 0), (0, 1), size=(4, 0), pos=(2, 0)), image(colour, radius=2)]},
            {
                "name": "Text",
                "components": [
                    rect((0, 0), (1, 1), size=(-12, 0), pos=(6, 0)),
                    text("to Rank 2", size=SECONDARY - 7, bold=True, color=colour, shadow=False, align="Left"),
                ],
            },
        ],
    }


def entry(margin, layout):
    """The live standings, `margin` from the right edge; `layout` is the lobby's ShapeLayout
    for the panel on narrower screens."""
    path = "Lobby/Ladder"
    top = -92
    rows = [row(path, i, LIVE_ROW, top, 290, SECONDARY - 4) for i in range(ROWS)]
    return {
        "name": "Ladder",
        "active": False,
        "components": [
            rect((1, 0), size=LIVE_SIZE, pos=(-margin, 380), pivot=(1, 0.5)),
            image(PANEL, radius=22),
            layout,
            {
                "type": "RankingManager",
                "configuration": "settings/GameConfiguration",
                "RankText": ref(f"{path}/Rank", "Text"),
                "Rank2Text": ref(f"{path}/First/Text", "Text"),
                "Rank3Text": ref(f"{path}/Podium/Text", "Text"),
                "RankingTimerText": ref(f"{path}/Timer", "Text"),
                "PlayersRoster": [ref(f"{path}/Row {i + 1}", "PlayerUIElement") for i in range(ROWS)],
                "RatingEventRewardRankText": ref("Ladder Result/Panel/Change", "Text"),
                "rewardRosterRank1Text": ref("Ladder Result/Panel/First/Text", "Text"),
                "rewardRosterRank2Text": ref("Ladder Result/Panel/Podium/Text", "Text"),
                "FinishedEventPlayersRoster": [
                    ref(f"Ladder Result/Panel/Row {i + 1}", "PlayerUIElement") for i in range(ROWS)
                ],
            },
        ],
        "children": [
            {
                "name": "Title",
                "components": [
                    rect((0, 1), size=(240, 40), pos=(20, -16), pivot=(0, 1)),
                    text("Daily ladder", size=SECONDARY + 3, bold=True, align="Left"),
                ],
            },
            {
                "name": "Rank",
                "components": [
                    rect((1, 1), size=(160, 40), pos=(-20, -16), pivot=(1, 1)),
                    text("Rank 1", size=SECONDARY + 3, bold=True, color=GOLD, align="Right"),
                ],
            },
            {
                "name": "Timer",
                "components": [
                    rect((0, 1), size=(300, 28), pos=(20, -52), pivot=(0, 1)),
                    text("Rank up in 23h 59m", size=SECONDARY - 6, color="#aab4cc", shadow=False, align="Left"),
                ],
            },
            *rows,
            marker("First", 0, 1, LIVE_ROW, top, 312, GOLD, 126),
            marker("Podium", 1, 3, LIVE_ROW, top, 312, "#cfd8ea", 126),
        ],
    }


def with_pose(element, *poses):
    """The element with a ShapeLayout of these poses added to its components."""
    element["components"].append(shape_layout(*poses))
    return element


def result_screen():
    path = "Ladder Result/Panel"
    top = -96
    rows = [row(path, i, RESULT_ROW, top, 330, SECONDARY - 2) for i in range(ROWS)]
    spawner = {
        "type": "RewardCoinsSpawner",
        "CoinsPrefab": "templates/effects/reward_coin",
        "SpawnRadius": 70,
        "FlyPoint": ref("Coins/Icon"),
        "ParentCanvas": ref("Reward Coins"),
        "MaxIcons": 500,
    }
    panel = {
        "name": "Panel",
        "components": [
            rect((0.5, 0.5), size=(960, 130 + ROWS * RESULT_ROW), pos=(0, -12)),
            # In portrait the rank, prize and button go under the standings, on a narrower
            # panel scaled up so the smallest words stay readable.
            shape_layout(
                pose(
                    PORTRAIT, (0.5, 0.5), size=(560, PORTRAIT_RESULT_HEIGHT), pos=(0, -12), scale=PORTRAIT_RESULT_SCALE
                )
            ),
            {"type": "Image", "color": SOLID_PANEL, "cornerRadius": 28},
        ],
        "children": [
            {
                "name": "Title",
                "components": [
                    rect((0.5, 1), size=(900, 64), pos=(0, -50)),
                    shape_layout(pose(PORTRAIT, (0.5, 1), size=(540, 64), pos=(0, -50))),
                    text("Ladder finished!", size=TITLE - 8, bold=True),
                    pulse(amplitude=0.12, time=0.3, delay=0.05),
                ],
            },
            *rows,
            marker("First", 0, 1, RESULT_ROW, top, 362, GOLD, 150),
            marker("Podium", 1, 3, RESULT_ROW, top, 362, "#cfd8ea", 150),
            {
                "name": "Change",
                "components": [
                    rect((0.5, 0.5), size=(400, 64), pos=(230, 90)),
                    shape_layout(pose(PORTRAIT, (0.5, 0), size=(400, 64), pos=(0, 245))),
                    text("Rank 1 > 3", size=TITLE - 10, bold=True, color=GOLD),
                ],
            },
            {
                "name": "Amount",
                "components": [
                    rect((0.5, 0.5), size=(220, 80), pos=(200, -10)),
                    shape_layout(pose(PORTRAIT, (0.5, 0), size=(220, 80), pos=(-30, 170))),
                    text("0", size=TITLE, bold=True, color=GOLD, align="Right"),
                    {"type": "CoinsAnimatedCounter", "CountTime": 0.6},
                ],
                "children": [
                    coin_icon(name="Coin", anchor=(1, 0.5), pos=(40, 0), size=56),
                    {"name": "Spawner", "components": [rect((1, 0.5), size=(10, 10), pos=(40, 0)), spawner]},
                ],
            },
            with_pose(
                button(
                    name="Collect",
                    anchor=(0.5, 0.5),
                    pos=(230, -130),
                    size=(340, 90),
                    label="Collect",
                    label_size=COUNTER,
                    target=ref("GameManager"),
                    component="GameManager",
                    action="ReleaseRatingEventReward",
                ),
                pose(PORTRAIT, (0.5, 0), size=(340, 90), pos=(0, 70)),
            ),
        ],
    }
    return {
        "name": "Ladder Result",
        "active": False,
        "components": [
            full(order=30),
            {
                "type": "RatingEventRewardGiver",
                "rankingManager": ref("Lobby/Ladder", "RankingManager"),
                "CoinsSpawner": ref("Ladder Result/Panel/Amount/Spawner", "RewardCoinsSpawner"),
                "CoinsBalance": ref("Coins/Amount", "CoinsCounter"),
                "CoinsFreezeTime": 0.55,
                "CoinsAnimationTime": 0.7,
                "RewardAmount": 100,
                "RewardCounter": ref("Ladder Result/Panel/Amount", "CoinsAnimatedCounter"),
            },
        ],
        "children": [dim(fade_time=0.25, alpha=0.55, block=True), panel],
    }


def build():
    return [result_screen()]
