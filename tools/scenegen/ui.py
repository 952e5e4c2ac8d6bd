"""UI building blocks. Layout is in design pixels of a 1280x720 landscape screen; anchors
are fractions of the parent, 0,0 is the bottom left. Past the first argument or two that say
what a block is (its anchors, a text's words, a colour), everything is passed by name."""

# Type sizes from the screen height: title 8 %, buttons and counters 5 %, secondary 3.5 %.
TITLE, COUNTER, SECONDARY = 58, 36, 25
INK = "#1d1530"
GOLD = "#f5b83d"
PANEL = "#121a30e8"
SOLID_PANEL = "#121a30ff"
# Screens no wider than this (width over height) are portrait: there the interface scale is
# at its lowest (0.64 at 720x1280), and panels are scaled up so their type stays readable.
PORTRAIT = 0.75  # popups over the game: nothing shows through


def rect(anchor_min, anchor_max=None, *, size=(0, 0), pos=(0, 0), pivot=None, order=None):
    r = {
        "type": "RectTransform",
        "anchorMin": list(anchor_min),
        "anchorMax": list(anchor_max or anchor_min),
        "sizeDelta": list(size),
        "anchoredPosition": list(pos),
    }
    if pivot:
        r["pivot"] = list(pivot)
    if order is not None:
        r["sortingOrder"] = order
    return r


def pose(max_aspect, anchor_min, anchor_max=None, *, size=(0, 0), pos=(0, 0), pivot=(0.5, 0.5), scale=1):
    """Where an element sits on screens no wider than `max_aspect` (width over height; 1 or
    less is portrait), for a ShapeLayout; `scale` scales the element and all it holds."""
    return {
        "maxAspect": max_aspect,
        "anchorMin": list(anchor_min),
        "anchorMax": list(anchor_max or anchor_min),
        "pivot": list(pivot),
        "anchoredPosition": list(pos),
        "sizeDelta": list(size),
        "scale": scale,
    }


def shape_layout(*poses):
    """The element's layouts for narrower screens, narrowest last in the call (listed
    narrowest first for the game); on wider screens it keeps its own."""
    return {"type": "ShapeLayout", "poses": sorted(poses, key=lambda p: p["maxAspect"])}


def full(*, order=None):
    return rect((0, 0), (1, 1), order=order)


def text(value, *, size, bold=False, color="#ffffff", shadow=True, align=None):
    t = {"type": "Text", "text": value, "fontSize": size, "bold": bold, "color": color, "shadow": shadow}
    if align:
        t["alignment"] = align
    return t


def image(color, *, radius=None):
    """A plain image that lets touches through."""
    i = {"type": "Image", "color": color}
    if radius is not None:
        i["cornerRadius"] = radius
    i["raycastTarget"] = False
    return i


def pulse(*, amplitude, time, delay, vibrate=False, target=None):
    """Pulses a text once each time it is shown; `target` is what it shows after the pulse."""
    p = {
        "type": "TextPulseOnEnabled",
        "PulseScaleAmplitude": amplitude,
        "PulseTime": time,
        "ShowDelay": delay,
        "Vibrate": vibrate,
    }
    if target is not None:
        p["Target"] = target
    return p


def dim(*, fade_time, alpha, block=False):
    """A full-screen shade that fades in over the game; a blocking one keeps touches from
    reaching the game under a screen that waits for its buttons."""
    shade = image("#05081000")
    if block:
        shade["raycastTarget"] = True
    return {"name": "Dim", "components": [full(), shade, {"type": "FadeIn", "FadeInTime": fade_time, "alpha": alpha}]}


def bar(*, name, y, width, extra=(), dy=0):
    """A rounded progress track with a fill, named "Fill", in the accent colour, anchored at
    height fraction `y` and `dy` pixels from it."""
    fill = {
        "name": "Fill",
        "components": [
            rect((0, 0), (1, 1)),
            {
                "type": "Image",
                "color": GOLD,
                "cornerRadius": 11,
                "fillMethod": "Horizontal",
                "fillAmount": 0,
                "raycastTarget": False,
            },
        ],
    }
    return {
        "name": name,
        "components": [rect((0.5, y), size=(width, 22), pos=(0, dy)), image("#0c1226b0", radius=11), *extra],
        "children": [fill],
    }


def badge(*, name, x, y, dy=0):
    """A level number in a disc at one end of the progress bar."""
    return {
        "name": name,
        "components": [rect((0.5, y), size=(64, 64), pos=(x, dy)), image(GOLD, radius=32)],
        "children": [
            {
                "name": "Number",
                "components": [rect((0, 0), (1, 1)), text("1", size=30, bold=True, color=INK, shadow=False)],
            }
        ],
    }


def coin_icon(*, name, anchor, size, pos=(0, 0)):
    """A gold disc with a lighter inner disc: the coin as the interface shows it."""
    inner = round(size * 0.6)
    return {
        "name": name,
        "components": [rect(anchor, size=(size, size), pos=pos), image(GOLD, radius=size / 2)],
        "children": [
            {"name": "Inner", "components": [rect((0.5, 0.5), size=(inner, inner)), image("#ffd75e", radius=inner / 2)]}
        ],
    }


def button(*, name, anchor, pos, size, label, label_size, target, component, action, primary=True):
    """A rounded button bound to a component's action; primary ones are gold."""
    colour, ink = (GOLD, INK) if primary else ("#26304e", "#f5d27a")
    return {
        "name": name,
        "components": [
            rect(anchor, size=size, pos=pos),
            {"type": "Image", "color": colour, "cornerRadius": size[1] / 2},
            {"type": "Button", "target": target, "component": component, "action": action},
        ],
        "children": [
            {
                "name": "Label",
                "components": [rect((0, 0), (1, 1)), text(label, size=label_size, bold=True, color=ink, shadow=False)],
            }
        ],
    }
