#include "platform/engine/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tw::geom {

namespace {

// Longest miter, in offsets, before a corner is bevelled (or, on the inside, clamped).
constexpr double kMiterLimit = 2.0;
// Fills and strokes are in pixels: closer points only make noisy normals.
constexpr double kPixelWeld = 1e-4;
// The sine of the smallest turn that still counts as a corner.
constexpr double kFlat = 1e-7;
// Keeps a silly count from asking for gigabytes.
constexpr int kMaxSegments = 4096;
constexpr double kTau = 6.283185307179586;

// Doubles throughout: float inputs then give exact differences and near-exact products, so
// the ear tests agree with each other.
struct P {
    double x = 0, y = 0;
};

P Sub(Vec2 a, Vec2 b) {
    return {static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y};
}
double Cross(P a, P b) {
    return a.x * b.y - a.y * b.x;
}
double Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
double Cross(Vec2 o, Vec2 a, Vec2 b) {
    return Cross(Sub(a, o), Sub(b, o));
}
double Dist2(Vec2 a, Vec2 b) {
    P d = Sub(a, b);
    return Dot(d, d);
}
bool Finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
bool Feathered(float f) {
    return f > 0 && std::isfinite(f);
}

// True when b is no corner: an edge of zero length, a straight run or a hairpin.
bool Flat(Vec2 a, Vec2 b, Vec2 c) {
    P u = Sub(b, a), v = Sub(c, b);
    double cr = Cross(u, v);
    return cr * cr <= kFlat * kFlat * Dot(u, u) * Dot(v, v);
}

// A flat b that the line runs straight through (rather than back).
bool Straight(Vec2 a, Vec2 b, Vec2 c) {
    P u = Sub(b, a), v = Sub(c, b);
    return Dot(u, v) > 0 && Flat(a, b, c);
}

struct Scratch {
    std::vector<Vec2> points;
    std::vector<int> prev, next;
};

// Reused by every call on the thread, so a steady frame allocates nothing here.
Scratch& Local() {
    thread_local Scratch s;
    return s;
}

template <class T>
void Reserve(std::vector<T>& v, size_t extra) {
    size_t need = v.size() + extra;
    if (need > v.capacity()) v.reserve(std::max(need, 2 * v.capacity()));
}

// Copies the outline without points within `weld` of their predecessor and without points
// that are no corner (removing them changes no area), counter-clockwise. False, and empty,
// for non-finite input or when no area is left.
bool Prepare(std::span<const Vec2> in, double weld, std::vector<Vec2>& out) {
    out.clear();
    const double w2 = weld > 0 && std::isfinite(weld) ? weld * weld : 0;
    auto near = [w2](Vec2 a, Vec2 b) { return Dist2(a, b) <= w2; };
    for (const Vec2& p : in) {
        if (!Finite(p)) {
            out.clear();
            return false;
        }
        if (!out.empty() && near(out.back(), p)) continue;
        while (out.size() >= 2 && Flat(out[out.size() - 2], out.back(), p)) out.pop_back();
        if (!out.empty() && near(out.back(), p)) continue;  // a spike folded back onto its base
        out.push_back(p);
    }
    size_t head = 0;
    while (out.size() - head >= 3) {
        size_t n = out.size();
        if (near(out[n - 1], out[head]) || Flat(out[n - 2], out[n - 1], out[head]))
            out.pop_back();
        else if (Flat(out[n - 1], out[head], out[head + 1]))
            ++head;
        else
            break;
    }
    out.erase(out.begin(), out.begin() + static_cast<long>(head));
    double area = 0;
    for (size_t i = 1; i + 1 < out.size(); ++i) area += Cross(out[0], out[i], out[i + 1]);
    if (out.size() < 3 || !(std::abs(area) > 0) || !std::isfinite(area)) {
        out.clear();
        return false;
    }
    if (area < 0) std::reverse(out.begin(), out.end());
    return true;
}

// Every turn of a prepared (counter-clockwise, corner-only) outline is to the left.
bool TurnsLeft(std::span<const Vec2> p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) <= 0) return false;
    return true;
}

