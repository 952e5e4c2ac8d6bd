"""Bottom left, above every screen but the flashes: a pill that shows only while the player's
progress cannot be saved."""
from scenegen.refs import ref
from scenegen.ui import SECONDARY, image, rect, text


def build():
    return [
        {
            "name": "Save Notice",
            "components": [
                rect((0, 0), size=(0, 0), order=80),
                {"type": "SaveNotice", "panel": ref("Save Notice/Pill"), "label": ref("Save Notice/Pill/Text", "Text")},
            ],
            "children": [
                {
                    "name": "Pill",
                    "active": False,
                    "components": [
                        rect((0, 0), size=(620, 44), pos=(24, 24), pivot=(0, 0)),
                        image("#8a1f2ae6", radius=22),
                    ],
                    "children": [
                        {
                            "name": "Text",
                            "components": [
                                rect((0, 0), (1, 1)),
                                text("Progress can't be saved", size=SECONDARY - 4, bold=True),
                            ],
                        }
                    ],
                }
            ],
        }
    ]
