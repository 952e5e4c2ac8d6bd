"""During play: the bar across the top between this level's number and the next one's."""
from scenegen.ui import badge, bar, full
from screens import pause

BAR_DROP = 50  # from the window's top edge to the bar's middle
TOP_BAND = BAR_DROP + 32  # how far down the top edge the bar and its badges reach


def build():
    return [
        {
            "name": "Playing",
            "active": False,
            "components": [full(order=10)],
            "children": [
                bar(name="Progress", y=1, width=560, dy=-BAR_DROP),
                badge(name="From", x=-320, y=1, dy=-BAR_DROP),
                badge(name="To", x=320, y=1, dy=-BAR_DROP),
                pause.pause_button(),
            ],
        }
    ]
