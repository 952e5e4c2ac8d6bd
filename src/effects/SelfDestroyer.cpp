#include "effects/SelfDestroyer.h"

#include "platform/engine/Engine.h"

namespace tw {

void SelfDestroyer::Update() {
    // The first request decides when it goes, so asking again each frame would change
    // nothing but the cost.
    if (DestroyDelay > 0 && !requested) {
        engine().Destroy(&gameObject(), DestroyDelay);
        requested = true;
    }
}

}  // namespace tw
