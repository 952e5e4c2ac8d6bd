#include "meta/CoinsCounter.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"

namespace tw {

void CoinsCounter::Start() {
    counterText = GetComponent<Text>();
}

void CoinsCounter::AnimateCounter(float delay, float animTime, int animAmount) {
    originalCoinsCount = PlayerProfile::Coins();
    delayTimer = Delay = delay;
    animationTimer = AnimationTime = animTime;
    AnimationAmount = static_cast<float>(animAmount);
}

void CoinsCounter::Update() {
    const float dt = engine().time().deltaTime();
    if (delayTimer > 0) {
        delayTimer -= dt;
        return;  // the old balance stays
    }
    if (animationTimer > 0) {
        const float part = AnimationAmount * (AnimationTime - animationTimer) / AnimationTime +
                           static_cast<float>(originalCoinsCount);
        Show(TruncateToInt32(part));
        animationTimer -= dt;
        return;
    }
    Show(PlayerProfile::Coins());
}

void CoinsCounter::Show(int value) {
    // The label re-renders its text only when it changes.
    if (showing_ && value == shown_) return;
    if (!counterText) return;
    showing_ = true;
    shown_ = value;
    counterText->text = std::to_string(value);
}

void CoinsAnimatedCounter::Reflect(TypeBuilder<CoinsAnimatedCounter>& b) {
    b.Field("Amount", &CoinsAnimatedCounter::Amount)
        .Field("CountTime", &CoinsAnimatedCounter::CountTime);
}

void CoinsAnimatedCounter::OnEnable() {
    timer = CountTime;
    showing_ = false;
}

void CoinsAnimatedCounter::Update() {
    if (timer > 0)
        counter = TruncateToInt32((CountTime - timer) * static_cast<float>(Amount) / CountTime);
    else
        counter = Amount;
    // Rewritten only when it changes: the label re-renders on a new text.
    if (auto* label = GetComponent<Text>(); label && (counter != shown_ || !showing_)) {
        label->text = std::to_string(counter);
        shown_ = counter;
        showing_ = true;
    }
    timer -= engine().time().deltaTime();
}

}  // namespace tw
