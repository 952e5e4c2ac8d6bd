#include "effects/AnimatedHint.h"

#include "platform/engine/Engine.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"

namespace tw {

void AnimatedHint::Reflect(TypeBuilder<AnimatedHint>& b) {
    b.Field("FlyTime", &AnimatedHint::FlyTime)
        .Field("FlyHeight", &AnimatedHint::FlyHeight)
        .Field("AlphaDelay", &AnimatedHint::AlphaDelay)
        .Field("AlphaTime", &AnimatedHint::AlphaTime);
}

void AnimatedHint::OnEnable() {
    flyTimer = FlyTime;
    alphaTimer = AlphaTime;
    alphaDelayTimer = AlphaDelay;
    orinigalPosition = transform().position();
    // A UI hint's layout, not its world position, places it on the screen: both rise.
    rect_ = GetComponent<RectTransform>();
    if (rect_) orinigalAnchored_ = rect_->anchoredPosition;
    text = GetComponent<Text>();
    orinigalAlpha = text ? text->color.a : 1.0f;
}

void AnimatedHint::Update() {
    float dt = time().deltaTime();
    if (flyTimer > 0) {
        // A fly time of 0 or less is a rise already done.
        float risen = FlyTime > 0 ? (FlyTime - flyTimer) / FlyTime : 1.0f;
        transform().SetPosition(
            {orinigalPosition.x, orinigalPosition.y + FlyHeight * risen, orinigalPosition.z});
        if (rect_)
            rect_->anchoredPosition = {orinigalAnchored_.x,
                                       orinigalAnchored_.y + FlyHeight * risen};
        flyTimer -= dt;
    }
    if (alphaDelayTimer > 0) {
        alphaDelayTimer -= dt;
    } else if (alphaTimer > 0 && AlphaTime > 0) {  // a fade time of 0 is a fade already done
        if (text) text->color.a = orinigalAlpha * alphaTimer / AlphaTime;
        alphaTimer -= dt;
    } else {
        engine().Destroy(&gameObject());
    }
}

}  // namespace tw
