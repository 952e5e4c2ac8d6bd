"""After the finish line: the title, what the try earned counting up (coins, flips, tries),
then a bar that fills over the wait for the next level."""
from scenegen.refs import ref
from scenegen.ui import COUNTER, GOLD, SECONDARY, TITLE, bar, dim, full, pulse, rect, text

FIGURES = (("Coins", "coins"), ("Flips", "flips"), ("Tries", "tries"))


def figure(i, name, label):
    """Column i of the row of figures: a number that counts up over its word."""
    x = (i - 1) * 220
    return {
        "name": name,
        "components": [rect((0.5, 0.5), size=(200, 96), pos=(x, 30))],
        "children": [
            {
                "name": "Number",
                "components": [
                    rect((0, 1), (1, 1), size=(0, 56), pivot=(0.5, 1)),
                    text("0", size=COUNTER + 8, bold=True, color=GOLD),
                    # After the title's pulse, so the row lands in order.
                    {"type": "CoinsAnimatedCounter", "CountTime": 0.7},
                ],
            },
            {
                "name": "Label",
                "components": [
                    rect((0, 0), (1, 0), size=(0, 36), pivot=(0.5, 0)),
                    text(label, size=SECONDARY, color="#d7def0"),
                ],
            },
        ],
    }


def build():
    return [
        {
            "name": "Passed",
            "active": False,
            "components": [full(order=20)],
            "children": [
                dim(fade_time=0.25, alpha=0.64),
                {
                    "name": "Title",
                    "components": [
                        rect((0.5, 0.5), size=(1000, 84), pos=(0, 140)),
                        text("Level 1 passed", size=TITLE, bold=True),
                        pulse(amplitude=0.15, time=0.35, delay=0.05, vibrate=True, target=ref("Passed/Next")),
                    ],
                },
                *[figure(i, name, label) for i, (name, label) in enumerate(FIGURES)],
                # The filler sits on the track, since it hides its target during the delay.
                bar(
                    name="Next",
                    y=0.5,
                    width=600,
                    dy=-70,
                    extra=[
                        {
                            "type": "ProgressVisualizer",
                            "Target": ref("Passed/Next/Fill", "Image"),
                            "StartDelay": 0.2,
                            "ProgressFillTime": 1.6,
                        }
                    ],
                ),
                {
                    "name": "Coming",
                    "components": [
                        rect((0.5, 0.5), size=(900, 50), pos=(0, -122)),
                        text("Next level coming up", size=SECONDARY, color="#d7def0"),
                    ],
                },
            ],
        }
    ]