bool InOrOnTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, q) >= 0 && Cross(b, c, q) >= 0 && Cross(c, a, q) >= 0;
}

// Ear clipping of a prepared outline; `emit(a, b, c)` gets counter-clockwise index triples.
// Each pass round the ring must clip something, so it stops on input that is not simple.
// A point that clipping has left on a straight run stays while it can: dropping it would
// leave a T-junction with the triangles already made, and those show as cracks.
template <class Emit>
void ClipEars(std::span<const Vec2> p, Scratch& s, Emit&& emit) {
    const int n = static_cast<int>(p.size());
    s.prev.resize(static_cast<size_t>(n));
    s.next.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        s.prev[static_cast<size_t>(i)] = (i + n - 1) % n;
        s.next[static_cast<size_t>(i)] = (i + 1) % n;
    }
    auto prev = [&](int i) -> int& { return s.prev[static_cast<size_t>(i)]; };
    auto next = [&](int i) -> int& { return s.next[static_cast<size_t>(i)]; };
    auto at = [&](int i) { return p[static_cast<size_t>(i)]; };
    auto isEar = [&](int a, int b, int c) {
        if (Cross(at(a), at(b), at(c)) <= 0) return false;
        for (int k = next(c); k != a; k = next(k)) {
            Vec2 q = at(k);
            // Touching points (a keyhole's bridge) share a corner rather than block it.
            if (q == at(a) || q == at(b) || q == at(c)) continue;
            if (InOrOnTriangle(q, at(a), at(b), at(c))) return false;
        }
        return true;
    };
    auto cut = [&](int b) {
        next(prev(b)) = next(b);
        prev(next(b)) = prev(b);
    };
    int left = n, i = 0, misses = 0, straight = -1;
    while (left > 3) {
        int a = prev(i), c = next(i);
        bool flat = Flat(at(a), at(i), at(c));
        if (flat && Straight(at(a), at(i), at(c))) {
            straight = i;
            ++misses;
        } else if (flat || isEar(a, i, c)) {
            if (!flat) emit(a, i, c);  // a hairpin has no area to emit
            cut(i);
            --left;
            misses = 0;
            straight = -1;
        } else {
            ++misses;
        }
        i = c;
        if (misses >= left) {
            if (straight < 0) break;
            i = next(straight);
            cut(straight);
            --left;
            misses = 0;
            straight = -1;
        }
    }
    if (left == 3 && Cross(at(prev(i)), at(i), at(next(i))) > 0) emit(prev(i), i, next(i));
}

int AddVertex(Mesh& m, Vec2 p, Color c) {
    m.vertices.push_back({p, c});
    return static_cast<int>(m.vertices.size()) - 1;
}

void AddTriangle(Mesh& m, int a, int b, int c) {
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
}

void AddQuad(Mesh& m, int a, int b, int c, int d) {
    AddTriangle(m, a, b, c);
    AddTriangle(m, a, c, d);
}

Color Transparent(Color c) {
    c.a = 0;
    return c;
}

Vec2 At(Vec2 p, P dir, double scale) {
    return {static_cast<float>(p.x + dir.x * scale), static_cast<float>(p.y + dir.y * scale)};
}

P Unit(P v) {
    double l = std::sqrt(Dot(v, v));
    return l > 0 ? P{v.x / l, v.y / l} : P{};
}

// Outward unit normal of the edge a -> b of a counter-clockwise outline.
P Outward(Vec2 a, Vec2 b) {
    P d = Unit(Sub(b, a));
    return {d.y, -d.x};
}

