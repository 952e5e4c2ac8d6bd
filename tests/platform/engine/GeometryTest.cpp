/*
 * Checks the mesh builders for fills, strokes and outlines by comparing their triangles with
 * simple reference geometry computed here. Contains and NearestOn say where a sample point lies
 * relative to the input, CoverAt says which triangles lie over it, and the tests demand that the
 * two agree over a grid. A triangle whose vertices all have alpha above zero counts as core, and
 * one that reaches a transparent vertex counts as feather; MeshArea and CoverAt both rely on that
 * split. Area sums and edge counts add checks that do not depend on where the samples fall.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "platform/engine/Geometry.h"
#include "platform/engine/Random.h"

namespace tw::geom {
namespace {

using Poly = std::vector<Vec2>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The alpha must stay above zero, or every filled triangle would be counted as feather. The
// channels differ from each other, so a swapped one shows up.
constexpr Color kPaint{0.2f, 0.6f, 0.9f, 0.8f};

// Signed: positive when a, b, c run counter-clockwise with y up. (0,0), (2,0), (0,2) gives 2, and
// swapping the last two gives -2. Coordinates are widened to double before subtracting to keep
// rounding small.
double TriArea(Vec2 a, Vec2 b, Vec2 c) {
    return 0.5 *
           ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

// Takes a copy, so the caller's outline is untouched. Reversing flips the winding and with it the
// sign of SignedArea.
Poly Reversed(Poly p) {
    std::reverse(p.begin(), p.end());
    return p;
}

// Even-odd rule.
bool Contains(const Poly& p, Vec2 q) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        double xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
        // An edge counts when exactly one of its ends is above q, so a corner at the same height
        // as q is not counted twice, and a horizontal edge never gets as far as the division by
        // its zero height.
        if ((yi > q.y) != (yj > q.y) && q.x < (xj - xi) * (q.y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

struct Nearest {
    double distance = std::numeric_limits<double>::infinity();
    bool atCorner = false;  // the nearest point is an end of its segment
};

// A closed line adds the segment from the last point back to the first. An open one needs at least
// one point, because size() - 1 is unsigned.
Nearest NearestOn(const Poly& p, Vec2 q, bool closed) {
    Nearest best;
    size_t segments = closed ? p.size() : p.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()];
        double ex = double(b.x) - a.x, ey = double(b.y) - a.y, l2 = ex * ex + ey * ey;
        // Repeated points would divide zero by zero below. If no segment has any length, the
        // distance stays infinite.
        if (l2 == 0) continue;
        // t is kept unclamped to tell whether q projects past an end. For the segment (0,0) to
        // (10,0) and q at (12,3), t is 1.2 and u is 1, so the distance is measured to (10,0) and
        // atCorner is true.
        double t = ((q.x - a.x) * ex + (q.y - a.y) * ey) / l2, u = std::clamp(t, 0.0, 1.0);
        double d = std::hypot(a.x + u * ex - q.x, a.y + u * ey - q.y);
        if (d < best.distance) best = {d, t <= 0 || t >= 1};
    }
    return best;
}

struct Cover {
    int core = 0;    // triangles with every vertex visible
    int fading = 0;  // triangles reaching a transparent vertex
    // Set when the point is too near a triangle's edge to be called inside or outside; most
    // callers then skip the sample.
    bool onEdge = false;
};

Cover CoverAt(const Mesh& m, Vec2 q) {
    Cover c;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex* v[3] = {&m.vertices[size_t(m.indices[i])],
                              &m.vertices[size_t(m.indices[i + 1])],
                              &m.vertices[size_t(m.indices[i + 2])]};
        Vec2 p0 = v[0]->position, p1 = v[1]->position, p2 = v[2]->position;
        // Quick rejection by bounding box. The margin of 1 is far wider than the edge tolerance
        // below, so no triangle that could matter is dropped.
        if (q.x < std::min({p0.x, p1.x, p2.x}) - 1 || q.x > std::max({p0.x, p1.x, p2.x}) + 1 ||
            q.y < std::min({p0.y, p1.y, p2.y}) - 1 || q.y > std::max({p0.y, p1.y, p2.y}) + 1)
            continue;
        double area = TriArea(p0, p1, p2);
        // A triangle without area has no inside. Skipping it also keeps the edge lengths used as
        // divisors above zero.
        if (std::abs(area) < 1e-9) continue;
        double least = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 3; ++k) {
            Vec2 a = v[k]->position, b = v[(k + 1) % 3]->position;
            // Twice the area over the edge's length is the height of q above that edge, so this is
            // a distance in the outline's own units. The sign is flipped for clockwise triangles,
            // which makes positive mean inside for both windings.
            double side = TriArea(a, b, q) * 2 / Vec2::Distance(a, b);
            least = std::min(least, area > 0 ? side : -side);
        }
        // The smallest of the three distances decides. Above 0.001 the point is clearly inside,
        // and within 0.001 either way it is on the edge.
        if (least > 1e-3) {
            bool core = v[0]->color.a > 0 && v[1]->color.a > 0 && v[2]->color.a > 0;
            ++(core ? c.core : c.fading);
        } else if (least > -1e-3) {
            c.onEdge = true;
        }
    }
    return c;
}

// Calls `f(q)` over a grid covering the points' bounds plus `margin`, offset so that the
// samples rarely sit on an edge.
template <class F>
void Sample(const Poly& p, float margin, float step, F&& f) {
    // With no points the bounds stay inverted, the loop conditions fail at once and f is not
    // called.
    float x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (Vec2 v : p) {
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    }
    for (float y = y0 - margin + 0.1234f; y < y1 + margin; y += step)
        for (float x = x0 - margin + 0.0567f; x < x1 + margin; x += step) f(Vec2{x, y});
}

// Collects failures over a sample grid, so that one fault reports once rather than per sample.
struct Misses {
    int count = 0;
    std::string first;
    void Check(bool ok, const char* what, Vec2 q) {
        // The count rises only on a failure, and the text is built only for the first one, which
        // keeps large grids cheap.
        if (!ok && count++ == 0)
            first = std::string(what) + " at " + std::to_string(q.x) + ", " + std::to_string(q.y);
    }
};

::testing::AssertionResult WellFormed(const Mesh& m) {
    // Returns a result instead of asserting, so that callers can stop with ASSERT_TRUE before they
    // use the indices.
    if (m.indices.size() % 3 != 0) return ::testing::AssertionFailure() << "partial triangle";
    for (int i : m.indices)
        if (i < 0 || size_t(i) >= m.vertices.size())
            return ::testing::AssertionFailure() << "index " << i << " out of range";
    for (const Vertex& v : m.vertices) {
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y))
            return ::testing::AssertionFailure() << "non-finite position";
        // The test is written as a negated range so that NaN, which fails both comparisons, is
        // reported too.
        for (float ch : {v.color.r, v.color.g, v.color.b, v.color.a})
            if (!(ch >= 0 && ch <= 1)) return ::testing::AssertionFailure() << "bad colour";
    }
    return ::testing::AssertionSuccess();
}

// Edges used by one triangle only; none may be used by more than two.
std::vector<std::pair<int, int>> BoundaryEdges(const Mesh& m) {
    // Edges are matched by vertex index and not by position, with the smaller index first so that
    // direction does not matter. Triangles 0,1,2 and 2,1,3 share edge 1-2, leaving four edges used
    // once. Two triangles that meet at duplicated vertices would show up as a crack.
    std::map<std::pair<int, int>, int> uses;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            int a = m.indices[i + size_t(k)], b = m.indices[i + size_t(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    std::vector<std::pair<int, int>> once;
    for (auto [edge, n] : uses) {
        EXPECT_LE(n, 2) << "triangles overlap on an edge";
        if (n == 1) once.push_back(edge);
    }
    return once;
}

// Adds up either the core or the feather triangles. Areas are taken without sign, so overlapping
// triangles count twice and make the sum too large instead of cancelling out.
double MeshArea(const Mesh& m, bool core) {
    double sum = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex &a = m.vertices[size_t(m.indices[i])],
                     &b = m.vertices[size_t(m.indices[i + 1])],
                     &c = m.vertices[size_t(m.indices[i + 2])];
        bool isCore = a.color.a > 0 && b.color.a > 0 && c.color.a > 0;
        if (isCore == core) sum += std::abs(TriArea(a.position, b.position, c.position));
    }
    return sum;
}

struct Shape {
    std::string name;
    Poly points;
    bool convex;
};

// All of these are listed counter-clockwise, and the tests reverse them to get the clockwise case.
// They include notches, collinear and repeated points, and coordinates near 1000, where float has
// fewer digits left for the fraction.
std::vector<Shape> Shapes() {
    return {
        {"square", {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true},
        {"thin triangle", {{0, 0}, {60, 0}, {30, 10}}, true},
        {"far off box",
         {{1000.25f, 700.5f}, {1030.25f, 700.5f}, {1030.25f, 720.5f}, {1000.25f, 720.5f}},
         true},
        {"circle", CircleOutline({5, 5}, 20, 32), true},
        {"collinear and repeated points",
         {{0, 0}, {10, 0}, {20, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 10}},
         true},
        {"L", {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}}, false},
        {"arrowhead", {{0, 0}, {20, 10}, {40, 0}, {20, 40}}, false},
        {"comb",
         {{0, 0},
          {50, 0},
          {50, 30},
          {40, 30},
          {40, 10},
          {30, 10},
          {30, 30},
          {20, 30},
          {20, 10},
          {10, 10},
          {10, 30},
          {0, 30}},
         false},
        {"saw", SawOutline({0, 0}, 24, 30, 8, 10), false},
    };
}

TEST(GeometryTest, SignedAreaAndConvexityFollowTheOutline) {
    const Poly square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_FLOAT_EQ(SignedArea(square), 4);
    EXPECT_FLOAT_EQ(SignedArea(Reversed(square)), -4);
    // Fewer than three points enclose nothing, so the result is 0 and not an error.
    EXPECT_FLOAT_EQ(SignedArea(Poly{{0, 0}, {1, 0}}), 0);
    EXPECT_FLOAT_EQ(SignedArea(Poly{}), 0);

    struct Case {
        const char* name;
        Poly points;
        bool convex;
    };
    // The pentagram turns the same way at every corner but goes round twice, so checking the turns
    // alone would call it convex. The spike runs out to (2,5) and straight back. Collinear and
    // repeated points do not spoil convexity as long as the outline still has area.
    const Case cases[] = {
        {"square", square, true},
        {"point on an edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
        {"repeated point", {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true},
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, false},
        {"pentagram", {{0, 10}, {6, -8}, {-9.5f, 3}, {9.5f, 3}, {-6, -8}}, false},
        {"spike", {{0, 0}, {2, 0}, {2, 2}, {2, 5}, {2, 2}, {0, 2}}, false},
        {"all on a line", {{0, 0}, {1, 0}, {3, 0}}, false},
        {"two points", {{0, 0}, {1, 1}}, false},
        {"not a number", {{0, 0}, {1, 0}, {kNaN, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsConvex(c.points), c.convex);
        EXPECT_EQ(IsConvex(Reversed(c.points)), c.convex);
    }
}

TEST(GeometryTest, TriangulationTilesThePolygonExactly) {
    for (const Shape& s : Shapes()) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(s.name + (flip ? " clockwise" : ""));
            Poly p = flip ? Reversed(s.points) : s.points;
            auto tris = Triangulate(p);
            ASSERT_FALSE(tris.empty());
            // Every triangle gets its own three vertices in a visible colour, so CoverAt counts
            // them all as core.
            Mesh m;
            double area = 0;
            for (const auto& t : tris) {
                // Holds for both windings of the input: the triangles always come out
                // counter-clockwise.
                EXPECT_GT(TriArea(t[0], t[1], t[2]), 0) << "counter-clockwise, with area";
                area += TriArea(t[0], t[1], t[2]);
                for (Vec2 v : t) {
                    // Compared exactly, because triangulation may only reuse input points and not
                    // compute new ones.
                    EXPECT_NE(std::find(p.begin(), p.end(), v), p.end()) << "corners are input";
                    m.indices.push_back(int(m.vertices.size()));
                    m.vertices.push_back({v, kPaint});
                }
            }
            // A matching total alone could hide an overlap that makes up for a gap, which is why
            // the coverage check follows.
            EXPECT_NEAR(area, std::abs(SignedArea(p)), 1e-4 * area);
            Misses misses;
            Sample(p, 1, 0.7f, [&](Vec2 q) {
                Cover c = CoverAt(m, q);
                if (!c.onEdge) misses.Check(c.core == (Contains(p, q) ? 1 : 0), "coverage", q);
            });
            EXPECT_EQ(misses.count, 0) << misses.first;
        }
    }
}

TEST(GeometryTest, RandomStarShapedPolygonsTileExactly) {
    Random r(11);
    for (int round = 0; round < 200; ++round) {
        int n = r.Range(3, 40);
        Vec2 c{r.Range(-500.0f, 500.0f), r.Range(-500.0f, 500.0f)};
        Poly p;
        for (int i = 0; i < n; ++i) {
            // The circle is cut into n slices with one point in the first nine tenths of each. The
            // points therefore go round the centre in order, and the outline does not cross itself
            // whatever the radii are.
            float a = 360.0f * (float(i) + r.Range(0.0f, 0.9f)) / float(n);
            p.push_back(c + math::Rotate({r.Range(1.0f, 50.0f), 0}, a));
        }
        SCOPED_TRACE(round);
        double area = 0;
        for (const auto& t : Triangulate(p)) {
            ASSERT_GT(TriArea(t[0], t[1], t[2]), 0);
            area += TriArea(t[0], t[1], t[2]);
        }
        EXPECT_NEAR(area, std::abs(SignedArea(p)), 1e-4 * area);
        Mesh m;
        FillPolygon(m, p, kPaint, 1);
        ASSERT_TRUE(WellFormed(m));
        // The feather has to add only fading triangles, so the core area still equals the
        // outline's.
        EXPECT_NEAR(MeshArea(m, true), std::abs(SignedArea(p)), 1e-4 * area);
    }
}

TEST(GeometryTest, TriangulationWeldsNearPoints) {
    // Small bumps off the edges, so that only the weld removes them.
    const Poly p{{0, 0},           {0.01f, 0.02f}, {10, 0},        {10, 10},
                 {10.03f, 10.01f}, {0, 10},        {-0.02f, 0.01f}};
    // The stray points lie 0.02 to 0.04 from a corner, within the weld distance of 0.05. Seven
    // points become four, and four points make two triangles.
    auto welded = Triangulate(p, 0.05f);
    ASSERT_EQ(welded.size(), 2u);
    for (const auto& t : welded)
        for (Vec2 v : t) EXPECT_TRUE(v.x == 0 || v.x == 10) << "a welded point survived";
    double area = 0;
    // With the default weld distance the area must match the outline with its bumps included.
    for (const auto& t : Triangulate(p)) area += TriArea(t[0], t[1], t[2]);
    EXPECT_NEAR(area, std::abs(SignedArea(p)), 1e-4);
}

TEST(GeometryTest, DegenerateInputGivesAnEmptyMeshOrAFiniteOne) {
    struct Case {
        const char* name;
        Poly points;
        bool hasArea;
    };
    // A false hasArea demands that triangulation and fills give nothing. True asks for no
    // particular triangles, since a self-crossing outline has no single right answer; the bow
    // tie's signed area is even 0, as its two halves cancel. What comes out must still be well
    // formed.
    const Case cases[] = {
        {"nothing", {}, false},
        {"one point", {{1, 1}}, false},
        {"two points", {{1, 1}, {4, 5}}, false},
        {"on a line", {{0, 0}, {1, 0}, {3, 0}, {2, 0}}, false},
        {"one point repeated", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, false},
        {"flat box", {{0, 0}, {10, 0}, {10, 0}, {0, 0}}, false},
        {"not a number", {{0, 0}, {10, 0}, {kNaN, 10}, {0, 10}}, false},
        {"infinite", {{0, 0}, {kInf, 0}, {10, 10}}, false},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
        {"pentagram", {{0, 10}, {6, -8}, {-9.5f, 3}, {9.5f, 3}, {-6, -8}}, true},
        {"loop", {{0, 0}, {10, 0}, {10, 10}, {5, -5}, {0, 10}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tris = Triangulate(c.points);
        if (!c.hasArea) {
            EXPECT_TRUE(tris.empty());
        }
        for (const auto& t : tris) EXPECT_GT(TriArea(t[0], t[1], t[2]), 0);
        for (float feather : {0.0f, 1.5f, kNaN, kInf, -1.0f}) {
            // Strokes go into their own mesh because a line of two points may be drawn but not
            // filled.
            Mesh fills, strokes;
            FillConvex(fills, c.points, kPaint, feather);
            FillPolygon(fills, c.points, kPaint, feather);
            StrokePolyline(strokes, c.points, 2, 3, kPaint, kPaint, true, feather);
            StrokePolyline(strokes, c.points, 2, 3, kPaint, kPaint, false, feather);
            EXPECT_TRUE(WellFormed(fills));
            EXPECT_TRUE(WellFormed(strokes));
            if (!c.hasArea) {
                EXPECT_TRUE(fills.indices.empty());
            }
        }
    }
    const Poly line{{0, 0}, {10, 0}};
    // The line itself is good, so only the widths can be the reason for an empty mesh. One bad end
    // is enough in the last two pairs.
    const std::pair<float, float> badWidths[] = {{0, 0}, {-1, -2}, {kNaN, 1}, {1, kInf}};
    for (auto [from, to] : badWidths) {
        Mesh m;
        StrokePolyline(m, line, from, to, kPaint, kPaint, false, 1);
        EXPECT_TRUE(m.vertices.empty() && m.indices.empty()) << from << " to " << to;
    }
}

TEST(GeometryTest, RandomInputStaysWellFormed) {
    Random r(5);
    for (int round = 0; round < 300; ++round) {
        Poly p;
        int n = r.Range(0, 14);
        for (int i = 0; i < n; ++i) {
            // Coarse coordinates, so that repeats and collinear runs are common.
            p.push_back({std::round(r.Range(0.0f, 6.0f)), std::round(r.Range(0.0f, 6.0f))});
        }
        SCOPED_TRACE(round);
        for (const auto& t : Triangulate(p)) ASSERT_GT(TriArea(t[0], t[1], t[2]), 0);
        Mesh m;
        // The three calls append to one mesh, so an index that ignores the vertices already there
        // can break the later checks.
        FillConvex(m, p, kPaint, 1);
        FillPolygon(m, p, kPaint, 1);
        StrokePolyline(m, p, r.Range(0.0f, 4.0f), r.Range(0.0f, 4.0f), kPaint, Color::White(),
                       r.Value() < 0.5f, 1);
        ASSERT_TRUE(WellFormed(m));
    }
}

TEST(GeometryTest, FillCoversTheOutlineAndTheFeatherStaysOutside) {
    for (const Shape& s : Shapes()) {
        for (bool flip : {false, true}) {
            for (float feather : {0.0f, 2.0f}) {
                // Both functions get every shape, so FillConvex must also come out right for
                // concave outlines.
                for (bool convexCall : {false, true}) {
                    SCOPED_TRACE(s.name + (flip ? " clockwise" : "") + " feather " +
                                 std::to_string(feather) + (convexCall ? " FillConvex" : ""));
                    Poly p = flip ? Reversed(s.points) : s.points;
                    Mesh m;
                    (convexCall ? FillConvex : FillPolygon)(m, p, kPaint, feather);
                    ASSERT_TRUE(WellFormed(m));
                    EXPECT_NEAR(MeshArea(m, true), std::abs(SignedArea(p)), 1e-3);
                    if (feather == 0) {
                        EXPECT_EQ(MeshArea(m, false), 0);
                    }
                    // No cracks: the mesh's only open edges are its outer rim.
                    for (auto [a, b] : BoundaryEdges(m)) {
                        // With a feather, both ends of an open edge must be transparent, which
                        // puts it on the outer rim. Without one, the rim is the outline itself, so
                        // the edge's midpoint must lie on it.
                        const Vertex &u = m.vertices[size_t(a)], &w = m.vertices[size_t(b)];
                        if (feather > 0)
                            EXPECT_TRUE(u.color.a == 0 && w.color.a == 0) << "a crack";
                        else
                            EXPECT_LT(NearestOn(p, (u.position + w.position) * 0.5f, true).distance,
                                      1e-3)
                                << "a crack";
                    }
                    for (const Vertex& v : m.vertices) {
                        double d = NearestOn(p, v.position, true).distance;
                        if (v.color.a > 0) {
                            EXPECT_EQ(v.color, kPaint);
                            EXPECT_LT(d, 1e-3) << "a visible vertex off the outline";
                        } else {
                            // The rim keeps the paint's colour and drops only its alpha, so
                            // interpolation across the feather fades without shifting the hue.
                            EXPECT_EQ(v.color, (Color{kPaint.r, kPaint.g, kPaint.b, 0}));
                            EXPECT_FALSE(Contains(p, v.position));
                            // For a feather of 2, rim vertices must lie between about 2 and 5
                            // away. Corners need more than the plain width, and the upper limit
                            // stops a sharp one from shooting out.
                            EXPECT_GT(d, feather * 0.999);
                            EXPECT_LT(d, feather * 2.5) << "a spike";
                        }
                    }
                    Misses misses;
                    // The margin reaches past the 2.5 feather widths checked below, so stray
                    // triangles outside the expected rim are sampled too.
                    Sample(p, 3 * feather + 1, 0.7f, [&](Vec2 q) {
                        Cover c = CoverAt(m, q);
                        if (c.onEdge) return;
                        Nearest near = NearestOn(p, q, true);
                        if (Contains(p, q)) {
                            // Exactly one core triangle and no feather: with a translucent paint,
                            // a second layer would be visible.
                            misses.Check(c.core == 1 && c.fading == 0, "inside, not once", q);
                        } else {
                            misses.Check(c.core == 0, "outside, filled", q);
                            // Nearest to a corner, the feather's shape depends on the join, so the
                            // gap check below applies only beside an edge. The 0.9 keeps samples
                            // off the rim itself.
                            if (near.distance > 2.5 * feather)
                                misses.Check(c.fading == 0, "far outside, faded", q);
                            if (!near.atCorner && near.distance < 0.9 * feather)
                                misses.Check(c.fading >= 1, "a gap in the feather", q);
                        }
                    });
                    EXPECT_EQ(misses.count, 0) << misses.first;
                }
            }
        }
    }
}

TEST(GeometryTest, FillsAppendToWhatIsThere) {
    const Poly a = CircleOutline({10, 10}, 5, 12);
    const Poly b{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}};
    Mesh first, second, both;
    FillConvex(first, a, kPaint, 1);
    FillPolygon(second, b, Color::White(), 1);
    FillConvex(both, a, kPaint, 1);
    FillPolygon(both, b, Color::White(), 1);
    ASSERT_EQ(both.vertices.size(), first.vertices.size() + second.vertices.size());
    ASSERT_EQ(both.indices.size(), first.indices.size() + second.indices.size());
    // Indices are positions in the shared vertex list, so the second fill's must all be shifted by
    // the number of vertices the first one left.
    const int offset = int(first.vertices.size());
    for (size_t i = 0; i < second.indices.size(); ++i)
        EXPECT_EQ(both.indices[first.indices.size() + i], second.indices[i] + offset);
    for (size_t i = 0; i < second.vertices.size(); ++i)
        EXPECT_EQ(both.vertices[size_t(offset) + i].position, second.vertices[i].position);
    both.Clear();
    EXPECT_TRUE(both.vertices.empty() && both.indices.empty());
}

TEST(GeometryTest, StrokeWidthAndColourRunFromStartToEnd) {
    // The points are unevenly spaced on purpose. At x = 10 the stroke is a tenth of the way along,
    // so its width is 8 - 0.1 * 6 = 7.4; blending by point number would give 5.
    const Poly line{{0, 0}, {10, 0}, {100, 0}};
    const Color start{1, 0, 0, 1}, end{0, 0, 1, 0.5f};
    for (float feather : {0.0f, 1.0f}) {
        SCOPED_TRACE(feather);
        Mesh m;
        StrokePolyline(m, line, 8, 2, start, end, false, feather);
        ASSERT_TRUE(WellFormed(m));
        // Along the length: a tenth of the way at the middle point.
        struct Station {
            float x, width;
            Color color;
        };
        const Station stations[] = {
            {0, 8, start}, {10, 7.4f, {0.9f, 0, 0.1f, 0.95f}}, {100, 2, end}};
        for (const Station& s : stations) {
            float lo = kInf, hi = -kInf, fadeLo = kInf, fadeHi = -kInf;
            for (const Vertex& v : m.vertices) {
                // Exact comparison works because the line is horizontal, so vertices around a
                // point share its x. The faded ones beyond the two ends have another x and are
                // left to the check after this loop.
                if (v.position.x != s.x) continue;
                if (v.color.a > 0) {
                    lo = std::min(lo, v.position.y), hi = std::max(hi, v.position.y);
                    EXPECT_NEAR(v.color.r, s.color.r, 1e-5);
                    EXPECT_NEAR(v.color.b, s.color.b, 1e-5);
                    EXPECT_NEAR(v.color.a, s.color.a, 1e-5);
                } else {
                    fadeLo = std::min(fadeLo, v.position.y),
                    fadeHi = std::max(fadeHi, v.position.y);
                }
            }
            EXPECT_NEAR(hi - lo, s.width, 1e-4) << "at " << s.x;
            EXPECT_NEAR(lo + hi, 0, 1e-4) << "centred at " << s.x;
            if (feather > 0) {
                // The feather is added on both sides, so at the start a width of 8 with a feather
                // of 1 spans 10.
                EXPECT_NEAR(fadeHi - fadeLo, s.width + 2 * feather, 1e-4);
            }
        }
        float minX = kInf, maxX = -kInf;
        for (const Vertex& v : m.vertices)
            minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        EXPECT_FLOAT_EQ(minX, -feather) << "the ends fade out over the feather";
        EXPECT_FLOAT_EQ(maxX, 100 + feather);
    }
}

TEST(GeometryTest, StrokeCoversItsBandWithoutSpikes) {
    struct Case {
        const char* name;
        Poly points;
        bool closed;
    };
    // In the hairpin the line nearly doubles back, so extending its outer edges until they meet
    // would make a very long point. The repeated points give segments without a direction.
    const Case cases[] = {
        {"right angle", {{0, 0}, {40, 0}, {40, 30}}, false},
        {"zigzag", {{0, 0}, {20, 15}, {40, 0}, {60, 15}}, false},
        {"hairpin", {{0, 0}, {50, 0}, {0, 6}}, false},
        {"repeated points", {{0, 0}, {0, 0}, {20, 0}, {20, 0}, {20, 20}}, false},
        {"closed square", {{0, 0}, {30, 0}, {30, 30}, {0, 30}}, true},
        {"closed thin triangle", {{0, 0}, {60, 0}, {30, 10}}, true},
        {"closed circle", CircleOutline({0, 0}, 20, 24), true},
    };
    const float h = 3;  // half the width
    for (const Case& c : cases) {
        for (bool flip : {false, true}) {
            for (float feather : {0.0f, 1.5f}) {
                SCOPED_TRACE(std::string(c.name) + (flip ? " reversed" : "") + " feather " +
                             std::to_string(feather));
                Poly p = flip ? Reversed(c.points) : c.points;
                Mesh m;
                StrokePolyline(m, p, 2 * h, 2 * h, kPaint, kPaint, c.closed, feather);
                ASSERT_TRUE(WellFormed(m));
                // Limits every vertex to 2.5 times the half width plus feather: 7.5 without a
                // feather and 11.25 with one of 1.5.
                for (const Vertex& v : m.vertices)
                    EXPECT_LT(NearestOn(p, v.position, c.closed).distance, 2.5 * (h + feather))
                        << "a spike";
                Misses misses;
                // Right round each joint, where only a bevel covers the outside of the turn.
                Poly joints = p;
                // Repeated points collapse into one joint. An open line then loses its two ends,
                // which have no turn to cover.
                joints.erase(std::unique(joints.begin(), joints.end()), joints.end());
                if (!c.closed) joints = Poly(joints.begin() + 1, joints.end() - 1);
                for (Vec2 joint : joints)
                    for (int k = 0; k < 16; ++k) {
                        // Sixteen samples on a circle of radius 0.12 around the joint. The extra
                        // degree keeps them off the edges that meet there.
                        Vec2 q = joint + math::Rotate({0.04f * h, 0}, 22.5f * float(k) + 1);
                        misses.Check(CoverAt(m, q).core >= 1, "a hole at a joint", q);
                    }
                Sample(p, 3 * (h + feather), 0.6f, [&](Vec2 q) {
                    Cover cover = CoverAt(m, q);
                    if (cover.onEdge) return;
                    Nearest near = NearestOn(p, q, c.closed);
                    // At least one, not exactly one, because a stroke may overlap itself at joints
                    // and where it runs close to another part. The 0.05 keeps samples away from
                    // the stroke's border.
                    if (!near.atCorner && near.distance < h - 0.05)
                        misses.Check(cover.core >= 1, "a hole in the line", q);
                    if (!near.atCorner && near.distance > h + 0.05 &&
                        near.distance < h + 0.9 * feather)
                        misses.Check(cover.fading >= 1, "a gap in the feather", q);
                    if (near.distance > 2.5 * (h + feather))
                        misses.Check(cover.core + cover.fading == 0, "far off, covered", q);
                });
                EXPECT_EQ(misses.count, 0) << misses.first;
            }
        }
    }
}

TEST(GeometryTest, ClosingAStrokeJoinsItsEnds) {
    const Poly square{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    // Just inside the outer corner of each mitred join.
    const Vec2 corners[] = {{-2.5f, -2}, {32.5f, -2}, {32.5f, 32}, {-2.5f, 32}};
    for (bool closed : {false, true}) {
        Mesh m;
        // With a width of 6, the corner of a mitre at (0,0) lies at (-3,-3), so the first sample
        // is covered only if the two sides are joined. An open stroke has no join at its first and
        // last points, corners 0 and 3.
        StrokePolyline(m, square, 6, 6, kPaint, kPaint, closed, 0);
        for (int i = 0; i < 4; ++i) {
            bool joined = closed || (i != 0 && i != 3);
            EXPECT_EQ(CoverAt(m, corners[i]).core > 0, joined) << "corner " << i;
        }
    }
}

TEST(GeometryTest, SegmentsKeepCirclesRound) {
    int last = 0;
    // Growing the radius by a factor covers small and large circles in few steps.
    for (float r = 0.5f; r < 5000; r *= 1.3f) {
        int n = SegmentsFor(r);
        EXPECT_GE(n, 8);
        EXPECT_LE(n, 96);
        EXPECT_GE(n, last) << "more radius, no fewer segments";
        last = n;
        if (n < 96) {
            // This is the gap between the arc and the middle of its chord, kept to half a unit
            // until the cap of 96 is reached. A radius of 100 needs at least 32 segments.
            EXPECT_LE(r * (1 - std::cos(math::kPi / float(n))), 0.5f) << r;
        }
    }
    EXPECT_EQ(SegmentsFor(5000), 96);
    // A radius that is not positive or not a number falls back to the minimum instead of failing,
    // and an infinite one gets the maximum.
    for (float r : {0.0f, -3.0f, kNaN}) EXPECT_EQ(SegmentsFor(r), 8);
    EXPECT_EQ(SegmentsFor(kInf), 96);
}

TEST(GeometryTest, CircleOutlineIsRoundAndCounterClockwise) {
    // Radius, segments asked for, points expected. Asking for 1 gives 3, the fewest that enclose
    // an area.
    const std::tuple<float, int, int> cases[] = {{10, 16, 16}, {250, 96, 96}, {0.5f, 1, 3}};
    for (auto [radius, segments, expected] : cases) {
        Poly p = CircleOutline({3, -4}, radius, segments);
        ASSERT_EQ(int(p.size()), expected);
        for (Vec2 v : p) EXPECT_NEAR(Vec2::Distance(v, {3, -4}), radius, 1e-4f * radius);
        EXPECT_GT(SignedArea(p), 0);
        EXPECT_TRUE(IsConvex(p));
    }
    for (float bad : {0.0f, -1.0f, kNaN, kInf}) EXPECT_TRUE(CircleOutline({0, 0}, bad, 16).empty());
    EXPECT_TRUE(CircleOutline({kNaN, 0}, 5, 16).empty());
}

// Outline properties every generated shape shares.
void ExpectCleanConvexOutline(const Poly& p) {
    // A fatal failure leaves only this helper, and the calling test carries on.
    ASSERT_GE(p.size(), 3u);
    EXPECT_GT(SignedArea(p), 0);
    EXPECT_TRUE(IsConvex(p));
    // The wrap-around also compares the last point with the first, so an outline that repeats its
    // start to close itself fails.
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_GT(Vec2::Distance(p[i], p[(i + 1) % p.size()]), 1e-4f) << "repeated point " << i;
}

TEST(GeometryTest, CapsuleOutlineIsAStadiumOfItsSize) {
    const Vec2 centre{7, -3};
    for (Vec2 size : {Vec2{40, 10}, Vec2{10, 40}, Vec2{20, 20}, Vec2{0.5f, 30}}) {
        for (float angle : {0.0f, 30.0f, -90.0f}) {
            SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + " at " +
                         std::to_string(angle));
            Poly p = CapsuleOutline(centre, size, angle, 8);
            ExpectCleanConvexOutline(p);
            // Every point sits one radius off the spine along the longer axis.
            float r = 0.5f * std::min(size.x, size.y);
            // Half of the spine, the inner line that the radius is measured from. For 40 by 10, r
            // is 5 and the spine runs from -15 to 15 along x. For a square size it shrinks to a
            // point.
            Vec2 half = size.x > size.y ? Vec2{0.5f * size.x - r, 0} : Vec2{0, 0.5f * size.y - r};
            Poly spine{centre + math::Rotate(-half, angle), centre + math::Rotate(half, angle)};
            float maxX = 0, maxY = 0;
            for (Vec2 v : p) {
                // NearestOn skips segments without length and would report infinity for the
                // circle, so that case measures from the centre.
                double d = spine[0] == spine[1] ? Vec2::Distance(v, centre)
                                                : NearestOn(spine, v, false).distance;
                EXPECT_NEAR(d, r, 1e-3);
                // Turned back by the angle, so that the extents can be compared with the unrotated
                // size.
                Vec2 local = math::Rotate(v - centre, -angle);
                maxX = std::max(maxX, std::abs(local.x)), maxY = std::max(maxY, std::abs(local.y));
            }
            EXPECT_NEAR(maxX, 0.5f * size.x, 1e-3);
            EXPECT_NEAR(maxY, 0.5f * size.y, 1e-3);
        }
    }
    for (Vec2 bad : {Vec2{0, 10}, Vec2{10, -1}, Vec2{kNaN, 4}})
        EXPECT_TRUE(CapsuleOutline({0, 0}, bad, 0, 8).empty());
}

TEST(GeometryTest, RoundedBoxOutlineRoundsItsCorners) {
    struct Case {
        Vec2 size;
        float radius, angle;
        float effectiveRadius;
    };
    // The radius is limited to half the shorter side, so 50 on a 40 by 20 box acts as 10. On the
    // 20 by 20 box a radius of 10 gives a circle. A radius of 0 must give the four plain corners
    // and no repeats.
    const Case cases[] = {
        {{40, 20}, 5, 0, 5},   {{40, 20}, 5, 37, 5},  {{40, 20}, 0, 15, 0},
        {{40, 20}, 10, 0, 10}, {{40, 20}, 50, 0, 10}, {{20, 20}, 10, 0, 10},
    };
    const Vec2 centre{-5, 12};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radius) + " at " + std::to_string(c.angle));
        Poly p = RoundedBoxOutline(centre, c.size, c.radius, c.angle, 4);
        ExpectCleanConvexOutline(p);
        if (c.effectiveRadius == 0) {
            EXPECT_EQ(p.size(), 4u);
        }
        // On the border of the box shrunk by the radius and grown back by a disc of it.
        float inX = 0.5f * c.size.x - c.effectiveRadius, inY = 0.5f * c.size.y - c.effectiveRadius;
        float maxX = 0, maxY = 0;
        for (Vec2 v : p) {
            Vec2 local = math::Rotate(v - centre, -c.angle);
            // How far the point sticks out of the shrunken box on each axis, 0 when within it. For
            // 40 by 20 and radius 5 that box reaches 15 and 5, so a point at (20,3) gives 5 and 0,
            // a distance of 5.
            float dx = std::max(0.0f, std::abs(local.x) - inX);
            float dy = std::max(0.0f, std::abs(local.y) - inY);
            EXPECT_NEAR(std::hypot(dx, dy), c.effectiveRadius, 1e-3);
            maxX = std::max(maxX, std::abs(local.x)), maxY = std::max(maxY, std::abs(local.y));
        }
        EXPECT_NEAR(maxX, 0.5f * c.size.x, 1e-3);
        EXPECT_NEAR(maxY, 0.5f * c.size.y, 1e-3);
    }
    EXPECT_TRUE(RoundedBoxOutline({0, 0}, {0, 5}, 1, 0, 4).empty());
    EXPECT_TRUE(RoundedBoxOutline({0, 0}, {5, 5}, kNaN, 0, 4).empty());
}

TEST(GeometryTest, SawOutlineAlternatesTipsAndValleys) {
    const Vec2 centre{2, 3};
    // Teeth asked for and teeth made; fewer than three are raised to three. Each tooth adds a tip
    // and a valley, so 12 teeth give 24 points.
    const std::pair<int, int> counts[] = {{12, 12}, {1, 3}};
    for (auto [teeth, expected] : counts) {
        Poly p = SawOutline(centre, 4, 10, teeth, 20);
        ASSERT_EQ(int(p.size()), 2 * expected);
        for (size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(Vec2::Distance(p[i], centre), i % 2 == 0 ? 10 : 4, 1e-4) << i;
        // The outline starts on a tip at the given angle, which makes the even points the outer
        // ones.
        EXPECT_NEAR(p[0].x, centre.x + 10 * std::cos(20 * math::kDeg2Rad), 1e-4);
        EXPECT_NEAR(p[0].y, centre.y + 10 * std::sin(20 * math::kDeg2Rad), 1e-4);
        EXPECT_GT(SignedArea(p), 0);
        EXPECT_FALSE(IsConvex(p));
    }
    EXPECT_TRUE(SawOutline(centre, 0, 10, 12, 0).empty());
    EXPECT_TRUE(SawOutline(centre, 8, -1, 12, 0).empty());
}

TEST(GeometryTest, AnglesTurnOutlinesAboutTheirCentre) {
    const Vec2 centre{40, -25};
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas that capture nothing, so each repeats the
        // centre as numbers. These must stay equal to centre above.
        Poly (*make)(float angle);
    };
    const Case cases[] = {
        {"capsule",
         [](float a) {
             return CapsuleOutline({40, -25}, {30, 12}, a, 6);
         }},
        {"rounded box",
         [](float a) {
             return RoundedBoxOutline({40, -25}, {30, 12}, 4, a, 3);
         }},
        {"saw",
         [](float a) {
             return SawOutline({40, -25}, 9, 12, 7, a);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outlines are compared point by point, so turning must keep the number and order of
        // the points. The angle of 65 degrees matches no symmetry of these shapes, so a wrong or
        // ignored angle cannot pass.
        Poly flat = c.make(0), turned = c.make(65);
        ASSERT_EQ(flat.size(), turned.size());
        for (size_t i = 0; i < flat.size(); ++i) {
            Vec2 want = centre + math::Rotate(flat[i] - centre, 65);
            EXPECT_NEAR(turned[i].x, want.x, 1e-3);
            EXPECT_NEAR(turned[i].y, want.y, 1e-3);
        }
    }
}

}  // namespace
}  // namespace tw::geom
