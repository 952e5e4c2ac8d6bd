"""The pause screen over the game in play: resume, restart the level, or the settings."""
from scenegen.refs import ref
from scenegen.ui import SOLID_PANEL, button, dim, full, rect, text

PAUSE = ref("Pause")


def pause_button():
    """On the playing screen, top left: clear of the bar, the balance and the centre."""
    return {
        "name": "Pause Button",
        "components": [
            rect((0, 1), size=(76, 76), pos=(66, -54)),
            {"type": "Image", "color": "#26304ee0", "cornerRadius": 38},
            {"type": "Button", "target": PAUSE, "component": "PausePanel", "action": "Pause"},
        ],
        "children": [
            {
                "name": "Label",
                "components": [rect((0, 0), (1, 1)), text("II", size=34, bold=True, color="#f5d27a", shadow=False)],
            }
        ],
    }


def build():
    entries = [("Resume", "Resume", True), ("Restart", "Restart level", False), ("Settings", "Settings", False)]
    buttons = [
        button(
            name=name,
            anchor=(0.5, 1),
            pos=(0, -160 - i * 100),
            size=(400, 84),
            label=words,
            label_size=36 if primary else 32,
            target=PAUSE,
            component="PausePanel",
            action={"Resume": "Resume", "Restart": "Restart", "Settings": "OpenSettings"}[name],
            primary=primary,
        )
        for i, (name, words, primary) in enumerate(entries)
    ]
    return [
        {
            "name": "Pause",
            "active": False,
            "components": [
                full(order=55),
                {
                    "type": "PausePanel",
                    "gameManager": ref("GameManager", "GameManager"),
                    "settings": ref("Settings", "SettingsPanel"),
                },
            ],
            "children": [
                dim(fade_time=0.0, alpha=0.6, block=True),
                {
                    "name": "Panel",
                    "components": [
                        rect((0.5, 0.5), size=(560, 440)),
                        {"type": "Image", "color": SOLID_PANEL, "cornerRadius": 28},
                    ],
                    "children": [
                        {
                            "name": "Title",
                            "components": [
                                rect((0.5, 1), size=(500, 70), pos=(0, -62)),
                                text("Paused", size=52, bold=True),
                            ],
                        },
                        *buttons,
                    ],
                },
            ],
        }
    ]