// The ring outside a prepared outline whose vertices sit in the mesh from `first` on.
void FeatherRing(Mesh& m, std::span<const Vec2> p, int first, Color color, float feather) {
    const int n = static_cast<int>(p.size());
    const Color clear = Transparent(color);
    Reserve(m.vertices, 2 * p.size());
    Reserve(m.indices, 9 * p.size());
    int firstIn = -1, lastOut = -1;
    P before = Outward(p.back(), p[0]);
    for (int i = 0; i < n; ++i) {
        Vec2 v = p[static_cast<size_t>(i)];
        P after = Outward(v, p[static_cast<size_t>((i + 1) % n)]);
        P bisector = Unit({before.x + after.x, before.y + after.y});
        double cosHalf = std::sqrt(std::max(0.0, 0.5 * (1 + Dot(before, after))));
        int in, out;
        if (cosHalf * kMiterLimit >= 1) {
            in = out = AddVertex(m, At(v, bisector, feather / cosHalf), clear);
        } else if (Cross(before, after) > 0) {
            in = AddVertex(m, At(v, before, feather), clear);
            out = AddVertex(m, At(v, after, feather), clear);
            AddTriangle(m, first + i, in, out);
        } else {
            // A sharp inner corner: the offset edges cross, so a clamped miter leaves no gap.
            in = out = AddVertex(m, At(v, bisector, feather * kMiterLimit), clear);
        }
        if (i == 0)
            firstIn = in;
        else
            AddQuad(m, first + i - 1, lastOut, in, first + i);
        lastOut = out;
        before = after;
    }
    AddQuad(m, first + n - 1, lastOut, firstIn, first);
}

// Fills a prepared outline: a fan when convex, else ear clipping.
void FillPrepared(Mesh& m, std::span<const Vec2> p, Color color, float feather, Scratch& s) {
    const int first = static_cast<int>(m.vertices.size());
    Reserve(m.vertices, p.size());
    Reserve(m.indices, 3 * (p.size() - 2));
    for (const Vec2& v : p) AddVertex(m, v, color);
    if (TurnsLeft(p)) {
        for (int i = 1; i + 1 < static_cast<int>(p.size()); ++i)
            AddTriangle(m, first, first + i, first + i + 1);
    } else {
        ClipEars(p, s,
                 [&](int a, int b, int c) { AddTriangle(m, first + a, first + b, first + c); });
    }
    if (Feathered(feather)) FeatherRing(m, p, first, color, feather);
}

Color Mix(Color a, Color b, float t) {
    return {math::Lerp(a.r, b.r, t), math::Lerp(a.g, b.g, t), math::Lerp(a.b, b.b, t),
            math::Lerp(a.a, b.a, t)};
}

// Builds an outline in a local frame and places it rotated about the centre. Repeats (where
// a straight run has no length) are skipped in the exact local coordinates.
class Outline {
public:
    Outline(Vec2 centre, float angleDegrees, size_t count) : centre_(centre) {
        double r = static_cast<double>(angleDegrees) * math::kDeg2Rad;
        cos_ = std::cos(r);
        sin_ = std::sin(r);
        points_.reserve(count);
    }
    void Add(double x, double y) {
        if (!points_.empty() && x == last_.x && y == last_.y) return;
        if (points_.empty()) first_ = {x, y};
        last_ = {x, y};
        points_.push_back({static_cast<float>(centre_.x + x * cos_ - y * sin_),
                           static_cast<float>(centre_.y + x * sin_ + y * cos_)});
    }
    std::vector<Vec2> Take() {
        if (points_.size() > 1 && last_.x == first_.x && last_.y == first_.y) points_.pop_back();
        return std::move(points_);
    }

private:
    Vec2 centre_;
    double cos_ = 1, sin_ = 0;
    P first_, last_;
    std::vector<Vec2> points_;
};

// The unit vector `i` of `n` steps round a quarter (or half) turn from `from` to `to`, exact at
// both ends so that neighbouring arcs meet exactly.
P ArcUnit(double fromDegrees, double sweepDegrees, int i, int n, P from, P to) {
    if (i == 0) return from;
    if (i == n) return to;
    double a = (fromDegrees + sweepDegrees * i / n) * math::kDeg2Rad;
    return {std::cos(a), std::sin(a)};
}

}  // namespace

