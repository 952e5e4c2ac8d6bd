/*
 * Applies gravity, then drag, then moves by the new velocity; StickToRock predicts flights with
 * these same steps in this order.
 */
#include "effects/Particle.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace tw {

void Particle::Update() {
    float dt = time().deltaTime();
    velocity.y -= 9.81f * gravityScale * dt;
    // Held at 0 so that strong drag over a long frame cannot reverse the flight.
    velocity = velocity * std::max(0.0f, 1 - drag * dt);
    Vec3 p = transform().position();
    transform().SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
}

}  // namespace tw
