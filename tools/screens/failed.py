"""After a death: the game dims a little, a title pulses near the top, and the character
comes back. The shade is light and the words high, so the death itself (the body, the
limbs, the blood) stays in view."""
from scenegen.ui import SECONDARY, TITLE, dim, full, pulse, rect, text


def build():
    return [
        {
            "name": "Failed",
            "active": False,
            "components": [full(order=20)],
            "children": [
                dim(fade_time=0.3, alpha=0.3),
                {
                    "name": "Title",
                    "components": [
                        rect((0.5, 1), size=(900, 84), pos=(0, -170)),
                        text("Ouch!", size=TITLE, bold=True),
                        pulse(amplitude=0.15, time=0.3, delay=0.1),
                    ],
                },
                {
                    "name": "Dead",
                    "components": [
                        rect((0.5, 1), size=(900, 50), pos=(0, -242)),
                        text("Try again in a moment", size=SECONDARY, color="#d7def0"),
                    ],
                },
            ],
        }
    ]