void Mesh::Clear() {
    vertices.clear();
    indices.clear();
}

float SignedArea(std::span<const Vec2> polygon) {
    double a = 0;
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
        a += Cross(polygon[0], polygon[i], polygon[i + 1]);
    return static_cast<float>(0.5 * a);
}

bool IsConvex(std::span<const Vec2> polygon) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    int sign = 0;
    double turning = 0;
    auto turn = [&](P a, P b) {
        double cr = Cross(a, b), dot = Dot(a, b);
        if (cr * cr <= kFlat * kFlat * Dot(a, a) * Dot(b, b)) return dot > 0;  // on, not back
        int s = cr > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
        turning += std::atan2(cr, dot);
        return true;
    };
    P first, last;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        if (!Finite(polygon[i])) return false;
        P e = Sub(polygon[(i + 1) % n], polygon[i]);
        if (e.x == 0 && e.y == 0) continue;
        if (!any)
            first = e;
        else if (!turn(last, e))
            return false;
        any = true;
        last = e;
    }
    if (!any || !turn(last, first) || sign == 0) return false;
    // Turns one way that add up to two full turns or more make a star.
    return std::abs(turning) < 1.5 * kTau;
}

std::vector<std::array<Vec2, 3>> Triangulate(std::span<const Vec2> polygon, float weld) {
    std::vector<std::array<Vec2, 3>> out;
    Scratch& s = Local();
    if (!Prepare(polygon, weld, s.points)) return out;
    const std::vector<Vec2>& p = s.points;
    out.reserve(p.size() - 2);
    ClipEars(p, s, [&](int a, int b, int c) {
        out.push_back(
            {p[static_cast<size_t>(a)], p[static_cast<size_t>(b)], p[static_cast<size_t>(c)]});
    });
    return out;
}

void FillConvex(Mesh& out, std::span<const Vec2> outline, Color color, float feather) {
    // The same path: a convex outline gets a fan, and one that is not still fills correctly.
    FillPolygon(out, outline, color, feather);
}

void FillPolygon(Mesh& out, std::span<const Vec2> outline, Color color, float feather) {
    Scratch& s = Local();
    if (!Prepare(outline, kPixelWeld, s.points)) return;
    FillPrepared(out, s.points, color, feather, s);
}

