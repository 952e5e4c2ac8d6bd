"""A completed daily quest: its reward counts up, and collecting sends coins flying to the
balance. With a video ready the main button doubles the reward and a second one collects."""
from scenegen.refs import ref
from scenegen.ui import (
    COUNTER,
    GOLD,
    PORTRAIT,
    SOLID_PANEL,
    SECONDARY,
    TITLE,
    button,
    coin_icon,
    dim,
    full,
    pose,
    pulse,
    rect,
    shape_layout,
    text,
)

MANAGER = ref("GameManager")


def screen():
    panel = {
        "name": "Panel",
        "components": [
            rect((0.5, 0.5), size=(760, 470), pos=(0, -10)),
            image_panel(),
            # Scaled up in portrait, where the interface scale is lowest.
            shape_layout(pose(PORTRAIT, (0.5, 0.5), size=(760, 470), pos=(0, -10), scale=1.4)),
        ],
        "children": [
            {
                "name": "Title",
                "components": [
                    rect((0.5, 1), size=(700, 70), pos=(0, -62)),
                    text("Quest complete!", size=TITLE - 6, bold=True),
                    pulse(amplitude=0.12, time=0.3, delay=0.05),
                ],
            },
            {
                "name": "Quest",
                "components": [
                    rect((0.5, 1), size=(700, 44), pos=(0, -122)),
                    text("Complete 15 levels", size=SECONDARY + 2, color="#d7def0"),
                ],
            },
            {
                "name": "Amount",
                "components": [
                    # The number ends 16 right of the middle and the coin follows it: a two- or
                    # three-digit reward and its coin sit centred together.
                    rect((0.5, 0.5), size=(300, 80), pos=(-134, 32)),
                    text("0", size=TITLE + 6, bold=True, color=GOLD, align="Right"),
                    {"type": "CoinsAnimatedCounter", "CountTime": 0.6},
                ],
                "children": [
                    coin_icon(name="Coin", anchor=(1, 0.5), pos=(40, 0), size=56),
                    {"name": "Spawner", "components": [rect((1, 0.5), size=(10, 10), pos=(40, 0)), spawner()]},
                ],
            },
            button(
                name="Main",
                anchor=(0.5, 0),
                pos=(0, 138),
                size=(400, 90),
                label="Double Reward",
                label_size=COUNTER,
                target=MANAGER,
                component="GameManager",
                action="ReleaseDoubleReward",
            ),
            button(
                name="Collect",
                anchor=(0.5, 0),
                pos=(0, 54),
                size=(260, 66),
                label="Collect",
                label_size=SECONDARY + 1,
                target=MANAGER,
                component="GameManager",
                action="ReleaseReward",
                primary=False,
            ),
        ],
    }
    return {
        "name": "Reward",
        "active": False,
        "components": [
            full(order=30),
            {
                "type": "RewardGiver",
                "CoinsSpawner": ref("Reward/Panel/Amount/Spawner", "RewardCoinsSpawner"),
                "CoinsBalance": ref("Coins/Amount", "CoinsCounter"),
                "CoinsFreezeTime": 0.55,
                "CoinsAnimationTime": 0.7,
                "QuestNameText": ref("Reward/Panel/Quest", "Text"),
                "RewardCounter": ref("Reward/Panel/Amount", "CoinsAnimatedCounter"),
                "CollectButton": ref("Reward/Panel/Collect"),
                "MainButtonText": ref("Reward/Panel/Main/Label", "Text"),
                "QuestPanel": ref("Lobby/Quests", "QuestPanelRefresh"),
            },
        ],
        "children": [dim(fade_time=0.25, alpha=0.55, block=True), panel],
    }


def image_panel():
    return {"type": "Image", "color": SOLID_PANEL, "cornerRadius": 28}


def spawner():
    return {
        "type": "RewardCoinsSpawner",
        "CoinsPrefab": "templates/effects/reward_coin",
        "SpawnRadius": 70,
        "FlyPoint": ref("Coins/Icon"),
        "ParentCanvas": ref("Reward Coins"),
        "MaxIcons": 500,
    }


def flying_coin():
    """One icon of a payout: held a moment, then flown to the balance."""
    coin = coin_icon(name="Reward Coin", anchor=(0, 0), size=40)
    coin["components"].append({"type": "RewardCoin", "FlyDelay": 0.15, "FlyTime": 0.55, "FlyRandomDelta": 0.35})
    return {"name": coin["name"], "comment": "Written by tools/screens/reward.py.", **coin}


def build():
    # The icons fly above every screen and popup (the rate-us one opens as they go), under
    # the balance they land on, and outlive the reward screen that closes as they go.
    return [screen(), {"name": "Reward Coins", "components": [full(order=55)]}]


def files():
    return [("templates/effects/reward_coin", flying_coin())]
