#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Each time its object is shown: after ShowDelay, shows Target, ticks the vibrator once and
// pulses the object's scale, ending at exactly the scale it had when shown.
class TextPulseOnEnabled : public Component {
public:
    float PulseScaleAmplitude = 0.2f;
    float PulseTime = 0.5f;
    float ShowDelay = 0;
    Ref<GameObject> Target;
    bool Vibrate = false;

    static void Reflect(TypeBuilder<TextPulseOnEnabled>& b);
    void OnEnable() override;
    void Update() override;

private:
    float timer = 0;
    float delayTimer = 0;
    float scale = 1;
    float orinigalScale = 1;
    bool vibrated = false;
};

}  // namespace tw
