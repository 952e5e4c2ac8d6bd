"""The target frame rate, and the frame-time readout that F3 shows on the desktop."""


def build():
    return [
        {
            "name": "Frame Rate",
            "components": [
                {"type": "FramerateControl", "TargetFPS": 60, "DisplayFPSCounter": False},
                {"type": "FrameReadoutToggle"},
            ],
        }
    ]
