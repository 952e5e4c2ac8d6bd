"""The coin balance, top right, on every screen. The amount pulses about its right edge, so
it grows away from the icon."""
from scenegen.ui import COUNTER, GOLD, image, rect, text


def build():
    return [
        {
            "name": "Coins",
            "components": [rect((1, 1), size=(200, 56), pos=(-28, -26), pivot=(1, 1), order=15)],
            "children": [
                {
                    "name": "Icon",
                    "components": [rect((1, 0.5), size=(40, 40), pos=(-20, 0)), image(GOLD, radius=20)],
                    "children": [
                        {"name": "Inner", "components": [rect((0.5, 0.5), size=(24, 24)), image("#ffd75e", radius=12)]}
                    ],
                },
                {
                    "name": "Amount",
                    "components": [
                        rect((0, 0), (1, 1), pos=(-56, 0), pivot=(1, 0.5)),
                        text("0", size=COUNTER, bold=True, align="Right"),
                        {"type": "CoinsCounter"},
                    ],
                },
            ],
        }
    ]
