#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Deactivates its own object disableTime seconds after its first frame. The time is spent
// for good: once it has run out, every later activation lasts a single frame.
class DelayedDisabler : public Component {
public:
    float disableTime = 1;

    static void Reflect(TypeBuilder<DelayedDisabler>& b) {
        b.Field("disableTime", &DelayedDisabler::disableTime);
    }
    void Update() override;
};

}  // namespace tw
