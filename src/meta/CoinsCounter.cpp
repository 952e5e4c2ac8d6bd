#include "meta/CoinsCounter.h"

#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"

namespace tw {

void CoinsCounter::Reflect(TypeBuilder<CoinsCounter>& b) {
    b.Field("PulseScale", &CoinsCounter::PulseScale).Field("PulseTime", &CoinsCounter::PulseTime);
}

void CoinsCounter::Start() {
    counterText = GetComponent<Text>();
    baseScale_ = transform().localScale().x;
}

void CoinsCounter::AnimateCounter(float delay, float animTime, int animAmount) {
    originalCoinsCount = PlayerProfile::Coins();
    delayTimer = Delay = delay;
    animationTimer = AnimationTime = animTime;
    AnimationAmount = static_cast<float>(animAmount);
    counting_ = true;
}

void CoinsCounter::Update() {
    const float dt = engine().time().deltaTime();
    Count(dt);
    Pulse(dt);  // after the count: a change shows in the frame it is made
}

void CoinsCounter::Count(float dt) {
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
    const bool changed = Show(PlayerProfile::Coins());
    // A count-up pulses where it lands; a coin or a flip where it pays.
    if (changed || counting_) pulseTimer_ = PulseTime;
    counting_ = false;
}

bool CoinsCounter::Show(int value) {
    // The label re-renders its text only when it changes.
    if (showing_ && value == shown_) return false;
    if (!counterText) return false;
    const bool first = !showing_;
    showing_ = true;
    shown_ = value;
    counterText->text = std::to_string(value);
    return !first;  // the first value is no change
}

void CoinsCounter::Pulse(float dt) {
    if (pulseTimer_ <= 0) return;
    pulseTimer_ -= dt;
    float s = baseScale_;
    if (pulseTimer_ > 0 && PulseTime > 0)
        s *= 1 + PulseScale * std::sin(3.14159265f * (1 - pulseTimer_ / PulseTime));
    const Vec3 now = transform().localScale();
    transform().SetLocalScale({s, s, now.z});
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
