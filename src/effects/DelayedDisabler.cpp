/*
 * Spends disableTime itself as the countdown, then switches the object off once none is left.
 */
#include "effects/DelayedDisabler.h"

#include "platform/engine/Time.h"

namespace tw {

void DelayedDisabler::Update() {
    if (disableTime > 0)
        disableTime -= time().deltaTime();
    else
        gameObject().SetActive(false);
}

}  // namespace tw
