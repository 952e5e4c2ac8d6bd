/*
 * Keeps a Box2D world matched to the game's bodies, shapes and joints. New components wait in
 * queues until Sync builds them: bodies before shapes, then masses, and joints last, because a
 * joint needs finished bodies. FixedStep syncs, pushes moved transforms into Box2D, steps, writes
 * the results back to the transforms and then hands out the contacts the listener noted during the
 * step. Components hold raw Box2D pointers and Box2D's user data points back at them, so the Drop
 * methods and the listener clear those pointers on destruction. Line casts read the same world;
 * the Built variants leave the queues alone.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/engine/Debug.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/Rigidbody2D.h"

// Box2D times every step and island for a profile the game never reads, with two
// gettimeofday calls per timer: a fifth of a headless run. Its shared library calls these
// through the PLT, so the executable's copies win (docs/architecture.md, "Physics"). They
// live here because the archive would leave out a file that nothing else needs;
// Box2DTimerTest fails if the clock comes back.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0;
}

namespace tw {

namespace {

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

// The pointer is the one BuildShapes puts in the fixture's user data, so the cast holds only for
// fixtures made there.
Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// A place in world space as the components remember it between steps. Box2D wants radians, so the
// angle is converted at each hand-over.
struct Pose {
    Vec2 position;
    float angle = 0;  // degrees
};

Pose WorldPose(const Transform& t) {
    return {t.position().xy(), t.rotation()};
}

// Box2D aborts on a body placed at an infinite or undefined point (a scale or position
// beyond float range multiplied through the parents).
bool Finite(const Pose& p) {
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.angle);
}

// Box2D takes a body's inertia about its origin and subtracts the centre's share; for a shape
// far from the origin for its size nothing but rounding is left, and Box2D aborts. Within a
// thousand radii of gyration the rest stays far above the rounding.
bool MassFits(const b2Shape& shape) {
    // Density 1 is what BuildShapes gives its fixtures, so this tests the same mass and inertia
    // the body will get.
    b2MassData md;
    shape.ComputeMass(&md, 1.0f);
    if (!std::isfinite(md.mass) || !std::isfinite(md.I) || !md.center.IsValid()) return false;
    // Edges and chains have no mass in Box2D, so they add no inertia that could be lost to
    // rounding.
    if (md.mass <= 0) return true;
    double offset = static_cast<double>(md.mass) * (static_cast<double>(md.center.x) * md.center.x +
                                                    static_cast<double>(md.center.y) * md.center.y);
    // By the parallel axis rule, own is mass times the radius of gyration squared, and offset is
    // mass times the distance squared; hence 1e6 for a thousand radii. A circle of radius 0.5 has
    // a radius of gyration of about 0.354, so it passes up to roughly 353 units from the body's
    // origin.
    double own = static_cast<double>(md.I) - offset;
    return own > 0 && offset <= 1e6 * own;
}

// The tolerances absorb the rounding of a pose read back through parent transforms. The angle is
// in degrees and is compared without wrapping, so 359 and -1 count as a move.
bool Moved(const Pose& now, Vec2 lastPosition, float lastAngle) {
    return std::abs(now.position.x - lastPosition.x) > 1e-5f ||
           std::abs(now.position.y - lastPosition.y) > 1e-5f ||
           std::abs(now.angle - lastAngle) > 1e-4f;
}

// Equal to the bit: a zero's sign, which == ignores, could still reach the transform.
// (memcmp, not std::bit_cast: the web build's library has no bit_cast yet.)
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Drops entries whose object is gone. Loops that dereference a Ref without a check, such as those
// over bodies_, rely on this having run first.
template <class T>
void Prune(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

}  // namespace

// Collects what Box2D reports while it steps or destroys things. The world is locked during a
// step, so contacts are only recorded here and Deliver calls the game code afterwards. The goodbye
// calls come when a body's destruction takes its joints and fixtures along.
struct PhysicsWorld::Listener final : b2ContactListener, b2DestructionListener {
    // The shapes are held by Ref, so one destroyed before delivery reads as null. The rest is
    // copied because the contact and the velocities change once the solver runs.
    struct Event {
        Ref<Collider2D> a, b;
        Vec2 point, normal, velocityA, velocityB;
        bool trigger = false;
    };
    std::vector<Event> events;
    // Box2D begins one contact per child shape of a chain; the game wants one per pair.
    std::map<std::pair<Collider2D*, Collider2D*>, int> touching;
    // Joints that went down with a body, waiting for DestroyB2Body to clear their components'
    // pointers.
    std::vector<Joint2D*> orphanedJoints;

    // Ordered by address, so a pair gives one key whichever shape Box2D puts first.
    static std::pair<Collider2D*, Collider2D*> Key(b2Contact* c) {
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    // Raises an event only when a pair's count goes from 0 to 1. A polygon split into triangles
    // may touch a box with two of them: the count goes to 1 with an event, then to 2 without one.
    void BeginContact(b2Contact* contact) override {
        auto key = Key(contact);
        if (!key.first || !key.second || ++touching[key] != 1) return;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        b2Body* ba = fa->GetBody();
        b2Body* bb = fb->GetBody();
        Event e;
        e.a = ColliderOf(fa);
        e.b = ColliderOf(fb);
        e.trigger = fa->IsSensor() || fb->IsSensor();
        // Fallback for contacts without manifold points, which includes all sensor contacts:
        // halfway between the two centres of mass. The normal then keeps its default.
        b2Vec2 point = 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
        int count = contact->GetManifold()->pointCount;
        if (count > 0) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            // Two points mean an edge lies flat against the other shape; their middle stands for
            // the contact.
            point = count == 2 ? 0.5f * (wm.points[0] + wm.points[1]) : wm.points[0];
            e.normal = FromB2(wm.normal);
        }
        e.point = FromB2(point);
        // Read now because Deliver runs after the step, when the solver has already changed the
        // velocities.
        e.velocityA = FromB2(ba->GetLinearVelocityFromWorldPoint(point));
        e.velocityB = FromB2(bb->GetLinearVelocityFromWorldPoint(point));
        events.push_back(std::move(e));
    }

    // Undoes one count of BeginContact. The entry goes at 0, so the next touch of the same pair
    // raises a new event.
    void EndContact(b2Contact* contact) override {
        auto key = Key(contact);
        auto it = touching.find(key);
        if (it != touching.end() && --it->second <= 0) touching.erase(it);
    }

    void SayGoodbye(b2Joint* joint) override {
        auto* j = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer);
        if (j) orphanedJoints.push_back(j);
    }

    // Keeps fixtures_ free of dangling pointers when a whole body goes. The now empty list is also
    // what lets BuildShapes build the collider again.
    void SayGoodbye(b2Fixture* fixture) override {
        if (Collider2D* c = ColliderOf(fixture)) std::erase(c->fixtures_, fixture);
    }
};

PhysicsWorld::PhysicsWorld()
    : settings_(PhysicsSettings::Defaults()),
      world_(std::make_unique<b2World>(ToB2(settings_.gravity))),
      listener_(std::make_unique<Listener>()) {
    world_->SetContactListener(listener_.get());
    world_->SetDestructionListener(listener_.get());
}

// Detached first, so nothing done while the world is torn down can reach the listener or the
// components behind the user data.
PhysicsWorld::~PhysicsWorld() {
    world_->SetContactListener(nullptr);
    world_->SetDestructionListener(nullptr);
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    return engine.GetOrAddService<PhysicsWorld>();
}

// ---- bookkeeping ---------------------------------------------------------------------

void PhysicsWorld::Want(Rigidbody2D* body) {
    // Only queues; Sync does the building. Queuing something twice does no harm, since the Build
    // methods return at once for what is already built, and a component destroyed while it waits
    // reads as null.
    pendingBodies_.emplace_back(body);
}
void PhysicsWorld::Want(Collider2D* collider) {
    pendingShapes_.emplace_back(collider);
}
void PhysicsWorld::Want(Joint2D* joint) {
    pendingJoints_.emplace_back(joint);
}

// The user data is a Collider2D for a shape's own body and null for a joint's anchor, while
// BuildBody stores a Rigidbody2D. A body's pointer therefore can't be cast without knowing who
// made it; contacts and casts go through the fixture instead.
b2Body* PhysicsWorld::CreateStaticBody(Vec2 position, float angleDegrees, void* owner) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(position);
    def.angle = angleDegrees * math::kDeg2Rad;
    def.userData.pointer = reinterpret_cast<uintptr_t>(owner);
    return world_->CreateBody(&def);
}

// Destroys a body and tidies up after the joints Box2D removes with it. Callers clear their own
// pointer to the body first; null is accepted.
void PhysicsWorld::DestroyB2Body(b2Body* body) {
    if (!body) return;
    // AssemblyMass caches its answer by body address, and a new body may get the address of a
    // freed one, so the cache must be made stale here.
    MassesChanged();
    world_->DestroyBody(body);
    // Joints that went with the body lose their world anchors too.
    auto orphans = std::move(listener_->orphanedJoints);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
    // use.
    listener_->orphanedJoints.clear();
    for (Joint2D* j : orphans) {
        j->joint_ = nullptr;
        // The joint is already gone, so the anchor body can be destroyed without another goodbye.
        // The comparison avoids destroying the same body twice.
        if (j->anchorBody_ && j->anchorBody_ != body) world_->DestroyBody(j->anchorBody_);
        j->anchorBody_ = nullptr;
    }
}

// The shapes below lose their fixtures together with the body. ReattachShapesOf then queues the
// active ones again, for the next body up or a static body of their own.
void PhysicsWorld::DropBody(Rigidbody2D& rb) {
    if (!rb.body_) return;
    b2Body* body = rb.body_;
    rb.body_ = nullptr;
    DestroyB2Body(body);
    ReattachShapesOf(rb.gameObject());
}

// Removes a collider from the world, in one of two ways. A body of its own is destroyed whole, and
// the listener empties fixtures_; on a shared body only this collider's fixtures go.
void PhysicsWorld::DropShapes(Collider2D& c) {
    if (c.ownBody_) {
        b2Body* own = c.ownBody_;
        c.ownBody_ = nullptr;
        DestroyB2Body(own);
    } else if (!c.fixtures_.empty()) {
        // DestroyFixture does not call the destruction listener, so the list is taken over and
        // emptied by hand.
        auto fixtures = std::move(c.fixtures_);
        c.fixtures_.clear();
        for (b2Fixture* f : fixtures) f->GetBody()->DestroyFixture(f);
        MassesChanged();
    }
    c.fixtures_.clear();
    // Box2D recomputes the mass from the remaining fixtures' density, so the mass asked for has to
    // be applied again.
    if (Rigidbody2D* rb = c.attached_.get()) rb->massDirty_ = true;
    c.attached_ = nullptr;
}

// The joint goes before its anchor body. In the other order Box2D would destroy the joint with the
// body and report it as orphaned, leaving this component's pointer in the listener's list.
void PhysicsWorld::DropJoint(Joint2D& j) {
    if (j.joint_) {
        world_->DestroyJoint(j.joint_);
        MassesChanged();
    }
    j.joint_ = nullptr;
    if (j.anchorBody_) world_->DestroyBody(j.anchorBody_);
    j.anchorBody_ = nullptr;
}

// Checks the shapes on the object and everything below it, and rebuilds those whose nearest body
// has changed. The walk passes through nested bodies too; their shapes still find the same body
// and are left alone.
void PhysicsWorld::ReattachShapesOf(GameObject& object) {
    std::vector<Collider2D*> shapes;
    auto walk = [&](auto& self, GameObject& o) -> void {
        for (Collider2D* c : o.GetComponents<Collider2D>()) shapes.push_back(c);
        for (Transform* child : o.transform().children()) self(self, child->gameObject());
    };
    walk(walk, object);
    for (Collider2D* c : shapes) {
        if (c->destroying()) continue;
        Rigidbody2D* nearest = NearestBody(*c);
        bool built = c->ownBody_ || !c->fixtures_.empty();
        // Already in the right place: on the nearest body, or on a static body of its own when
        // there is none. A shape with its own static body under a newly built Rigidbody2D fails
        // this test and moves over.
        if (built && c->attached_.get() == nearest && (nearest ? !c->ownBody_ : true)) continue;
        if (built || c->attached_) DropShapes(*c);
        if (c->isActiveAndEnabled()) Want(c);
    }
}

// Looks on the collider's own object first, then up through the parents. A body being destroyed is
// passed over so its shapes can move on, but a disabled one still counts: its shapes stay with it,
// out of the simulation, and do not turn into static ones.
Rigidbody2D* PhysicsWorld::NearestBody(Collider2D& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (Rigidbody2D* rb : t->gameObject().GetComponents<Rigidbody2D>())
            if (!rb->destroying()) return rb;
    return nullptr;
}

// ---- building ------------------------------------------------------------------------

void PhysicsWorld::BuildBody(Rigidbody2D& rb) {
    // BuildShapes and BuildJoint also call this for a body they need ahead of its turn in the
    // queue, so an existing body is normal here.
    if (rb.body_ || rb.destroying()) return;
    Pose pose = WorldPose(rb.transform());
    if (!Finite(pose)) {
        Debug::LogError("The body on " + rb.gameObject().name() +
                        " has no finite position and was left out.");
        // body_ stays null, which the shapes and joints that need this body check for before going
        // on.
        return;
    }
    b2BodyDef def;
    def.type = rb.bodyType == BodyType::Dynamic     ? b2_dynamicBody
               : rb.bodyType == BodyType::Kinematic ? b2_kinematicBody
                                                    : b2_staticBody;
    def.position = ToB2(pose.position);
    def.angle = pose.angle * math::kDeg2Rad;
    def.gravityScale = rb.gravityScale;
    // Box2D aborts on negative damping.
    def.linearDamping = std::max(0.0f, rb.linearDrag);
    def.angularDamping = std::max(0.0f, rb.angularDrag);
    def.fixedRotation = rb.fixedRotation;
    def.bullet = rb.continuous;
    // A body can be built for a disabled component when a shape or joint asks for it; it then
    // takes no part in the simulation.
    def.enabled = rb.isActiveAndEnabled();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    MassesChanged();
    // Remembering the starting pose keeps PushTransforms from taking the creation for a move.
    rb.lastPosition_ = pose.position;
    rb.lastAngle_ = pose.angle;
    // The body has no fixtures yet. Sync applies the mass once the shapes are on, and BuildJoint
    // does so earlier if a joint needs it.
    rb.massDirty_ = true;
    bodies_.emplace_back(&rb);
    // Shapes below that sat on another body (or their own) now belong to this one.
    ReattachShapesOf(rb.gameObject());
}

// Puts a collider's shapes on its nearest body, building that body if needed, or on a new static
// one. BuildBody queues the shapes below it again, this one included; the second visit ends at the
// first check once fixtures exist.
void PhysicsWorld::BuildShapes(Collider2D& c) {
    if (c.ownBody_ || !c.fixtures_.empty() || c.destroying() || !c.isActiveAndEnabled()) return;
    Rigidbody2D* rb = NearestBody(c);

    Pose pose = WorldPose(c.transform());
    Vec3 scale = c.transform().lossyScale();
    Collider2D::Placement place;
    // Box2D has no scale, so it is worked into the geometry of the shapes.
    place.scale = {scale.x, scale.y};
    b2Body* body = nullptr;
    if (rb) {
        BuildBody(*rb);
        body = rb->body_;
        if (!body) return;
        // Expresses the collider's pose in the body's frame. With the body at (2, 0) turned 90
        // degrees and the collider at (2, 3) turned 90, the difference (0, 3) rotated by -90 gives
        // the origin (3, 0) and the angle 0.
        Vec2 bodyPos = FromB2(body->GetPosition());
        float bodyAngle = body->GetAngle() * math::kRad2Deg;
        place.origin = math::Rotate(pose.position - bodyPos, -bodyAngle);
        place.angle = pose.angle - bodyAngle;
    } else {
        if (!Finite(pose)) {
            Debug::LogError("The collision shape on " + c.gameObject().name() +
                            " has no finite position and was left out.");
            return;
        }
        // This body sits exactly at the collider's pose, so the placement keeps a zero origin and
        // angle and carries just the scale.
        body = c.ownBody_ = CreateStaticBody(pose.position, pose.angle, &c);
        c.lastPosition_ = pose.position;
        c.lastAngle_ = pose.angle;
        // PushTransforms goes through this list to move the static body when its transform moves.
        colliders_.emplace_back(&c);
    }

    std::vector<std::unique_ptr<b2Shape>> shapes;
    c.BuildShapes(place, shapes);
    // The layer serves as a shift and as an array index, so it must stay in range. Layer 3 gives
    // category bit 8 and row 3 of the collision masks.
    int layer = std::clamp(c.gameObject().layer(), 0, Layers::kCount - 1);
    for (auto& shape : shapes) {
        // A shape on its own static body needs no inertia, so it skips the test.
        if (rb && !MassFits(*shape)) {
            Debug::LogError("The collision shape on " + c.gameObject().name() +
                            " is too large, or too small for its distance from its body, "
                            "and was left out.");
            continue;
        }
        b2FixtureDef fd;
        fd.shape = shape.get();
        // The density sets only how the shapes share the mass by area; ApplyMass scales the total
        // to the mass asked for.
        fd.density = 1;
        fd.friction = c.friction;
        fd.restitution = c.bounciness;
        fd.isSensor = c.isTrigger;
        fd.filter.categoryBits = static_cast<uint16_t>(1u << layer);
        fd.filter.maskBits = settings_.collisionMasks[static_cast<size_t>(layer)];
        // Clamped because a plain cast wraps round: 40000 would become -25536, turning a group
        // that collides into one that does not. It becomes 32767 instead.
        fd.filter.groupIndex = static_cast<int16_t>(std::clamp(c.group, -32768, 32767));
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixtures_.push_back(body->CreateFixture(&fd));
    }
    MassesChanged();
    c.attached_ = rb;
    if (rb) rb->massDirty_ = true;
}

// Scales the mass Box2D derives from the shapes to rb.mass; 0 or less counts as 1. Bodies that are
// not dynamic are skipped, and ApplySettings marks them again if they become dynamic.
void PhysicsWorld::ApplyMass(Rigidbody2D& rb) {
    rb.massDirty_ = false;
    b2Body* body = rb.body_;
    if (!body || body->GetType() != b2_dynamicBody) return;
    // Starts again from the fixtures' density, so an earlier override is not scaled a second time.
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    float mass = rb.mass > 0 ? rb.mass : 1.0f;
    if (md.mass > 0) {
        // Keep the shape's centre and inertia distribution, at the mass asked for.
        float k = mass / md.mass;
        // Box2D gives the inertia about the body's origin, so the centre's share is taken off, the
        // rest scaled, and the share added back at the new mass. A 1 by 1 box at (3, 0) has mass 1
        // and inertia 9.167; less 9 that leaves 0.167. At mass 2 the result is 0.333 + 18 =
        // 18.333.
        float centreI = md.I - md.mass * b2Dot(md.center, md.center);
        md.I = centreI * k + mass * b2Dot(md.center, md.center);
    } else {
        // Without massive shapes the body gets its mass at the origin and no inertia, so torque
        // does not turn it.
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = mass;
    // What Box2D keeps of the inertia once the centre's share is taken off; it aborts when
    // nothing is, so such a body does not turn instead.
    if (!(md.I - md.mass * b2Dot(md.center, md.center) > 0)) md.I = 0;
    body->SetMassData(&md);
    MassesChanged();
}

// Builds both bodies if they are still waiting, settles the anchors and the masses, and then lets
// the subclass create the Box2D joint. A return on the way leaves the component without a joint.
void PhysicsWorld::BuildJoint(Joint2D& j) {
    if (j.joint_ || j.destroying() || !j.isActiveAndEnabled()) return;
    Rigidbody2D* own = j.GetComponent<Rigidbody2D>();
    if (!own || own->destroying()) {
        Debug::LogError("The joint on " + j.gameObject().name() +
                        " needs a Rigidbody2D on the same object.");
        return;
    }
    BuildBody(*own);
    Rigidbody2D* connected = j.connectedBody.get();
    if (connected && connected->destroying()) return;  // its partner is gone: no joint
    if (connected) BuildBody(*connected);
    if (!own->body_ || (connected && !connected->body_)) return;
    if (connected && connected->body_ == own->body_) {
        // Box2D aborts on a joint between a body and itself.
        Debug::LogError("The joint on " + j.gameObject().name() +
                        " is connected to its own body; left out.");
        return;
    }
    // Done once per component, so a joint that is disabled and enabled again keeps its first
    // anchor. With the own body at (5, 5), unrotated, and anchor (0, 1), the world point is (5,
    // 6); a connected body at (5, 8), also unrotated, gets the anchor (0, -2).
    if (!j.anchorsConfigured_) {
        j.anchorsConfigured_ = true;
        if (j.autoConfigureConnectedAnchor) {
            b2Vec2 world = own->body_->GetWorldPoint(ToB2(j.anchor));
            j.connectedAnchor =
                connected ? FromB2(connected->body_->GetLocalPoint(world)) : FromB2(world);
        }
    }
    b2Body* other = nullptr;
    if (connected) {
        other = connected->body_;
    } else {
        // A Box2D joint needs two bodies, so a fixed world point is stood in for by an empty
        // static body placed there. This component owns it, and DropJoint destroys it.
        j.anchorBody_ = CreateStaticBody(j.connectedAnchor, 0, nullptr);
        other = j.anchorBody_;
    }
    // Masses feed the spring's stiffness.
    if (own->massDirty_) ApplyMass(*own);
    if (connected && connected->massDirty_) ApplyMass(*connected);
    j.joint_ = j.Create(*this, own->body_, other);
    MassesChanged();
    if (j.joint_) {
        // Lets the listener find the component if Box2D destroys the joint together with a body.
        j.joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(&j);
        // Box2D leaves sleeping bodies asleep when a joint appears.
        own->body_->SetAwake(true);
        other->SetAwake(true);
        joints_.emplace_back(&j);
    }
}

// Empties the queues. The flag makes a nested call return at once instead of starting on lists
// that are being worked through.
void PhysicsWorld::Sync() {
    if (syncing_) return;
    syncing_ = true;
    // Building a body queues the shapes below it, and a shape may build a body, so the queues can
    // refill. Whatever is left after four passes stays queued for the next call.
    for (int pass = 0; pass < 4; ++pass) {
        auto bodies = std::move(pendingBodies_);
        pendingBodies_.clear();
        for (auto& r : bodies)
            if (Rigidbody2D* rb = r.get(); rb && rb->isActiveAndEnabled()) BuildBody(*rb);
        auto shapes = std::move(pendingShapes_);
        pendingShapes_.clear();
        for (auto& r : shapes)
            if (Collider2D* c = r.get()) BuildShapes(*c);
        if (pendingBodies_.empty() && pendingShapes_.empty()) break;
    }
    // Must come before the loop below, which dereferences without a check. Masses follow the
    // shapes they are derived from, and joints follow the masses.
    Prune(bodies_);
    for (auto& r : bodies_)
        if (r->massDirty_) ApplyMass(*r);
    auto joints = std::move(pendingJoints_);
    pendingJoints_.clear();
    for (auto& r : joints)
        if (Joint2D* j = r.get()) BuildJoint(*j);
    syncing_ = false;
}

// ---- stepping ------------------------------------------------------------------------

void PhysicsWorld::PushTransforms(float dt) {
    // Settings come before the version check, since a field may change while the transform stays
    // still. The version is the cheap test; Moved then sorts out changes that leave the pose in
    // place.
    for (auto& r : bodies_) {
        Rigidbody2D& rb = *r;
        b2Body* body = rb.body_;
        if (!body || !body->IsEnabled()) continue;
        ApplySettings(rb);
        uint64_t version = rb.transform().WorldVersion();
        if (version == rb.syncedVersion_) continue;
        rb.syncedVersion_ = version;
        Pose pose = WorldPose(rb.transform());
        if (!Moved(pose, rb.lastPosition_, rb.lastAngle_)) continue;
        b2Vec2 target = ToB2(pose.position);
        float targetAngle = pose.angle * math::kDeg2Rad;
        b2Vec2 delta = target - body->GetPosition();
        // A move of 0.1 in a step of 0.02 s adds a velocity of 5. It is added to what the body
        // already has and taken off again in PullTransforms. Moves of 2 units or more, and other
        // body types, jump straight to the new pose.
        if (body->GetType() == b2_kinematicBody && delta.Length() < 2.0f && dt > 0) {
            // Moved by code: reach the new pose within the step, so contacts see its speed.
            rb.driveVelocity_ = FromB2((1.0f / dt) * delta);
            rb.driveAngular_ = (targetAngle - body->GetAngle()) / dt;
            body->SetLinearVelocity(body->GetLinearVelocity() + ToB2(rb.driveVelocity_));
            body->SetAngularVelocity(body->GetAngularVelocity() + rb.driveAngular_);
        } else {
            body->SetTransform(target, targetAngle);
            body->SetAwake(true);
        }
        rb.lastPosition_ = pose.position;
        rb.lastAngle_ = pose.angle;
    }
    Prune(colliders_);
    for (auto& r : colliders_) {
        Collider2D& c = *r;
        // A collider that has since joined a Rigidbody2D has no body of its own and moves with
        // that one.
        if (!c.ownBody_) continue;
        uint64_t version = c.transform().WorldVersion();
        if (version == c.syncedVersion_) continue;
        c.syncedVersion_ = version;
        Pose pose = WorldPose(c.transform());
        if (!Moved(pose, c.lastPosition_, c.lastAngle_)) continue;
        c.ownBody_->SetTransform(ToB2(pose.position), pose.angle * math::kDeg2Rad);
        c.lastPosition_ = pose.position;
        c.lastAngle_ = pose.angle;
    }
    // Runs after the bodies are placed, so a spring that follows its anchors measures their
    // current positions. The pruning comes afterwards, hence the null check.
    for (auto& r : joints_)
        if (Joint2D* j = r.get(); j && j->joint_) j->PreStep(*this);
    Prune(joints_);
}

void PhysicsWorld::ApplySettings(Rigidbody2D& rb) {
    // The component's fields stay live: a change made by game code reaches the body here.
    b2Body* body = rb.body_;
    b2BodyType type = rb.bodyType == BodyType::Dynamic     ? b2_dynamicBody
                      : rb.bodyType == BodyType::Kinematic ? b2_kinematicBody
                                                           : b2_staticBody;
    if (body->GetType() != type) {
        body->SetType(type);
        MassesChanged();
        // Box2D resets the mass data when the type changes, so the mass asked for must be applied
        // again.
        rb.massDirty_ = true;
    }
    bool wake = false;
    if (body->GetGravityScale() != rb.gravityScale) {
        body->SetGravityScale(rb.gravityScale);
        // A sleeping body ignores gravity, so without waking it the new scale would have no effect
        // until something touched it.
        wake = true;
    }
    float linearDrag = std::max(0.0f, rb.linearDrag), angularDrag = std::max(0.0f, rb.angularDrag);
    if (body->GetLinearDamping() != linearDrag) body->SetLinearDamping(linearDrag);
    if (body->GetAngularDamping() != angularDrag) body->SetAngularDamping(angularDrag);
    if (body->IsFixedRotation() != rb.fixedRotation) body->SetFixedRotation(rb.fixedRotation);
    if (body->IsBullet() != rb.continuous) body->SetBullet(rb.continuous);
    // Also catches the line above that sets fixed rotation, after which Box2D recomputes the mass
    // from the density. A mass of 0 or less is left out: ApplyMass uses 1 for it, so the two would
    // differ at every step.
    if (type == b2_dynamicBody && !rb.massDirty_ && std::abs(body->GetMass() - rb.mass) > 1e-6f &&
        rb.mass > 0)
        rb.massDirty_ = true;
    if (rb.massDirty_) ApplyMass(rb);
    if (wake) body->SetAwake(true);
}

// Copies the simulated poses into the transforms and ends the drive that PushTransforms gave to
// kinematic bodies.
void PhysicsWorld::PullTransforms() {
    for (auto& r : bodies_) {
        Rigidbody2D& rb = *r;
        b2Body* body = rb.body_;
        if (!body || !body->IsEnabled() || body->GetType() == b2_staticBody) continue;
        if (body->GetType() == b2_kinematicBody &&
            (rb.driveVelocity_ != Vec2{} || rb.driveAngular_ != 0)) {
            // Only the added part is removed, so a velocity the game set itself carries on into
            // the next step.
            body->SetLinearVelocity(body->GetLinearVelocity() - ToB2(rb.driveVelocity_));
            body->SetAngularVelocity(body->GetAngularVelocity() - rb.driveAngular_);
            rb.driveVelocity_ = {};
            rb.driveAngular_ = 0;
        }
        // A sleeping dynamic body was not moved by the step, so its transform needs no write.
        if (!body->IsAwake() && body->GetType() == b2_dynamicBody) continue;
        Transform& t = rb.transform();
        const Vec2 position = FromB2(body->GetPosition());
        const float angle = body->GetAngle();
        // A body that kept still (a saw in a frame's second step) over a transform left as
        // the last write-back left it would be written the same values again.
        if (t.WorldVersion() == rb.pulledVersion_ && SameBits(position.x, rb.pulledPosition_.x) &&
            SameBits(position.y, rb.pulledPosition_.y) && SameBits(angle, rb.pulledAngle_))
            continue;
        // The physics is flat; the depth is read back so that it survives the write.
        Vec3 p = t.position();
        t.SetPosition({position.x, position.y, p.z});
        t.SetRotation(angle * math::kRad2Deg);
        // Remember what the transform reads back, so rounding is not taken for a move.
        Pose now = WorldPose(t);
        rb.lastPosition_ = now.position;
        rb.lastAngle_ = now.angle;
        // Taken after the writes, which change the version themselves. PushTransforms then skips
        // the body unless something else moves it.
        rb.syncedVersion_ = t.WorldVersion();
        rb.pulledPosition_ = position;
        rb.pulledAngle_ = angle;
        rb.pulledVersion_ = rb.syncedVersion_;
    }
}

// Turns the noted contacts into calls on both sides. It runs after the step, when the world is
// unlocked and handlers may destroy or create things; that is why the Refs are checked again
// between calls.
void PhysicsWorld::Deliver(Engine& engine) {
    auto events = std::move(listener_->events);
    listener_->events.clear();
    for (auto& e : events) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        if (!a || !b) continue;
        // Tells the shape's own object and, if the body sits on another object, that one as well.
        // The comparison avoids telling the same object twice.
        auto receivers = [&](Collider2D& self, const std::function<void(Component&)>& fn) {
            GameObject& own = self.gameObject();
            engine.ForEachReceiver(own, fn);
            Rigidbody2D* rb = self.attachedRigidbody();
            if (rb && &rb->gameObject() != &own) engine.ForEachReceiver(rb->gameObject(), fn);
        };
        Ref<Collider2D> ra = a, rbRef = b;
        if (e.trigger) {
            receivers(*a, [&](Component& c) {
                if (Collider2D* other = rbRef.get()) c.OnTriggerEnter2D(*other);
            });
            if (ra && rbRef)
                receivers(*b, [&](Component& c) {
                    if (Collider2D* other = ra.get()) c.OnTriggerEnter2D(*other);
                });
            continue;
        }
        // Velocity and normal are turned for each receiver. If A moves at (3, 0) and B rests, A
        // sees (-3, 0) and B sees (3, 0). Box2D's normal points from A to B, so negating it for A
        // makes it point towards the receiver on both sides.
        Collision2D forA{b,
                         a,
                         b->attachedRigidbody(),
                         a->attachedRigidbody(),
                         e.velocityB - e.velocityA,
                         e.point,
                         -e.normal};
        Collision2D forB{a,
                         b,
                         a->attachedRigidbody(),
                         b->attachedRigidbody(),
                         e.velocityA - e.velocityB,
                         e.point,
                         e.normal};
        receivers(*a, [&](Component& c) {
            if (ra && rbRef) c.OnCollisionEnter2D(forA);
        });
        if (ra && rbRef)
            receivers(*b, [&](Component& c) {
                if (ra && rbRef) c.OnCollisionEnter2D(forB);
            });
    }
}

// One physics step in a fixed order: poses set by the game must be in Box2D before it steps, and
// the results in the transforms before handlers read them.
void PhysicsWorld::FixedStep(Engine& engine, float dt) {
    Sync();
    PushTransforms(dt);
    if (timeWorldStep_) {
        auto started = std::chrono::steady_clock::now();
        world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
        lastWorldStep_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        worldStepTotal_ += lastWorldStep_;
    } else {
        world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
    }
    PullTransforms();
    Deliver(engine);
    // Builds what the handlers queued, so it is in the world before the next step.
    Sync();
}

// Undelivered contacts and waiting components are dropped. The lists of built ones are pruned, not
// cleared, so a component that is still alive keeps being stepped.
void PhysicsWorld::SceneUnloading(Engine&) {
    listener_->events.clear();
    pendingBodies_.clear();
    pendingShapes_.clear();
    pendingJoints_.clear();
    Prune(bodies_);
    Prune(colliders_);
    Prune(joints_);
}

RaycastHit2D PhysicsWorld::Linecast(Vec2 a, Vec2 b, unsigned layerMask) {
    // A ray needs only the shapes not built yet; pruning and masses can wait for the step,
    // and effects cast many rays a frame.
    if (pending()) Sync();
    return LinecastBuilt(a, b, layerMask);
}

// Casts against what is already built; a shape still in the queue is not seen. A miss returns an
// empty hit.
RaycastHit2D PhysicsWorld::LinecastBuilt(Vec2 a, Vec2 b, unsigned layerMask) {
    RaycastHit2D hit;
    float length = Vec2::Distance(a, b);
    if (length < 1e-6f) return hit;  // Box2D rejects a zero-length ray
    struct Callback final : b2RayCastCallback {
        RaycastHit2D* hit;
        unsigned mask;
        bool triggers;
        // Box2D reports shapes in no fixed order. Returning -1 ignores one, and returning the
        // fraction cuts the ray there, so a later report can only be nearer and the last one
        // stored wins. On a ray of length 10, hits at 0.6 and then 0.3 end with a distance of 3.
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            if (f->IsSensor() && !triggers) return -1;
            if (!(f->GetFilterData().categoryBits & mask)) return -1;
            Collider2D* c = ColliderOf(f);
            if (!c) return -1;
            hit->collider = c;
            hit->point = FromB2(point);
            hit->normal = FromB2(normal);
            hit->fraction = fraction;
            return fraction;  // keep looking for anything closer
        }
    } cb;
    cb.hit = &hit;
    cb.mask = layerMask;
    cb.triggers = settings_.queriesHitTriggers;
    world_->RayCast(&cb, ToB2(a), ToB2(b));
    if (hit) hit.distance = hit.fraction * length;
    return hit;
}

// Answers just yes or no for several rays from one point. It does not sync, entries of hits beyond
// the number of ends stay false, and ends beyond the size of hits are not cast.
void PhysicsWorld::LinecastFanBuilt(Vec2 a, std::span<const Vec2> ends, unsigned layerMask,
                                    std::span<bool> hits) {
    std::fill(hits.begin(), hits.end(), false);
    const b2Vec2 from = ToB2(a);
    b2AABB box{from, from};
    for (Vec2 e : ends) {
        box.lowerBound = b2Min(box.lowerBound, ToB2(e));
        box.upperBound = b2Max(box.upperBound, ToB2(e));
    }
    // Every shape a ray of the fan could meet has its fat box crossing the ray, so inside
    // this box; the tree is walked once. The filters are LinecastBuilt's.
    struct Query {
        const b2BroadPhase* broadPhase;
        unsigned mask;
        bool triggers;
        std::vector<const b2FixtureProxy*>* found;
        // Returning true keeps the tree walk going; false would end it at the first shape.
        bool QueryCallback(int32 proxyId) {
            auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            const b2Fixture* f = proxy->fixture;
            if (f->IsSensor() && !triggers) return true;
            if (!(f->GetFilterData().categoryBits & mask)) return true;
            if (!ColliderOf(const_cast<b2Fixture*>(f))) return true;
            found->push_back(proxy);
            return true;
        }
    };
    // Reused between calls to spare an allocation. It must be cleared each time, as its pointers
    // are good only until the world changes.
    static thread_local std::vector<const b2FixtureProxy*> found;
    found.clear();
    const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
    Query query{&broadPhase, layerMask, settings_.queriesHitTriggers, &found};
    broadPhase.Query(&query, box);
    if (found.empty()) return;
    for (size_t i = 0; i < ends.size() && i < hits.size(); ++i) {
        // Box2D rejects a zero-length ray.
        if (Vec2::Distance(a, ends[i]) < 1e-6f) continue;
        b2RayCastInput input;
        input.p1 = from;
        input.p2 = ToB2(ends[i]);
        input.maxFraction = 1;
        for (const b2FixtureProxy* proxy : found) {
            b2RayCastOutput output;
            if (proxy->fixture->RayCast(&output, input, proxy->childIndex)) {
                // Any hit settles the question, so the nearest one need not be found.
                hits[i] = true;
                break;
            }
        }
    }
}

// Casts along a line of points and returns the nearest hit on the first chord that meets
// something. Chord i runs from point i - 1 to point i, so four points have chords 1 to 3, and 0
// means no hit. Boxes gathered in one tree walk spare the casts that cannot hit.
RaycastHit2D PhysicsWorld::LinecastPath(std::span<const Vec2> points, unsigned layerMask,
                                        size_t& chord) {
    chord = 0;
    if (points.size() < 2) return {};
    if (pending()) Sync();
    // Whatever is still waiting would be built by a later cast: cast them all then.
    const bool sure = !pending();
    // Each chord's box as Box2D's tree makes it, and all of them together.
    auto segmentBox = [&](size_t i) {
        const b2Vec2 p1 = ToB2(points[i - 1]), p2 = ToB2(points[i]);
        // Not the same as p2 to the last bit: the sum repeats Box2D's own rounding, so this box
        // agrees with the one its ray cast uses.
        const b2Vec2 end = p1 + 1.0f * (p2 - p1);
        return b2AABB{b2Min(p1, end), b2Max(p1, end)};
    };
    b2AABB box = segmentBox(1);
    for (size_t i = 2; i < points.size(); ++i) box.Combine(segmentBox(i));
    struct Query {
        const b2BroadPhase* broadPhase;
        unsigned mask;
        std::vector<b2AABB>* boxes;
        bool QueryCallback(int32 proxyId) {
            auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            // Triggers are not filtered out here. An extra box costs at most a needless cast, and
            // Linecast applies the full filter.
            if (proxy->fixture->GetFilterData().categoryBits & mask)
                boxes->push_back(broadPhase->GetFatAABB(proxyId));
            return true;
        }
    };
    static thread_local std::vector<b2AABB> boxes;
    boxes.clear();
    const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
    Query query{&broadPhase, layerMask, &boxes};
    if (sure) broadPhase.Query(&query, box);
    for (size_t i = 1; i < points.size(); ++i) {
        if (sure) {
            // Box2D's tree only tests a shape whose box meets the segment's box.
            const b2AABB segment = segmentBox(i);
            bool near = false;
            for (const b2AABB& b : boxes)
                if (b2TestOverlap(b, segment)) {
                    near = true;
                    break;
                }
            if (!near) continue;
        }
        if (RaycastHit2D hit = Linecast(points[i - 1], points[i], layerMask)) {
            chord = i;
            return hit;
        }
    }
    return {};
}

// Adds up the dynamic bodies linked to this one by joints, directly or through others. A hand of 1
// jointed to a torso of 10 and that to a head of 3 gives 14 from any of them. Static and kinematic
// neighbours are not followed, so two ragdolls hanging from the same anchor stay separate.
float PhysicsWorld::AssemblyMass(b2Body* body) const {
    if (!body) return 0;
    // Asked every step by the rope; the joints and masses change far less often.
    if (body == assemblyOf_ && assemblyAt_ == massVersion_) return assemblyMass_;
    // Asked every step for a ragdoll of a dozen bodies: a reused list searched in place
    // beats a hash set built each time.
    static thread_local std::vector<b2Body*> seen;
    seen.clear();
    seen.push_back(body);
    float total = 0;
    // The list grows during the walk, hence the index: push_back could invalidate an iterator. The
    // search before adding keeps loops of joints from counting a body twice.
    for (size_t next = 0; next < seen.size(); ++next) {
        b2Body* b = seen[next];
        if (b->GetType() == b2_dynamicBody) total += b->GetMass();
        for (b2JointEdge* e = b->GetJointList(); e; e = e->next)
            if (e->other->GetType() == b2_dynamicBody &&
                std::find(seen.begin(), seen.end(), e->other) == seen.end())
                seen.push_back(e->other);
    }
    assemblyOf_ = body;
    assemblyAt_ = massVersion_;
    assemblyMass_ = total;
    return total;
}

// The object of the other shape itself, which may be a child of the one with the body. It needs a
// collision whose collider is set, as Deliver does.
GameObject& Collision2D::gameObject() const {
    return collider->gameObject();
}

// ---- registration ----------------------------------------------------------------------

void RegisterPhysicsTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<Rigidbody2D>("Rigidbody2D");
    r.Register<BoxCollider2D>("BoxCollider2D");
    r.Register<CircleCollider2D>("CircleCollider2D");
    r.Register<PolygonCollider2D>("PolygonCollider2D");
    r.Register<EdgeCollider2D>("EdgeCollider2D");
    r.Register<HingeJoint2D>("HingeJoint2D");
    r.Register<SpringJoint2D>("SpringJoint2D");
    r.Register<DistanceJoint2D>("DistanceJoint2D");
}

}  // namespace tw
