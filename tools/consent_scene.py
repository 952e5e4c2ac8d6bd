"""The consent scene, assets/scenes/GDPR.json: asked once, before the first game. Accepting
and declining both store the answer and play; the link opens the privacy policy. Edit and
run tools/build_assets.py rather than editing the JSON by hand."""
from scenegen.refs import ref
from scenegen.ui import button, rect, text

CONSENT = ref("Consent")
BODY = 29  # never under 16 window pixels on a phone's narrow interface
LINK = "#9fc3ff"  # a link's colour: only the accepting button is gold
MESSAGE = (
    "Tumblewick keeps your progress on this device and counts how levels go, so that we can "
    "make them fairer; those counts stay on this device. Ads may be shown between levels: "
    "accept to let them use data about this device, or decline and play all the same."
)


def scene():
    panel = {
        "name": "Panel",
        "components": [rect((0.5, 0.5), size=(960, 610)), {"type": "Image", "color": "#121a30f0", "cornerRadius": 28}],
        "children": [
            {
                "name": "Title",
                "components": [
                    rect((0.5, 1), size=(860, 70), pos=(0, -72)),
                    text("Before you swing", size=52, bold=True),
                ],
            },
            {
                "name": "Message",
                "components": [
                    rect((0.5, 1), size=(860, 200), pos=(0, -224)),
                    text(MESSAGE, size=BODY, color="#d7def0", shadow=False),
                ],
            },
            {
                "name": "Policy",
                "components": [
                    rect((0.5, 1), size=(420, 60), pos=(0, -370)),
                    {"type": "Image", "color": "#00000001"},
                    {"type": "Button", "target": CONSENT, "component": "ConsentScreen", "action": "OpenPrivacyPolicy"},
                ],
                "children": [
                    {
                        "name": "Label",
                        "components": [rect((0, 0), (1, 1)), text("Read the privacy policy", size=BODY, color=LINK)],
                    }
                ],
            },
            button(
                name="Decline",
                anchor=(0.5, 0),
                pos=(-215, 88),
                size=(390, 92),
                label="Decline and play",
                label_size=32,
                target=CONSENT,
                component="ConsentScreen",
                action="Decline",
                primary=False,
            ),
            button(
                name="Accept",
                anchor=(0.5, 0),
                pos=(215, 88),
                size=(390, 92),
                label="Accept and play",
                label_size=34,
                target=CONSENT,
                component="ConsentScreen",
                action="Accept",
            ),
        ],
    }
    return {
        "comment": "Asked once, before the first game. Written by tools/consent_scene.py.",
        "objects": [
            {
                "name": "Main Camera",
                "position": [0, 0, -10],
                "components": [{"type": "Camera", "orthographicSize": 6.5, "backgroundColor": "#1b2a4a"}],
            },
            {
                "name": "Sky",
                "components": [{"type": "GradientBackground", "topColor": "#16223f", "bottomColor": "#47305f"}],
            },
            {
                "name": "Consent",
                "components": [
                    rect((0, 0), (1, 1)),
                    {"type": "Image", "color": "#05081080"},
                    {"type": "ConsentScreen", "PrivacySettings": "settings/Privacy"},
                ],
                "children": [panel],
            },
        ],
    }


def files():
    return [("scenes/GDPR", scene())]
