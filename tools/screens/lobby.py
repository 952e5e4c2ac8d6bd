"""Before the first touch: the level number and a hint that pulses once when shown."""
from scenegen.ui import COUNTER, TITLE, full, pulse, rect, text


def build():
    return [{"name": "Lobby", "components": [full(10)], "children": [
        {"name": "Level", "components": [rect((0.5, 0.86), size=(900, 84)), text("Level 1", TITLE, True),
                                         pulse(0.12, 0.35, 0.0)]},
        {"name": "Hint", "components": [rect((0.5, 0.16), size=(900, 56)),
                                        text("Tap to start", COUNTER, False, "#e8ecf8"),
                                        pulse(0.1, 0.5, 0.35)]},
    ]}]
