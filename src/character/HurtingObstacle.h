#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Marks what hurts the character; the character's parts price the hit.
class HurtingObstacle : public Component {
public:
    // Price the hit by the contact's relative speed, or at a fixed price.
    bool VelocityDependent = false;
    float DamageFactor = 1;

    static void Reflect(TypeBuilder<HurtingObstacle>& b) {
        b.Field("VelocityDependent", &HurtingObstacle::VelocityDependent)
            .Field("DamageFactor", &HurtingObstacle::DamageFactor);
    }
};

}  // namespace tw
