#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// A speck that flies and falls without a physics body: drops and sparks come by the hundred
// when a character breaks up, and a body each would cost the physics step more than the
// whole level does.
class Particle : public Component {
public:
    Vec2 velocity;
    float gravityScale = 1;
    float drag = 0;  // per second

    static void Reflect(TypeBuilder<Particle>& b) {
        b.Field("velocity", &Particle::velocity)
            .Field("gravityScale", &Particle::gravityScale)
            .Field("drag", &Particle::drag);
    }
    void Update() override;
};

}  // namespace tw
