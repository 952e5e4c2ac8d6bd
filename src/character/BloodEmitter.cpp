/*
 * Drops blood at intervals while a countdown runs. StartBloodEmitting fills the countdown, and
 * Update spends it together with the wait until the next drop.
 */
#include "character/BloodEmitter.h"

#include "effects/Particle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/physics/Rigidbody2D.h"

namespace tw {

void BloodEmitter::Reflect(TypeBuilder<BloodEmitter>& b) {
    b.Field("parent", &BloodEmitter::parent)
        .Field("bloodPrefab", &BloodEmitter::bloodPrefab)
        .Field("emitPoint", &BloodEmitter::emitPoint)
        .Field("emitPeriod", &BloodEmitter::emitPeriod)
        .Field("bloodDuration", &BloodEmitter::bloodDuration);
}

void BloodEmitter::StartBloodEmitting() {
    // A running bleeding is neither restarted nor prolonged.
    if (bloodTotalTime <= 0) bloodTotalTime = bloodDuration;
}

void BloodEmitter::Update() {
    if (bloodTotalTime <= 0) {
        bloodTotalTime = 0;
        return;
    }
    // At most one drop falls per frame, and missed ones are not made up: with a period of 0.05 and
    // a frame of 0.1 seconds, each frame gives one drop.
    if (bloodEmitTime <= 0) {
        const Transform& from = emitPoint ? emitPoint->transform() : transform();
        if (bloodPrefab) {
            GameObject* drop = engine().Instantiate(*bloodPrefab, from.position() + Vec3{0, 0, -5},
                                                    0, parent.get());
            Vec2 velocity = from.up() * 2.0f;
            // A drop may be moved by physics or by its own Particle, so whichever it has gets the
            // velocity.
            if (auto* rb = drop->GetComponent<Rigidbody2D>()) rb->SetVelocity(velocity);
            if (auto* speck = drop->GetComponent<Particle>()) speck->velocity = velocity;
        }
        bloodEmitTime = emitPeriod;
    }
    float dt = time().deltaTime();
    bloodEmitTime -= dt;
    bloodTotalTime -= dt;
}

}  // namespace tw
