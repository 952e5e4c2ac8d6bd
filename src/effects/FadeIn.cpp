/*
 * Runs a countdown that Update turns into the image's alpha; OnEnable and Start both rewind it
 * through ResetBackground.
 */
#include "effects/FadeIn.h"

#include "platform/engine/Time.h"

#include "platform/render/Image.h"

namespace tw {

void FadeIn::Reflect(TypeBuilder<FadeIn>& b) {
    b.Field("FadeInTime", &FadeIn::FadeInTime).Field("alpha", &FadeIn::alpha);
}

void FadeIn::OnEnable() {
    ResetBackground();
}

void FadeIn::Start() {
    ResetBackground();
}

void FadeIn::ResetBackground() {
    fadeInTimer = FadeInTime;
    if (!background) background = GetComponent<Image>();
    if (background) background->color.a = 0;
}

void FadeIn::Update() {
    // A fade time of 0 or less shows the final alpha at once.
    float a =
        fadeInTimer > 0 && FadeInTime > 0 ? alpha * (FadeInTime - fadeInTimer) / FadeInTime : alpha;
    // Written every frame, even after the fade, so an alpha set on the image elsewhere is
    // overwritten.
    if (background) background->color.a = a;
    fadeInTimer -= time().deltaTime();
}

}  // namespace tw