void StrokePolyline(Mesh& out, std::span<const Vec2> points, float startWidth, float endWidth,
                    Color startColor, Color endColor, bool closed, float feather) {
    if (!std::isfinite(startWidth) || !std::isfinite(endWidth)) return;
    startWidth = std::max(0.0f, startWidth);
    endWidth = std::max(0.0f, endWidth);
    if (startWidth <= 0 && endWidth <= 0) return;
    const double f = Feathered(feather) ? feather : 0;

    std::vector<Vec2>& p = Local().points;
    p.clear();
    for (const Vec2& q : points) {
        if (!Finite(q)) return;
        if (p.empty() || Dist2(p.back(), q) > kPixelWeld * kPixelWeld) p.push_back(q);
    }
    if (closed)
        while (p.size() > 1 && Dist2(p.back(), p.front()) <= kPixelWeld * kPixelWeld) p.pop_back();
    if (closed && p.size() < 3) closed = false;
    if (p.size() < 2) return;

    // Stations are the points in order, and for a closed line the first one again at the end,
    // so that width and colour run from start to end without a jump inside the line.
    const size_t n = p.size();
    const size_t segments = closed ? n : n - 1;
    const size_t stations = segments + 1;
    auto point = [&](size_t k) { return p[k % n]; };
    auto dir = [&](size_t segment) { return Unit(Sub(point(segment + 1), point(segment))); };
    double total = 0;
    for (size_t k = 0; k < segments; ++k) total += std::sqrt(Dist2(point(k + 1), point(k)));
    if (!(total > 0) || !std::isfinite(total)) return;

    // A section is a row across the line, left to right: fringe, core, core, fringe.
    const int across = f > 0 ? 4 : 2;
    Reserve(out.vertices, stations * static_cast<size_t>(2 * across + 1) + 8);
    Reserve(out.indices, stations * static_cast<size_t>(6 * across + 12) + 36);
    auto section = [&](Vec2 c, P left, double half, Color color) {
        const Color clear = Transparent(color);
        int firstIndex = static_cast<int>(out.vertices.size());
        if (f > 0) AddVertex(out, At(c, left, half + f), clear);
        AddVertex(out, At(c, left, half), color);
        AddVertex(out, At(c, left, -half), color);
        if (f > 0) AddVertex(out, At(c, left, -half - f), clear);
        return firstIndex;
    };
    auto strip = [&](int a, int b) {
        for (int j = 0; j + 1 < across; ++j) AddQuad(out, a + j, a + j + 1, b + j + 1, b + j);
    };
    // Fades the butt end out over the feather.
    auto cap = [&](int sectionIndex, P away) {
        int c = static_cast<int>(out.vertices.size());
        for (int j = 0; j < across; ++j) {
            Vertex v = out.vertices[static_cast<size_t>(sectionIndex + j)];
            AddVertex(out, At(v.position, away, f), Transparent(v.color));
        }
        strip(sectionIndex, c);
    };

    double run = 0;
    int lastOut = -1;
    for (size_t k = 0; k < stations; ++k) {
        if (k > 0) run += std::sqrt(Dist2(point(k), point(k - 1)));
        const float t = static_cast<float>(run / total);
        const double half = 0.5 * math::Lerp(startWidth, endWidth, t);
        const Color color = Mix(startColor, endColor, t);
        const Vec2 c = point(k);
        const bool end = !closed && k + 1 == stations;
        P din = k > 0 ? dir(k - 1) : closed ? dir(segments - 1) : dir(0);
        P dout = k < segments ? dir(k) : closed ? dir(0) : din;
        P nin{-din.y, din.x}, nout{-dout.y, dout.x};
        double cosHalf = std::sqrt(std::max(0.0, 0.5 * (1 + Dot(nin, nout))));
        int in, sectionOut;
        if (cosHalf * kMiterLimit >= 1) {
            P m = Unit({nin.x + nout.x, nin.y + nout.y});
            in = sectionOut = section(c, {m.x / cosHalf, m.y / cosHalf}, half, color);
        } else {
            in = section(c, nin, half, color);
            sectionOut = section(c, nout, half, color);
            // The seam of a closed line is bridged once, at its start.
            if (!(closed && k + 1 == stations)) {
                // A bevel fills the gap on the outer side of the turn (the right after a left).
                const bool leftTurn = Cross(din, dout) > 0;
                const int outerCore = (f > 0 ? 1 : 0) + (leftTurn ? 1 : 0);
                const int outerFringe = leftTurn ? outerCore + 1 : outerCore - 1;
                int centre = AddVertex(out, c, color);
                AddTriangle(out, centre, in + outerCore, sectionOut + outerCore);
                if (f > 0)
                    AddQuad(out, in + outerCore, in + outerFringe, sectionOut + outerFringe,
                            sectionOut + outerCore);
            }
        }
        if (k > 0) strip(lastOut, in);
        if (f > 0 && !closed && k == 0) cap(sectionOut, {-dout.x, -dout.y});
        if (f > 0 && end) cap(in, din);
        lastOut = sectionOut;
    }
}

int SegmentsFor(float radiusPixels) {
    constexpr double kMaxGap = 0.25;  // pixels between a chord and its arc
    constexpr int kMin = 8, kMax = 96;
    if (!(radiusPixels > kMaxGap)) return kMin;
    double step = 2 * std::acos(1 - kMaxGap / radiusPixels);
    double n = step > 0 ? std::ceil(kTau / step) : kMax;
    return static_cast<int>(std::clamp(n, static_cast<double>(kMin), static_cast<double>(kMax)));
}

