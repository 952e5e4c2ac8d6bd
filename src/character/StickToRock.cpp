#include "character/StickToRock.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/Particle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace tw {

namespace {

// The path is followed in small steps of the particle's own rule, and cast in chords of a
// few steps: close enough to the curve for a speck.
constexpr float kStep = 0.025f;
constexpr int kStepsPerCast = 6;

}  // namespace

void StickToRock::Reflect(TypeBuilder<StickToRock>& b) {
    // After the particle's own move in the same frame.
    b.ExecutionOrder(20)
        .Field("SplatScale", &StickToRock::SplatScale)
        .Field("LookAhead", &StickToRock::LookAhead);
}

void StickToRock::Start() {
    particle_ = GetComponent<Particle>();
    const Particle* speck = particle_.get();
    if (!speck) return;
    const unsigned rock = Layers::Mask({"Ceiling", "Default"});
    Vec2 p = transform().position().xy(), v = speck->velocity;
    float t = 0;
    // The chords' ends and times, then the casts along them (most chords pass no rock).
    std::vector<Vec2> path{p};
    std::vector<float> times{t};
    while (t < LookAhead) {
        for (int i = 0; i < kStepsPerCast; ++i) {
            v.y -= 9.81f * speck->gravityScale * kStep;
            v = v * std::max(0.0f, 1 - speck->drag * kStep);
            p = p + v * kStep;
            t += kStep;
        }
        path.push_back(p);
        times.push_back(t);
    }
    size_t chord = 0;
    if (RaycastHit2D hit = PhysicsWorld::Of(engine()).LinecastPath(path, rock, chord)) {
        const float t0 = times[chord - 1], t1 = times[chord];
        hitTime_ = t0 + (t1 - t0) * hit.fraction;
        hitPoint_ = hit.point;
        hitNormal_ = hit.normal;
    }
}

void StickToRock::Update() {
    if (stuck_ || hitTime_ < 0) return;
    age_ += time().deltaTime();
    if (age_ < hitTime_) return;
    stuck_ = true;
    if (Particle* speck = particle_.get()) {
        speck->velocity = {};
        speck->SetEnabled(false);
    }
    transform().SetPosition({hitPoint_.x, hitPoint_.y, transform().position().z});
    // Lies along the face it met.
    transform().SetRotation(std::atan2(hitNormal_.y, hitNormal_.x) * 57.2957795f - 90);
    Vec3 s = transform().localScale();
    transform().SetLocalScale({s.x * SplatScale.x, s.y * SplatScale.y, s.z});
}

}  // namespace tw
