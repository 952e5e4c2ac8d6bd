/*
 * Turns collider fields into Box2D shapes, already scaled, turned and offset by a Placement.
 * Enabling a collider registers it with the PhysicsWorld, and disabling or destroying it drops its
 * shapes there. Each BuildShapes appends to the caller's list and checks its geometry first; a
 * collider that yields no usable shape logs an error and adds nothing.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/Geometry.h"
#include "platform/physics/PhysicsWorld.h"

namespace tw {

namespace {

// Drops points that sit on (or too near) their predecessor, as Box2D would weld them.
std::vector<Vec2> Weld(const std::vector<Vec2>& in, bool closed) {
    // Distance is measured from the last point kept, so a run of tiny steps still yields a point
    // once it has gone far enough.
    const float minDist = b2_linearSlop;
    std::vector<Vec2> out;
    for (const Vec2& p : in)
        if (out.empty() || Vec2::Distance(out.back(), p) > minDist) out.push_back(p);
    // A closed outline also joins its last point to its first; the first is kept and close ones
    // are removed from the end.
    if (closed)
        while (out.size() > 1 && Vec2::Distance(out.front(), out.back()) <= minDist) out.pop_back();
    return out;
}

// Points past float range (a huge scale or offset through the parents) would reach Box2D as
// infinities, which it aborts on.
bool AllFinite(const std::vector<Vec2>& pts) {
    for (const Vec2& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// A convex Box2D polygon, or nothing when it would be degenerate (Box2D silently swaps a
// degenerate polygon for a unit box).
std::unique_ptr<b2Shape> ConvexShape(std::span<const Vec2> pts) {
    if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) return nullptr;
    float area = geom::SignedArea(pts);
    // The absolute value lets either winding through, so outlines mirrored by a negative scale
    // still count.
    if (!std::isfinite(area) || std::abs(area) < 1e-5f) return nullptr;
    b2Vec2 v[b2_maxPolygonVertices];
    for (size_t i = 0; i < pts.size(); ++i) v[i] = {pts[i].x, pts[i].y};
    auto shape = std::make_unique<b2PolygonShape>();
    shape->Set(v, static_cast<int32>(pts.size()));
    return shape;
}

void Degenerate(const Collider2D& c) {
    Debug::LogError("The collision shape on " + c.gameObject().name() +
                    " is degenerate and was left out.");
}

}  // namespace

// Scale comes first, then the turn, then the origin, so the scale acts along the collider's own
// axes.
Vec2 Collider2D::Placement::Apply(Vec2 local) const {
    return origin + math::Rotate({local.x * scale.x, local.y * scale.y}, angle);
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) {
    // Syncing first lets the test see transforms moved since the last step. Without an engine,
    // only fixtures already present are tested.
    if (gameObject().engine()) PhysicsWorld::Of(engine()).Sync();
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint({worldPoint.x, worldPoint.y})) return true;
    return false;
}

void Collider2D::OnEnable() {
    PhysicsWorld::Of(engine()).Want(this);
}

void Collider2D::OnDisable() {
    PhysicsWorld::Of(engine()).DropShapes(*this);
}

void Collider2D::OnDestroy() {
    PhysicsWorld::Of(engine()).DropShapes(*this);
}

void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& b) {
    ReflectCollider(b);
    b.Field("size", &BoxCollider2D::size);
}

void BoxCollider2D::BuildShapes(const Placement& p, std::vector<std::unique_ptr<b2Shape>>& out) {
    // Corners are placed one by one so that the offset scales and turns with them. A size of (2,
    // 1) at scale (3, 1) gives corners at (±3, ±0.5) before the turn. Non-finite corners are left
    // to ConvexShape's area check.
    Vec2 h = size * 0.5f;
    std::vector<Vec2> pts = {p.Apply(offset + Vec2{-h.x, -h.y}), p.Apply(offset + Vec2{h.x, -h.y}),
                             p.Apply(offset + Vec2{h.x, h.y}), p.Apply(offset + Vec2{-h.x, h.y})};
    if (auto shape = ConvexShape(pts))
        out.push_back(std::move(shape));
    else
        Degenerate(*this);
}

void CircleCollider2D::Reflect(TypeBuilder<CircleCollider2D>& b) {
    ReflectCollider(b);
    b.Field("radius", &CircleCollider2D::radius);
}

void CircleCollider2D::BuildShapes(const Placement& p, std::vector<std::unique_ptr<b2Shape>>& out) {
    // A circle cannot stretch, so the larger axis wins: radius 0.5 at scale (2, -3) becomes 1.5.
    float r = radius * std::max(std::abs(p.scale.x), std::abs(p.scale.y));
    Vec2 c = p.Apply(offset);
    // Written as !(r > 0) so that NaN is turned down along with zero and negative radii.
    if (!(r > 0) || !std::isfinite(r) || !AllFinite({c})) return Degenerate(*this);
    auto shape = std::make_unique<b2CircleShape>();
    shape->m_p = {c.x, c.y};
    shape->m_radius = r;
    out.push_back(std::move(shape));
}

void PolygonCollider2D::Reflect(TypeBuilder<PolygonCollider2D>& b) {
    ReflectCollider(b);
    b.Field("points", &PolygonCollider2D::points);
}

void PolygonCollider2D::BuildShapes(const Placement& p,
                                    std::vector<std::unique_ptr<b2Shape>>& out) {
    std::vector<Vec2> pts;
    for (const Vec2& v : points) pts.push_back(p.Apply(offset + v));
    if (!AllFinite(pts)) return Degenerate(*this);
    pts = Weld(pts, true);
    if (pts.size() < 3) return Degenerate(*this);
    // A convex outline within Box2D's vertex limit stays one polygon; concave or larger ones are
    // cut into triangles.
    if (pts.size() <= b2_maxPolygonVertices && geom::IsConvex(pts)) {
        if (auto shape = ConvexShape(pts))
            out.push_back(std::move(shape));
        else
            Degenerate(*this);
        return;
    }
    // Sliver triangles are skipped without a message, and the error is logged only if none
    // survived. The list may already hold other shapes, hence the comparison with its earlier
    // size.
    size_t before = out.size();
    for (const auto& tri : geom::Triangulate(pts))
        if (auto shape = ConvexShape(tri)) out.push_back(std::move(shape));
    if (out.size() == before) Degenerate(*this);
}

void EdgeCollider2D::Reflect(TypeBuilder<EdgeCollider2D>& b) {
    ReflectCollider(b);
    b.Field("points", &EdgeCollider2D::points).Field("oneSided", &EdgeCollider2D::oneSided);
}

void EdgeCollider2D::BuildShapes(const Placement& p, std::vector<std::unique_ptr<b2Shape>>& out) {
    std::vector<Vec2> pts;
    for (const Vec2& v : points) pts.push_back(p.Apply(offset + v));
    if (!AllFinite(pts)) return Degenerate(*this);
    pts = Weld(pts, false);
    if (pts.size() < 2) return Degenerate(*this);
    if (oneSided) {
        std::vector<b2Vec2> v;
        for (const Vec2& q : pts) v.push_back({q.x, q.y});
        // The chain needs a neighbour beyond each end. Both are mirrored outwards to continue the
        // end segments straight: points (0, 0) and (1, 0) get (-1, 0) and (2, 0). The order of the
        // points decides which side collides.
        b2Vec2 prev = v[0] + (v[0] - v[1]);
        b2Vec2 next = v.back() + (v.back() - v[v.size() - 2]);
        auto chain = std::make_unique<b2ChainShape>();
        chain->CreateChain(v.data(), static_cast<int32>(v.size()), prev, next);
        out.push_back(std::move(chain));
        return;
    }
    // Two-sided edges are separate shapes, one per pair of neighbours, so n points give n - 1
    // edges and the ends are not joined.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        auto edge = std::make_unique<b2EdgeShape>();
        edge->SetTwoSided({pts[i].x, pts[i].y}, {pts[i + 1].x, pts[i + 1].y});
        out.push_back(std::move(edge));
    }
}

}  // namespace tw
