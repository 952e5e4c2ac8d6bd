#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Text;

// The balance label: follows the live balance, except that after AnimateCounter it holds the
// old balance for a freeze, then counts up to the new one. It pulses once when the balance
// it follows changes, and once when a count-up lands (not on every step of it).
class CoinsCounter : public Component {
public:
    // The pulse: the label grows by this share of its size and back, over PulseTime.
    float PulseScale = 0.3f;
    float PulseTime = 0.25f;
    float Delay = 0;
    float AnimationTime = 0;
    float AnimationAmount = 0;
    Ref<Text> counterText;
    int originalCoinsCount = 0;
    float delayTimer = 0;
    float animationTimer = 0;

    static void Reflect(TypeBuilder<CoinsCounter>& b);
    void Start() override;
    void Update() override;
    // Call before the coins are credited: it takes the balance at the call.
    void AnimateCounter(float delay, float animTime, int animAmount);

private:
    // Whether the label changed.
    bool Show(int value);
    void Count(float dt);
    void Pulse(float dt);
    int shown_ = 0;
    bool showing_ = false;
    bool counting_ = false;
    float pulseTimer_ = 0;
    float baseScale_ = 1;
};

// A reward amount that counts up from 0 each time its screen is shown.
class CoinsAnimatedCounter : public Component {
public:
    int Amount = 0;
    float CountTime = 0;
    float timer = 0;
    int counter = 0;

    static void Reflect(TypeBuilder<CoinsAnimatedCounter>& b);
    void OnEnable() override;
    void Update() override;

private:
    int shown_ = 0;
    bool showing_ = false;
};

}  // namespace tw
