"""During play: the bar across the top between this level's number and the next one's."""
from scenegen.ui import badge, bar, full


def build():
    return [{"name": "Playing", "active": False, "components": [full(10)], "children": [
        bar("Progress", 0.93, 560),
        badge("From", -320, 0.93),
        badge("To", 320, 0.93),
    ]}]
