/*
 * Turns joint components into Box2D joints and keeps live ones in line with their fields. Enabling
 * a component queues it with the PhysicsWorld, which later calls Create with both bodies and
 * stores the result in joint_. A null joint_ therefore means not built yet or dropped, and the
 * setters then just keep their value for the next Create. The spring and the distance joint share
 * DistanceDef; the spring also retunes itself before each step through PreStep.
 */
#include "platform/physics/Joint2D.h"

#include <box2d/box2d.h>

#include "platform/engine/Debug.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace tw {

namespace {

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}

// Longer than any level: a spring has no hard stop in practice.
constexpr float kSpringMaxLength = 1000.0f;

}  // namespace

PhysicsWorld* Joint2D::World() {
    return gameObject().engine() ? &PhysicsWorld::Of(engine()) : nullptr;
}

void Joint2D::OnEnable() {
    PhysicsWorld::Of(engine()).Want(this);
}

void Joint2D::OnDisable() {
    PhysicsWorld::Of(engine()).DropJoint(*this);
}

void Joint2D::OnDestroy() {
    PhysicsWorld::Of(engine()).DropJoint(*this);
}

void Joint2D::SetConnectedAnchor(Vec2 a) {
    connectedAnchor = a;
    // Marks the anchor as chosen, so that BuildJoint does not replace it with the place of
    // `anchor` at the first creation.
    anchorsConfigured_ = true;
    if (!joint_) return;
    if (anchorBody_) {
        anchorBody_->SetTransform(ToB2(a), 0);
        // Which side is the own body depends on the joint type, so both are woken; a sleeping body
        // would not follow the moved anchor.
        joint_->GetBodyA()->SetAwake(true);
        joint_->GetBodyB()->SetAwake(true);
    } else if (PhysicsWorld* w = World()) {
        // Box2D joints cannot move their anchors: build it again.
        w->DropJoint(*this);
        // The new joint appears at the next Sync; until then joint_ is null and active() returns
        // false.
        w->Want(this);
    }
}

Vec2 Joint2D::ConnectedAnchorWorld() {
    if (Rigidbody2D* rb = connectedBody.get()) {
        // The body's pose goes first because it is the one Box2D solves with; the transform stands
        // in until the body is built.
        if (b2Body* b = rb->body()) {
            b2Vec2 p = b->GetWorldPoint(ToB2(connectedAnchor));
            return {p.x, p.y};
        }
        return rb->transform().TransformPoint(connectedAnchor).xy();
    }
    return connectedAnchor;
}

Vec2 Joint2D::AnchorWorld() {
    if (Rigidbody2D* rb = GetComponent<Rigidbody2D>())
        if (b2Body* b = rb->body()) {
            b2Vec2 p = b->GetWorldPoint(ToB2(anchor));
            return {p.x, p.y};
        }
    return transform().TransformPoint(anchor).xy();
}

// ---- hinge -----------------------------------------------------------------------------

void HingeJoint2D::Reflect(TypeBuilder<HingeJoint2D>& b) {
    ReflectJoint(b);
    b.Field("useLimits", &HingeJoint2D::useLimits)
        .Field("lowerAngle", &HingeJoint2D::lowerAngle)
        .Field("upperAngle", &HingeJoint2D::upperAngle);
}

b2Joint* HingeJoint2D::Create(PhysicsWorld& world, b2Body* own, b2Body* other) {
    b2RevoluteJointDef def;
    // Box2D measures the angle of B minus that of A, so the own body is B. With the own body at 30
    // degrees and the other at 10 the reference is 20, which makes the angle 0 at creation;
    // turning the own body to 45 then gives 15.
    def.bodyA = other;
    def.bodyB = own;
    def.localAnchorA = connectedBody ? ToB2(connectedAnchor) : b2Vec2_zero;
    def.localAnchorB = ToB2(anchor);
    def.referenceAngle = own->GetAngle() - other->GetAngle();
    def.collideConnected = enableCollision;
    if (useLimits) {
        // Such limits are reported but still used, put in order first: 40 and -20 become the range
        // from -20 to 40.
        if (lowerAngle > upperAngle || lowerAngle > 0 || upperAngle < 0)
            Debug::LogError("The hinge on " + gameObject().name() +
                            " has limits that do not include its rest angle 0.");
        def.enableLimit = true;
        def.lowerAngle = std::min(lowerAngle, upperAngle) * math::kDeg2Rad;
        def.upperAngle = std::max(lowerAngle, upperAngle) * math::kDeg2Rad;
    }
    return world.world().CreateJoint(&def);
}

float HingeJoint2D::jointAngle() {
    auto* j = static_cast<b2RevoluteJoint*>(joint_);
    return j ? j->GetJointAngle() * math::kRad2Deg : 0.0f;
}

