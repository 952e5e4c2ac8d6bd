"""After a death: the game dims, a title pulses, and the character comes back."""
from scenegen.ui import SECONDARY, TITLE, dim, full, pulse, rect, text


def build():
    return [
        {
            "name": "Failed",
            "active": False,
            "components": [full(20)],
            "children": [
                dim(0.3, 0.72),
                {
                    "name": "Title",
                    "components": [
                        rect((0.5, 0.5), size=(900, 84), pos=(0, 58)),
                        text("Ouch!", TITLE, True),
                        pulse(0.15, 0.3, 0.1),
                    ],
                },
                {
                    "name": "Dead",
                    "components": [
                        rect((0.5, 0.5), size=(900, 50), pos=(0, -29)),
                        text("Try again in a moment", SECONDARY, False, "#d7def0"),
                    ],
                },
            ],
        }
    ]
