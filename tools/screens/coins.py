"""The coin balance, top right, on every screen and over their shades. The amount pulses about its right edge, so
it grows away from the icon."""
from scenegen.ui import COUNTER, coin_icon, rect, text


def build():
    return [
        {
            "name": "Coins",
            # Above every screen's shade and the popups': the coins of a payout land on a
            # balance the player can see count up.
            "components": [rect((1, 1), size=(200, 56), pos=(-28, -26), pivot=(1, 1), order=60)],
            "children": [
                coin_icon(name="Icon", anchor=(1, 0.5), pos=(-20, 0), size=40),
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
