"""The camera's framing from the play area's heights: the whole band from floor to ceiling in
view on the 1280x720 design screen, the ceiling below the interface along the top edge and
the floor above the bottom edge. The camera's own height stays where the follower puts it;
the view is shifted onto the band instead (the camera's viewCenterOffset)."""

DESIGN_HEIGHT = 720
MARGIN = 14  # design pixels of rock left in view beyond the floor and below the top interface


def framing(floor, ceiling, top_band, camera_y=0.0):
    """(orthographicSize, viewCenterOffset y) that show floor..ceiling between MARGIN above
    the bottom edge and MARGIN below the `top_band` pixels the interface takes at the top."""
    low, high = MARGIN, DESIGN_HEIGHT - top_band - MARGIN
    ppu = (high - low) / (ceiling - floor)
    size = round(DESIGN_HEIGHT / 2 / ppu, 3)
    ppu = DESIGN_HEIGHT / 2 / size  # what the rounded size draws at
    centre = floor + (DESIGN_HEIGHT / 2 - low) / ppu
    return size, round(centre - camera_y, 3)


def face_heights(tiles, tile_y):
    """The lowest floor face and the highest ceiling face over the tiles, in world units, for
    tiles placed with their origin at height `tile_y`. Faces are the colliders the rope and the
    body meet; their polygons end with the two far corners of the rock band."""
    floor, ceiling = float("inf"), float("-inf")
    for t in tiles:
        for child in t["children"]:
            name = child.get("name", "")
            if name not in ("Face Top", "Face Bottom"):
                continue
            points = child["components"][0]["points"][:-2]
            ys = [y + tile_y for _, y in points]
            if name == "Face Top":
                ceiling = max(ceiling, max(ys))
            else:
                floor = min(floor, min(ys))
    return floor, ceiling
