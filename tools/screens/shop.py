"""The character shop: its entry on the lobby (shown once the shop unlocks), the shop screen
with a card per character drawn as it plays, the price of the next unlock and the unlock
effect; the not-enough-coins hint; sharing's toast and the rate-us popup."""
import characters
from scenegen.refs import ref
from scenegen.ui import (
    COUNTER,
    GOLD,
    INK,
    SECONDARY,
    PORTRAIT,
    SOLID_PANEL,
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

CARD_W, CARD_H, GAP = 210, 300, 24
# In portrait the cards stand two to a row in a narrower panel scaled up, so a card's words
# stay readable where the interface scale is lowest.
COLUMNS, ROW_GAP, PORTRAIT_SCALE = 2, 24, 1.55
# Where the unlock effect and the not-enough-coins hint show: under the cards, above the price.
SPOT_HEIGHT = 96


def rows(count):
    return -(-count // COLUMNS)


def portrait_panel_height(count):
    return 200 + rows(count) * (CARD_H + ROW_GAP)


def portrait_card_pos(i, count):
    col, row = i % COLUMNS, i // COLUMNS
    top = portrait_panel_height(count) / 2 - 120  # below the title
    return ((col - (COLUMNS - 1) / 2) * (CARD_W + GAP), top - CARD_H / 2 - row * (CARD_H + ROW_GAP))


# Free from the start: the character a new player plays, and the one a product falls back to.
FREE = {"Spiderman", "Stickman"}


def card(i, c, count):
    name, path = c["Name"], f"Shop/Panel/Card {i + 1}"
    x = (i - (count - 1) / 2) * (CARD_W + GAP)
    template = characters.TEMPLATES[i]
    face = lambda state, colour, action: {  # noqa: E731 - a card face is an image and a button
        "name": state,
        "components": [
            rect((0, 0), (1, 1)),
            {"type": "Image", "color": colour, "cornerRadius": 20},
            {"type": "Button", "target": ref(path), "component": "StuffToBuy", "action": action},
        ],
    }
    return {
        "name": f"Card {i + 1}",
        "components": [
            rect((0.5, 0.5), size=(CARD_W, CARD_H), pos=(x, 10)),
            shape_layout(pose(PORTRAIT, (0.5, 0.5), size=(CARD_W, CARD_H), pos=portrait_card_pos(i, count))),
            {
                "type": "StuffToBuy",
                "Name": name,
                "isLockedByDefault": name not in FREE,
                "shopManager": ref("Shop", "ShopManager"),
                "LockedStateImage": ref(f"{path}/Locked", "Image"),
                "UnlockedStateImage": ref(f"{path}/Unlocked", "Image"),
                "HintPrefab": "templates/effects/not_enough_coins",
                "ParentTransform": ref("Shop/Panel/Spot"),
                "SurpriseAnimator": ref("Shop", "SupriseUnlockAnimator"),
                "StuffProduct": ref(path, "CharacterProduct"),
                "SelectedMark": ref(f"{path}/Selected"),
                "LockedMark": ref(f"{path}/Lock"),
            },
            {"type": "CharacterProduct", "CharacterName": name},
        ],
        "children": [
            face("Locked", "#161e36", "BuyStuff"),
            face("Unlocked", "#24335c", "ExecuteStuff"),
            {
                "name": "Preview",
                "components": [
                    rect((0, 1), (1, 1), size=(0, 210), pos=(0, -8), pivot=(0.5, 1)),
                    {"type": "TemplatePreview", "source": template, "padding": 0.06},
                ],
            },
            {
                "name": "Name",
                "components": [
                    rect((0, 0), (1, 0), size=(0, 36), pos=(0, 52), pivot=(0.5, 0)),
                    text(c.get("Title", name), size=SECONDARY, bold=True),
                ],
            },
            {
                "name": "Lock",
                "components": [rect((0, 1), (1, 1), size=(0, 206), pivot=(0.5, 1)), image("#0a0f1ca8", radius=20)],
                "children": [
                    {
                        "name": "Pill",
                        "components": [rect((0.5, 0.5), size=(120, 40)), image("#05081099", radius=20)],
                        "children": [
                            {
                                "name": "Text",
                                "components": [
                                    rect((0, 0), (1, 1)),
                                    text("Locked", size=SECONDARY - 5, bold=True, color="#cfd8ea", shadow=False),
                                ],
                            }
                        ],
                    }
                ],
            },
            {
                "name": "Selected",
                "active": False,
                "components": [rect((0.5, 0), size=(150, 34), pos=(0, 14)), image(GOLD, radius=17)],
                "children": [
                    {
                        "name": "Text",
                        "components": [
                            rect((0, 0), (1, 1)),
                            text("Playing", size=SECONDARY - 5, bold=True, color=INK, shadow=False),
                        ],
                    }
                ],
            },
        ],
    }


def shop_screen():
    count = len(characters.CHARACTERS)
    cards = [card(i, c, count) for i, c in enumerate(characters.CHARACTERS)]
    spot = {
        "name": "Spot",
        "components": [rect((0.5, 0), size=(700, 70), pos=(0, SPOT_HEIGHT))],
    }
    burst = {
        "name": "Unlocked",
        "active": False,
        "components": [
            # Between the cards and the price line: over neither.
            rect((0.5, 0), size=(700, 70), pos=(0, SPOT_HEIGHT)),
            text("Unlocked!", size=TITLE - 6, bold=True, color=GOLD),
            pulse(amplitude=0.25, time=0.4, delay=0.0),
            {"type": "DelayedDisabler", "disableTime": 1.2},
        ],
    }
    panel = {
        "name": "Panel",
        "components": [
            rect((0.5, 0.5), size=(1080, 560), pos=(0, -16)),
            {"type": "Image", "color": SOLID_PANEL, "cornerRadius": 28},
            shape_layout(
                pose(PORTRAIT, (0.5, 0.5), size=(560, portrait_panel_height(count)), pos=(0, -16), scale=PORTRAIT_SCALE)
            ),
        ],
        "children": [
            {
                "name": "Title",
                "components": [
                    rect((0.5, 1), size=(600, 64), pos=(0, -46)),
                    # Left of the Back button on the narrower panel.
                    shape_layout(pose(PORTRAIT, (0.5, 1), size=(400, 64), pos=(-70, -46))),
                    text("Characters", size=TITLE - 8, bold=True),
                ],
            },
            *cards,
            {
                "name": "Next",
                "components": [
                    rect((0.5, 0), size=(520, 44), pos=(-30, 34)),
                    # The narrower panel: the line moves left to stay on it.
                    shape_layout(pose(PORTRAIT, (0.5, 0), size=(520, 44), pos=(-120, 34))),
                ],
                "children": [
                    {
                        "name": "Label",
                        "components": [
                            # Right-aligned, ending where it always did; no wider than its words.
                            rect((1, 0), (1, 1), size=(360, 0), pos=(-76, 0), pivot=(1, 0.5)),
                            text("Unlock a character for", size=SECONDARY, color="#d7def0", align="Right"),
                        ],
                    },
                    {
                        "name": "Price",
                        "components": [
                            # Wide enough for "Not for sale" on one line; the left edge stays.
                            rect((1, 0.5), size=(240, 44), pos=(100, 0)),
                            text("500", size=COUNTER, bold=True, color=GOLD, align="Left"),
                        ],
                        "children": [coin_icon(name="Coin", anchor=(0, 0.5), pos=(-18, 0), size=30)],
                    },
                ],
            },
            button(
                name="Back",
                anchor=(1, 1),
                pos=(-78, -46),
                size=(120, 56),
                label="Back",
                label_size=SECONDARY,
                target=ref("Shop"),
                component="ScreenSwitch",
                action="Switch",
                primary=False,
            ),
            spot,
            burst,
        ],
    }
    return {
        "name": "Shop",
        "active": False,
        "components": [
            full(order=30),
            {
                "type": "ShopManager",
                "configuration": "settings/GameConfiguration",
                "stuffToBuyList": [ref(f"Shop/Panel/Card {i + 1}", "StuffToBuy") for i in range(count)],
                "BuyStuffLabel": ref("Shop/Panel/Next"),
                "NextStuffButtonText": ref("Shop/Panel/Next/Price", "Text"),
                "LobbyScreen": ref("Lobby"),
            },
            {"type": "SupriseUnlockAnimator", "VFX": ref("Shop/Panel/Unlocked")},
            {"type": "ScreenSwitch", "From": ref("Shop"), "To": ref("Lobby")},
        ],
        "children": [dim(fade_time=0.2, alpha=0.6, block=True), panel],
    }


def entry():
    """The lobby's way into the shop, bottom left; and sharing beside it."""
    return [
        {
            "name": "Shop Entry",
            "active": False,
            "components": [
                rect((0, 0), size=(180, 72), pos=(118, 64)),
                {"type": "Image", "color": GOLD, "cornerRadius": 36},
                {"type": "Button", "target": ref("Lobby/Shop Entry"), "component": "ScreenSwitch", "action": "Switch"},
                {"type": "ScreenSwitch", "From": ref("Lobby"), "To": ref("Shop")},
            ],
            "children": [
                {
                    "name": "Label",
                    "components": [
                        rect((0, 0), (1, 1)),
                        text("Shop", size=COUNTER - 4, bold=True, color=INK, shadow=False),
                    ],
                }
            ],
        },
        {
            "name": "Share",
            "components": [
                rect((1, 0), size=(150, 60), pos=(-103, 58)),
                {"type": "Image", "color": "#26304e", "cornerRadius": 30},
                {"type": "Button", "target": ref("Services"), "component": "MobileDevelopingKit", "action": "Share"},
            ],
            "children": [
                {
                    "name": "Label",
                    "components": [
                        rect((0, 0), (1, 1)),
                        text("Share", size=SECONDARY, bold=True, color="#f5d27a", shadow=False),
                    ],
                }
            ],
        },
    ]


def toast():
    return {
        "name": "Toast",
        "active": False,
        "components": [
            # Top right under the balance: clear of "Tap to start", the lobby's panels and its
            # buttons at every window shape.
            rect((1, 1), size=(360, 56), pos=(-28, -96), pivot=(1, 1), order=70),
            image("#05081099", radius=28),
            {"type": "Toast", "Label": ref("Toast/Text", "Text"), "ShowTime": 1.5},
        ],
        "children": [
            {
                "name": "Text",
                "components": [
                    rect((0, 0), (1, 1)),
                    text("Copied to clipboard", size=SECONDARY, bold=True, shadow=False),
                ],
            }
        ],
    }


def hint():
    """Rises and fades where the player tapped a card they cannot afford yet."""
    return {
        "name": "Not Enough Coins",
        "comment": "Written by tools/screens/shop.py.",
        "components": [
            # On the shop's spot under the cards and above the price line: it rises a little
            # there and fades.
            rect((0.5, 0.5), size=(520, 44), pos=(0, 0)),
            text("Not enough coins yet", size=SECONDARY + 3, bold=True, color="#ff8a8a"),
            {"type": "AnimatedHint", "FlyTime": 1.0, "FlyHeight": 24, "AlphaDelay": 0.6, "AlphaTime": 0.5},
        ],
    }


def rate_us():
    """Five stars; the taps fill them, and the answer decides what comes next."""
    stars = []
    for k in range(1, 6):
        x = (k - 3) * 92
        stars.append(
            {
                "name": f"Star {k}",
                "components": [
                    rect((0.5, 0.5), size=(84, 84), pos=(x, 10)),
                    {"type": "Image", "color": "#ffffff01"},
                    {"type": "Button", "target": ".", "component": "RateUsManager", "action": f"Fill{k}Star"},
                ],
                "children": [
                    {
                        "name": "Empty",
                        "components": [
                            rect((0, 0), (1, 1)),
                            text("\u2605", size=76, color="#3a4466", shadow=False),
                        ],
                    },
                    {
                        "name": "Filled",
                        "active": False,
                        "components": [
                            rect((0, 0), (1, 1)),
                            {"type": "Image", "color": "#00000000", "raycastTarget": False},
                            text("\u2605", size=76, color=GOLD, shadow=False),
                        ],
                    },
                ],
            }
        )
    manager = {
        "type": "RateUsManager",
        "PopupText": ref("Panel/Message", "Text"),
        "DestroyDelay": 1.2,
        "StoreSettings": "settings/Store",
    }
    for k in range(1, 6):
        manager[f"star{k}"] = ref(f"Panel/Star {k}", "Image")
        manager[f"star{k}_filled"] = ref(f"Panel/Star {k}/Filled", "Image")
    panel = {
        "name": "Panel",
        # Low on the screen, so a payout's coins flying from the middle to the balance top right
        # stay in view above it.
        "components": [
            rect((0.5, 0), size=(640, 400), pos=(0, 28), pivot=(0.5, 0)),
            {"type": "Image", "color": SOLID_PANEL, "cornerRadius": 28},
            shape_layout(pose(PORTRAIT, (0.5, 0), size=(640, 400), pos=(0, 200), pivot=(0.5, 0), scale=1.6)),
        ],
        "children": [
            {
                "name": "Title",
                "components": [
                    rect((0.5, 1), size=(560, 60), pos=(0, -52)),
                    text("Enjoying Tumblewick?", size=TITLE - 16, bold=True),
                ],
            },
            {
                "name": "Message",
                "components": [
                    rect((0.5, 1), size=(560, 40), pos=(0, -104)),
                    text("Tap a star to rate the game", size=SECONDARY + 4, color="#d7def0"),
                ],
            },
            *stars,
            # The way out without an answer: a popup must never hold the game until rated.
            button(
                name="Not Now",
                anchor=(0.5, 0),
                pos=(0, 62),
                size=(280, 72),
                label="Not now",
                label_size=30,
                target=".",
                component="RateUsManager",
                action="NotNow",
                primary=False,
            ),
        ],
    }
    return {
        "name": "Rate Us",
        "comment": "Written by tools/screens/shop.py.",
        "components": [full(order=50), manager],
        "children": [dim(fade_time=0.2, alpha=0.4, block=True), panel],
    }


def build():
    return [shop_screen(), toast()]


def files():
    return [("templates/effects/not_enough_coins", hint()), ("templates/ui/rate_us", rate_us())]
