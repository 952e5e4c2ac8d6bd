/*
 * Forwards motion reads and writes to a Box2D body that is built only when first needed. Each
 * accessor goes through body(), which may trigger a Sync of the whole physics world, so even a
 * plain read can build pending objects. If there is still no body, writes are dropped and reads
 * fall back to zero, the transform or the mass field. Angles are degrees here and radians in
 * Box2D.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "platform/physics/PhysicsWorld.h"

namespace tw {

void Rigidbody2D::Reflect(TypeBuilder<Rigidbody2D>& b) {
    b.Enum("bodyType", &Rigidbody2D::bodyType,
           {{"Dynamic", BodyType::Dynamic},
            {"Kinematic", BodyType::Kinematic},
            {"Static", BodyType::Static}})
        .Field("mass", &Rigidbody2D::mass)
        .Field("gravityScale", &Rigidbody2D::gravityScale)
        .Field("linearDrag", &Rigidbody2D::linearDrag)
        .Field("angularDrag", &Rigidbody2D::angularDrag)
        .Field("fixedRotation", &Rigidbody2D::fixedRotation)
        .Field("continuous", &Rigidbody2D::continuous);
}

b2Body* Rigidbody2D::body() {
    if (!body_ && gameObject().engine() && !destroying()) PhysicsWorld::Of(engine()).Sync();
    return body_;
}

Vec2 Rigidbody2D::velocity() {
    b2Body* b = body();
    return b ? Vec2{b->GetLinearVelocity().x, b->GetLinearVelocity().y} : Vec2{};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (b2Body* b = body()) b->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() {
    b2Body* b = body();
    return b ? b->GetAngularVelocity() * math::kRad2Deg : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (b2Body* b = body()) b->SetAngularVelocity(degreesPerSecond * math::kDeg2Rad);
}

// Adds the spin around the centre of mass to the linear velocity: at 2 radians per second, a point
// 3 units to its right gains 6 upward.
Vec2 Rigidbody2D::GetPointVelocity(Vec2 worldPoint) {
    b2Body* b = body();
    if (!b) return {};
    b2Vec2 v = b->GetLinearVelocityFromWorldPoint({worldPoint.x, worldPoint.y});
    return {v.x, v.y};
}

Vec2 Rigidbody2D::position() {
    b2Body* b = body();
    return b ? Vec2{b->GetPosition().x, b->GetPosition().y} : transform().position().xy();
}

float Rigidbody2D::rotation() {
    b2Body* b = body();
    return b ? b->GetAngle() * math::kRad2Deg : transform().rotation();
}

// Box2D gathers forces until the next step, whereas an impulse changes velocity at once; true
// wakes a sleeping body.
void Rigidbody2D::AddForce(Vec2 force) {
    if (b2Body* b = body()) b->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddImpulse(Vec2 impulse) {
    if (b2Body* b = body()) b->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
}

void Rigidbody2D::AddTorque(float torque) {
    if (b2Body* b = body()) b->ApplyTorque(torque, true);
}

bool Rigidbody2D::IsAwake() {
    b2Body* b = body();
    return b && b->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = body()) b->SetAwake(true);
}

float Rigidbody2D::GetMass() {
    b2Body* b = body();
    if (b && massDirty_) PhysicsWorld::Of(engine()).Sync();
    // Box2D gives static and kinematic bodies zero mass, so those report the configured field
    // instead.
    return b && b->GetType() == b2_dynamicBody ? b->GetMass() : mass;
}

void Rigidbody2D::OnEnable() {
    if (body_)
        body_->SetEnabled(true);
    else
        PhysicsWorld::Of(engine()).Want(this);
}

void Rigidbody2D::OnDisable() {
    // The body is kept, so its velocity survives until OnEnable switches it back on.
    if (body_) body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
    PhysicsWorld::Of(engine()).DropBody(*this);
}

}  // namespace tw
