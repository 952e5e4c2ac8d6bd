"""After the finish line: the title, then a bar that fills over the wait for the next level."""
from scenegen.refs import ref
from scenegen.ui import SECONDARY, TITLE, bar, dim, full, pulse, rect, text


def build():
    return [
        {
            "name": "Passed",
            "active": False,
            "components": [full(20)],
            "children": [
                dim(0.25, 0.64),
                {
                    "name": "Title",
                    "components": [
                        rect((0.5, 0.5), size=(1000, 84), pos=(0, 72)),
                        text("Level 1 passed", TITLE, True),
                        pulse(0.15, 0.35, 0.05, vibrate=True, target=ref("Passed/Next")),
                    ],
                },
                # The filler sits on the track, since it hides its target during the delay.
                bar(
                    "Next",
                    0.5,
                    600,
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
                        text("Next level coming up", SECONDARY, False, "#d7def0"),
                    ],
                },
            ],
        }
    ]
