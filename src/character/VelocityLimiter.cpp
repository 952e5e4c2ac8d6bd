#include "character/VelocityLimiter.h"

#include "platform/physics/Rigidbody2D.h"

namespace tw {

void VelocityLimiter::Reflect(TypeBuilder<VelocityLimiter>& b) {
    b.Field("maxVelocityMagnitude", &VelocityLimiter::maxVelocityMagnitude);
}

void VelocityLimiter::Start() {
    rb = GetComponent<Rigidbody2D>();
}

void VelocityLimiter::LateUpdate() {
    if (!rb) return;
    Vec2 v = rb->velocity();
    // Strictly greater: a body at exactly the cap keeps its velocity bit for bit.
    if (v.Length() > maxVelocityMagnitude) rb->SetVelocity(v.Normalized() * maxVelocityMagnitude);
}

}  // namespace tw
