"""After the finish line: the title, then a bar that fills over the wait for the next level."""
from scenegen.refs import ref
from scenegen.ui import SECONDARY, TITLE, bar, dim, full, pulse, rect, text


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
                        rect((0.5, 0.5), size=(1000, 84), pos=(0, 72)),
                        text("Level 1 passed", size=TITLE, bold=True),
                        pulse(amplitude=0.15, time=0.35, delay=0.05, vibrate=True, target=ref("Passed/Next")),
                    ],
                },
                # The filler sits on the track, since it hides its target during the delay.
                bar(
                    name="Next",
                    y=0.5,
                    width=600,
                    dy=-22,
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
                        rect((0.5, 0.5), size=(900, 50), pos=(0, -86)),
                        text("Next level coming up", size=SECONDARY, color="#d7def0"),
                    ],
                },
            ],
        }
    ]
