#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Rigidbody2D;

// Caps the speed of the rigid body on its object. Runs in LateUpdate, after every Update,
// so whatever pushed the body this frame is capped too.
class VelocityLimiter : public Component {
public:
    float maxVelocityMagnitude = 0;

    static void Reflect(TypeBuilder<VelocityLimiter>& b);
    void Start() override;
    void LateUpdate() override;

private:
    Ref<Rigidbody2D> rb;
};

}  // namespace tw
