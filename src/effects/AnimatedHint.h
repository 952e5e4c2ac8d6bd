#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class RectTransform;

class Text;

// A hint label that rises, waits, fades out and removes itself. The rise and the fade run
// side by side: the fade's delay counts from activation, not from the end of the rise.
class AnimatedHint : public Component {
public:
    float FlyTime = 1;
    float FlyHeight = 1;
    float AlphaDelay = 0.5f;
    float AlphaTime = 0.5f;

    static void Reflect(TypeBuilder<AnimatedHint>& b);
    void OnEnable() override;
    void Update() override;

private:
    float flyTimer = 0;
    float alphaTimer = 0;
    float alphaDelayTimer = 0;
    Vec3 orinigalPosition;
    RectTransform* rect_ = nullptr;
    Vec2 orinigalAnchored_;
    float orinigalAlpha = 1;
    Ref<Text> text;
};

}  // namespace tw
