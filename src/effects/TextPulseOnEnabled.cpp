#include "effects/TextPulseOnEnabled.h"

#include "platform/engine/Time.h"
#include "services/Vibrator.h"

namespace tw {

void TextPulseOnEnabled::Reflect(TypeBuilder<TextPulseOnEnabled>& b) {
    b.Field("PulseScaleAmplitude", &TextPulseOnEnabled::PulseScaleAmplitude)
        .Field("PulseTime", &TextPulseOnEnabled::PulseTime)
        .Field("ShowDelay", &TextPulseOnEnabled::ShowDelay)
        .Field("Target", &TextPulseOnEnabled::Target)
        .Field("Vibrate", &TextPulseOnEnabled::Vibrate);
}

void TextPulseOnEnabled::OnEnable() {
    orinigalScale = transform().localScale().x;
    timer = PulseTime;
    delayTimer = ShowDelay;
    if (Target) Target->SetActive(false);
    vibrated = false;
}

void TextPulseOnEnabled::Update() {
    if (delayTimer > 0) {
        if (Target) Target->SetActive(false);
        delayTimer -= time().deltaTime();
        return;
    }
    if (Target) Target->SetActive(true);
    if (!vibrated && Vibrate) {
        vibrated = true;
        Vibrator::MakeVibrationLight();
    }
    // A pulse time of 0 or less is a pulse already over.
    if (timer <= 0 || PulseTime <= 0) {
        transform().SetLocalScale({orinigalScale, orinigalScale, 0});
        return;
    }
    // Jumps to three quarters of the amplitude, swells to all of it by half time, drops to a
    // quarter and shrinks back to nothing.
    const float a = PulseScaleAmplitude;
    const float p = PulseTime;
    const float h = p * 0.5f;
    float f = timer > h ? a * (((timer - h) / p) * -0.5f + 1) : ((timer * a) / p) * 0.5f;
    scale = orinigalScale * (f + 1);
    transform().SetLocalScale({scale, scale, 0});
    timer -= time().deltaTime();
}

}  // namespace tw