b2DistanceJointDef Joint2D::DistanceDef(b2Body* own, b2Body* other, bool autoConfigure,
                                        float& distance) const {
    b2DistanceJointDef def;
    def.bodyA = own;
    def.bodyB = other;
    def.localAnchorA = ToB2(anchor);
    def.localAnchorB = connectedBody ? ToB2(connectedAnchor) : b2Vec2_zero;
    def.collideConnected = enableCollision;
    // Writes the measured separation back to the component's field: anchors at (0, 0) and (3, 4)
    // give 5. The floor below goes into the definition alone, so a distance of 0 stays 0 in the
    // field.
    if (autoConfigure)
        distance = b2Distance(own->GetWorldPoint(def.localAnchorA),
                              other->GetWorldPoint(def.localAnchorB));
    def.length = std::max(distance, b2_linearSlop);
    return def;
}

// ---- spring ----------------------------------------------------------------------------

void SpringJoint2D::Reflect(TypeBuilder<SpringJoint2D>& b) {
    ReflectJoint(b);
    b.Field("autoConfigureDistance", &SpringJoint2D::autoConfigureDistance)
        .Field("distance", &SpringJoint2D::distance)
        .Field("frequency", &SpringJoint2D::frequency)
        .Field("dampingRatio", &SpringJoint2D::dampingRatio)
        .Field("useAssemblyMass", &SpringJoint2D::useAssemblyMass);
}

b2Joint* SpringJoint2D::Create(PhysicsWorld& world, b2Body* own, b2Body* other) {
    b2DistanceJointDef def = DistanceDef(own, other, autoConfigureDistance, distance);
    def.minLength = 0;
    def.maxLength = std::max(kSpringMaxLength, def.length);
    b2Joint* j = world.world().CreateJoint(&def);
    // Apply works through joint_, so it must be set before the call; BuildJoint stores the same
    // pointer again afterwards.
    joint_ = j;
    Apply();
    return j;
}

void SpringJoint2D::PreStep(PhysicsWorld&) {
    // Runs after the bodies took over the transforms, so the spring starts the step at its rest
    // length. Apply follows even with a fixed distance, since the frequency or the assembly's mass
    // may have changed.
    if (autoConfigureDistance) distance = Vec2::Distance(AnchorWorld(), ConnectedAnchorWorld());
    Apply();
}

void SpringJoint2D::SetDistance(float d) {
    distance = d;
    Apply();
}

void SpringJoint2D::Apply() {
    auto* j = static_cast<b2DistanceJoint*>(joint_);
    if (!j) return;
    float length = std::max(distance, b2_linearSlop);
    if (frequency <= 0) {
        // A rod: no spring, both limits at the length.
        j->SetStiffness(0);
        j->SetDamping(0);
        j->SetMinLength(length);
        j->SetMaxLength(length);
        j->SetLength(length);
        return;
    }
    j->SetMinLength(0);
    j->SetMaxLength(std::max(kSpringMaxLength, length));
    j->SetLength(length);
    b2Body* own = j->GetBodyA();
    b2Body* other = j->GetBodyB();
    float stiffness = 0, damping = 0;
    if (useAssemblyMass) {
        PhysicsWorld* w = World();
        float mass = w ? w->AssemblyMass(own) : own->GetMass();
        // With mass 2, frequency 1 and damping ratio 0.5, omega is about 6.28, the stiffness about
        // 79 and the damping about 12.6.
        float omega = 2.0f * b2_pi * frequency;
        stiffness = mass * omega * omega;
        damping = 2.0f * mass * dampingRatio * omega;
    } else {
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, own, other);
    }
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
}

// ---- distance --------------------------------------------------------------------------

void DistanceJoint2D::Reflect(TypeBuilder<DistanceJoint2D>& b) {
    ReflectJoint(b);
    b.Field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance)
        .Field("distance", &DistanceJoint2D::distance)
        .Field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

b2Joint* DistanceJoint2D::Create(PhysicsWorld& world, b2Body* own, b2Body* other) {
    b2DistanceJointDef def = DistanceDef(own, other, autoConfigureDistance, distance);
    // Equal limits make a rod; a lower limit of 0 makes a rope, so a distance of 3 allows
    // separations up to 3.
    def.minLength = maxDistanceOnly ? 0 : def.length;
    def.maxLength = def.length;
    def.stiffness = 0;
    return world.world().CreateJoint(&def);
}

void DistanceJoint2D::SetDistance(float d) {
    distance = d;
    if (auto* j = static_cast<b2DistanceJoint*>(joint_)) {
        float length = std::max(d, b2_linearSlop);
        j->SetLength(length);
        j->SetMaxLength(length);
        j->SetMinLength(maxDistanceOnly ? 0 : length);
    }
}

}  // namespace tw
