"""Flashes over everything: red for damage, white at the finish line."""
from scenegen.refs import ref
from scenegen.ui import full, image


def flash(name, order, color, duration):
    return {
        "name": name,
        "components": [
            full(order=order),
            image(color),
            {"type": "BlinkPanel", "image": ref(name, "Image"), "blinkDuration": duration},
        ],
    }


def build():
    return [flash("Damage Flash", 90, "#ff2b2b00", 0.25), flash("Finish Flash", 91, "#ffffff00", 0.4)]
