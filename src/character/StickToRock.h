#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Particle;

// Stops a flying speck (a blood drop) where its flight meets the rock of the ceiling or the
// floor, and flattens it there, instead of letting it fall on through the level. The rock
// stands still and the speck's flight is fixed once it starts, so the meeting point is
// found once, by a few line casts along the predicted path: a break-up sprays hundreds.
class StickToRock : public Component {
public:
    // Width and height of the speck's scale once it lies on the rock.
    Vec2 SplatScale{1.8f, 0.55f};
    // How far ahead the path is looked at, in seconds (the speck's life is enough).
    float LookAhead = 1.6f;

    static void Reflect(TypeBuilder<StickToRock>& b);
    void Start() override;
    void Update() override;
    bool stuck() const { return stuck_; }

private:
    Ref<Particle> particle_;
    float age_ = 0;
    float hitTime_ = -1;  // below 0: the path meets no rock
    Vec2 hitPoint_, hitNormal_;
    bool stuck_ = false;
};

}  // namespace tw
