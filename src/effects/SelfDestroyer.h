#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Removes its own object DestroyDelay seconds after its first frame; 0 or less keeps it.
class SelfDestroyer : public Component {
public:
    float DestroyDelay = 1;

    static void Reflect(TypeBuilder<SelfDestroyer>& b) {
        b.Field("DestroyDelay", &SelfDestroyer::DestroyDelay);
    }
    void Update() override;

private:
    bool requested = false;
};

}  // namespace tw
