#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/engine/Math.h"

// Tessellation of vector shapes into triangle meshes for the renderer, and the polygon
// triangulation the physics layer shares. Every function accepts either winding: the renderer
// flips y (and so the winding) when it maps world coordinates to screen pixels.
namespace tw::geom {

struct Vertex {
    Vec2 position;
    Color color;
};

// Positions are in the output space (screen pixels); indices refer to `vertices`. The fill and
// stroke functions append, so one mesh can be reused (and keep its capacity) frame after frame.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    void Clear();
};

// > 0 when counter-clockwise in a y-up frame; 0 for fewer than three points.
float SignedArea(std::span<const Vec2> polygon);

// Either winding; collinear and repeated points are allowed. A polygon that winds round more
// than once (a pentagram) or has no area is not convex.
bool IsConvex(std::span<const Vec2> polygon);

// Ear clipping of a simple polygon of either winding; the triangles are counter-clockwise in a
// y-up frame. Points within `weld` of their predecessor are dropped first (repeats always are).
// Degenerate or self-intersecting input yields what it can and never loops forever.
std::vector<std::array<Vec2, 3>> Triangulate(std::span<const Vec2> polygon, float weld = 0.0f);

// Filled shapes. `feather` > 0 adds a ring `feather` wide outside the outline whose outer
// vertices have the colour's alpha at 0, so edges look anti-aliased; 0 gives hard edges.
// FillConvex falls back to FillPolygon for an outline that turns out not to be convex.
void FillConvex(Mesh& out, std::span<const Vec2> outline, Color color, float feather);
void FillPolygon(Mesh& out, std::span<const Vec2> outline, Color color, float feather);

// A thick line through the points, its width and colour interpolated from start to end along
// its length, with mitred joins that fall back to a bevel at sharp corners, butt ends, and
// optionally closed (an outline). Feathered on both sides (and at the ends) when feather > 0.
void StrokePolyline(Mesh& out, std::span<const Vec2> points, float startWidth, float endWidth,
                    Color startColor, Color endColor, bool closed, float feather);

// Outlines, counter-clockwise in a y-up frame; empty for a zero, negative or non-finite size.
// Segment and tooth counts below the usable minimum are raised to it (and capped at 4096).

// Enough segments that a circle of that on-screen radius looks round, in [8, 96].
int SegmentsFor(float radiusPixels);
std::vector<Vec2> CircleOutline(Vec2 centre, float radius, int segments);
// A stadium: `size` is the full width and height; the round caps close the longer axis (a
// horizontal capsule when size.x > size.y); rotated by `angleDegrees` about the centre.
std::vector<Vec2> CapsuleOutline(Vec2 centre, Vec2 size, float angleDegrees, int segmentsPerCap);
// `radius` is clamped to half the shorter side.
std::vector<Vec2> RoundedBoxOutline(Vec2 centre, Vec2 size, float radius, float angleDegrees,
                                    int segmentsPerCorner);
// A disc with `teeth` triangular teeth (saw blades): valleys at `innerRadius`, tips at
// `outerRadius`, the first tip at `angleDegrees`. Concave: fill it with FillPolygon.
std::vector<Vec2> SawOutline(Vec2 centre, float innerRadius, float outerRadius, int teeth,
                             float angleDegrees);

}  // namespace tw::geom
