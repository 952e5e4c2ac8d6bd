#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// The unlock effect: the effect object, a hard buzz and a camera shake, then the purchase
// at once, in the same frame.
class SupriseUnlockAnimator : public Component {
public:
    Ref<GameObject> VFX;
    std::function<void()> ActionAfterAnimation;

    static void Reflect(TypeBuilder<SupriseUnlockAnimator>& b);
    void StartAnimation();
};

}  // namespace tw
