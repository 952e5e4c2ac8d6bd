"""The settings panel over everything, from the lobby's gear and the pause screen: a row per
setting, each with the button that changes it, and how to play over the rows on request."""
from scenegen.refs import ref
from scenegen.ui import GOLD, INK, SOLID_PANEL, button, dim, full, image, rect, text

PANEL_W, PANEL_H = 900, 610
ROW_H, FIRST_ROW = 76, -132  # from the panel's top: each row's middle
BODY = 30  # never under 16 window pixels on a phone's narrow interface
SETTINGS = ref("Settings")
LINK = "#9fc3ff"  # a link's colour: not the buttons' gold


def label(name, words, *, y, x=56, size=BODY, color="#ffffff", width=420):
    return {
        "name": name,
        "components": [
            rect((0, 1), size=(width, ROW_H - 10), pos=(x, y), pivot=(0, 0.5)),
            text(words, size=size, color=color, align="Left"),
        ],
    }


def toggle(name, action, *, y, words="On", width=160, right=56):
    """A pill `right` pixels from the row's right end whose label says the setting's state."""
    return button(
        name=name,
        anchor=(1, 1),
        pos=(-right - width / 2, y),
        size=(width, 64),
        label=words,
        label_size=BODY,
        target=SETTINGS,
        component="SettingsPanel",
        action=action,
        primary=False,
    )


def row_y(i):
    return FIRST_ROW - i * ROW_H


def volume_row(y):
    """Minus, a bar with the percentage over it, plus."""
    fill = {
        "name": "Fill",
        "components": [
            rect((0, 0), (1, 1)),
            {"type": "Image", "color": GOLD, "cornerRadius": 10, "fillMethod": "Horizontal", "raycastTarget": False},
        ],
    }
    bar_x = -56 - 64 - 16 - 90  # the bar's middle, between the two buttons
    return [
        label("Volume Label", "Volume", y=y),
        toggle("Volume Down", "VolumeDown", y=y, words="\u2212", width=64, right=56 + 64 + 16 + 180 + 16),
        {
            "name": "Volume Bar",
            "components": [rect((1, 1), size=(180, 20), pos=(bar_x, y - 12)), image("#0c1226c0", radius=10)],
            "children": [fill],
        },
        {
            "name": "Volume Text",
            "components": [
                rect((1, 1), size=(120, 36), pos=(bar_x, y + 16)),
                text("100%", size=BODY - 4, color="#d7def0", shadow=False),
            ],
        },
        toggle("Volume Up", "VolumeUp", y=y, words="+", width=64),
    ]


def how_to_play():
    """Over the rows: the game in three lines, and the way back."""
    lines = [
        "Hold to swing, let go to fly.",
        "Let go on the upswing to fly far;",
        "a full turn in the air is a flip and a coin.",
        "Keep clear of the saws and reach the flag.",
    ]
    return {
        "name": "How To Play",
        "active": False,
        "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": "#121a30", "cornerRadius": 28}],
        "children": [
            {
                "name": "Title",
                "components": [rect((0.5, 1), size=(800, 70), pos=(0, -64)), text("How to play", size=48, bold=True)],
            },
            *[
                {
                    "name": f"Line {i + 1}",
                    "components": [
                        rect((0.5, 1), size=(820, 50), pos=(0, -150 - i * 58)),
                        text(
                            words,
                            size=BODY + 2 if i == 0 else BODY,
                            bold=i == 0,
                            color="#ffffff" if i == 0 else "#d7def0",
                        ),
                    ],
                }
                for i, words in enumerate(lines)
            ],
            button(
                name="Got It",
                anchor=(0.5, 0),
                pos=(0, 76),
                size=(300, 76),
                label="Got it",
                label_size=BODY + 4,
                target=SETTINGS,
                component="SettingsPanel",
                action="CloseHowToPlay",
            ),
        ],
    }


def build():
    rows = [
        label("Sound Label", "Sound", y=row_y(0)),
        toggle("Sound", "ToggleSound", y=row_y(0)),
        *volume_row(row_y(1)),
        label("Vibration Label", "Vibration", y=row_y(2)),
        toggle("Vibration", "ToggleVibration", y=row_y(2)),
        label("Motion Label", "Reduce motion", y=row_y(3)),
        toggle("Motion", "ToggleMotion", y=row_y(3)),
        label("Privacy Label", "Share data for ads", y=row_y(4)),
        toggle("Privacy", "TogglePrivacy", y=row_y(4), words="Yes"),
        {
            "name": "Policy",
            "components": [
                rect((0, 1), size=(300, 56), pos=(56, row_y(5)), pivot=(0, 0.5)),
                image("#00000001"),
                {"type": "Button", "target": SETTINGS, "component": "SettingsPanel", "action": "OpenPrivacyPolicy"},
            ],
            "children": [
                {
                    "name": "Label",
                    "components": [rect((0, 0), (1, 1)), text("Privacy policy", size=BODY, color=LINK, align="Left")],
                }
            ],
        },
        button(
            name="How To Play Button",
            anchor=(1, 1),
            pos=(-56 - 130, row_y(5)),
            size=(260, 64),
            label="How to play",
            label_size=BODY,
            target=SETTINGS,
            component="SettingsPanel",
            action="OpenHowToPlay",
            primary=False,
        ),
    ]
    # Clickable: a policy link is a button whose image shows nothing.
    rows[-2]["components"][1]["raycastTarget"] = True
    panel = {
        "name": "Panel",
        "components": [
            rect((0.5, 0.5), size=(PANEL_W, PANEL_H)),
            {"type": "Image", "color": SOLID_PANEL, "cornerRadius": 28},
        ],
        "children": [
            {
                "name": "Title",
                "components": [rect((0.5, 1), size=(600, 70), pos=(0, -56)), text("Settings", size=48, bold=True)],
            },
            button(
                name="Close",
                anchor=(1, 1),
                pos=(-62, -56),
                size=(76, 76),
                label="\u2715",
                label_size=36,
                target=SETTINGS,
                component="SettingsPanel",
                action="Close",
                primary=False,
            ),
            *rows,
            how_to_play(),
        ],
    }
    texts = {
        "SoundText": ref("Settings/Panel/Sound/Label", "Text"),
        "VolumeText": ref("Settings/Panel/Volume Text", "Text"),
        "VolumeFill": ref("Settings/Panel/Volume Bar/Fill", "Image"),
        "VibrationText": ref("Settings/Panel/Vibration/Label", "Text"),
        "MotionText": ref("Settings/Panel/Motion/Label", "Text"),
        "PrivacyText": ref("Settings/Panel/Privacy/Label", "Text"),
        "HowToPlay": ref("Settings/Panel/How To Play"),
    }
    return [
        {
            "name": "Settings",
            "active": False,
            "components": [
                full(order=60),
                {"type": "SettingsPanel", **texts, "PrivacySettings": "settings/Privacy"},
            ],
            "children": [dim(fade_time=0, alpha=0.6, block=True), panel],
        }
    ]


def gear():
    """The lobby's way in: a small button of its own, left of the coin balance, where no
    side panel reaches at any window shape."""
    return {
        "name": "Settings Entry",
        "components": [
            rect((1, 1), size=(76, 76), pos=(-280, -54)),
            {"type": "Image", "color": "#26304ee0", "cornerRadius": 38},
            {"type": "Button", "target": SETTINGS, "component": "SettingsPanel", "action": "Open"},
        ],
        "children": [
            {
                "name": "Label",
                "components": [rect((0, 0), (1, 1)), text("\u2699", size=44, color="#f5d27a", shadow=False)],
            }
        ],
    }