std::vector<Vec2> CircleOutline(Vec2 centre, float radius, int segments) {
    if (!Finite(centre) || !std::isfinite(radius) || radius <= 0) return {};
    segments = std::clamp(segments, 3, kMaxSegments);
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        double a = kTau * i / segments;
        out.push_back({static_cast<float>(centre.x + radius * std::cos(a)),
                       static_cast<float>(centre.y + radius * std::sin(a))});
    }
    return out;
}

std::vector<Vec2> CapsuleOutline(Vec2 centre, Vec2 size, float angleDegrees, int segmentsPerCap) {
    if (!Finite(centre) || !Finite(size) || !std::isfinite(angleDegrees) || size.x <= 0 ||
        size.y <= 0)
        return {};
    const int n = std::clamp(segmentsPerCap, 2, kMaxSegments);
    const bool upright = size.y > size.x;
    const double length = upright ? size.y : size.x, r = 0.5 * (upright ? size.x : size.y);
    const double straight = 0.5 * length - r;  // half the straight run between the caps
    Outline o(centre, angleDegrees, 2 * static_cast<size_t>(n) + 2);
    for (double side : {1.0, -1.0}) {
        for (int i = 0; i <= n; ++i) {
            P u = ArcUnit(-90, 180, i, n, {0, -1}, {0, 1});
            double x = side * (straight + r * u.x), y = side * r * u.y;
            // Built lying down; a quarter turn stands it up without rounding.
            if (upright)
                o.Add(-y, x);
            else
                o.Add(x, y);
        }
    }
    return o.Take();
}

std::vector<Vec2> RoundedBoxOutline(Vec2 centre, Vec2 size, float radius, float angleDegrees,
                                    int segmentsPerCorner) {
    if (!Finite(centre) || !Finite(size) || !std::isfinite(radius) ||
        !std::isfinite(angleDegrees) || size.x <= 0 || size.y <= 0)
        return {};
    const double hx = 0.5 * size.x, hy = 0.5 * size.y;
    const double r = std::clamp(static_cast<double>(radius), 0.0, std::min(hx, hy));
    const int n = r > 0 ? std::clamp(segmentsPerCorner, 1, kMaxSegments) : 0;
    // Corners counter-clockwise from the bottom right, each a quarter turn.
    constexpr P kAxis[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    constexpr P kCorner[] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    Outline o(centre, angleDegrees, 4 * static_cast<size_t>(n + 1));
    for (int k = 0; k < 4; ++k) {
        double cx = kCorner[k].x * (hx - r), cy = kCorner[k].y * (hy - r);
        for (int i = 0; i <= n; ++i) {
            P u = ArcUnit(-90 + 90 * k, 90, i, n, kAxis[k], kAxis[(k + 1) % 4]);
            o.Add(cx + r * u.x, cy + r * u.y);
        }
    }
    return o.Take();
}

std::vector<Vec2> SawOutline(Vec2 centre, float innerRadius, float outerRadius, int teeth,
                             float angleDegrees) {
    if (!Finite(centre) || !std::isfinite(innerRadius) || !std::isfinite(outerRadius) ||
        !std::isfinite(angleDegrees) || innerRadius <= 0 || outerRadius <= 0)
        return {};
    teeth = std::clamp(teeth, 3, kMaxSegments);
    Outline o(centre, angleDegrees, 2 * static_cast<size_t>(teeth));
    for (int k = 0; k < teeth; ++k) {
        double tip = kTau * k / teeth, valley = kTau * (k + 0.5) / teeth;
        o.Add(outerRadius * std::cos(tip), outerRadius * std::sin(tip));
        o.Add(innerRadius * std::cos(valley), innerRadius * std::sin(valley));
    }
    return o.Take();
}

}  // namespace tw::geom
