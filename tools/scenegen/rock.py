"""Rock edges shared by the tiles and the Main scene's outskirts."""


def r2(v):
    return round(v, 2)


def jagged(x0, x1, base, sign, rnd, depth=0.45):
    """Points along an edge from x0 to x1 at `base`, dented up to `depth` into the play
    space (sign -1 hangs down from a ceiling, +1 rises from a floor); the ends sit on base."""
    pts, x = [[x0, base]], x0
    while True:
        x += rnd.uniform(0.55, 1.2)
        if x >= x1 - 0.3:
            break
        pts.append([r2(x), r2(base + sign * rnd.uniform(0.05, depth))])
    pts.append([x1, base])
    return pts


def edge_line(edge):
    """A dark line along a rock's edge only: an outline round the polygon would mark the
    seams between neighbours."""
    return {
        "name": "Edge",
        "components": [
            {
                "type": "LineRenderer",
                "positions": [[x, y, 0] for x, y in edge],
                "useWorldSpace": False,
                "startWidth": 0.07,
                "endWidth": 0.07,
                "color": "#00000066",
                "sortingOrder": 1,
            }
        ],
    }
