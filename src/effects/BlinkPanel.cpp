#include "effects/BlinkPanel.h"

#include "platform/engine/Engine.h"
#include "platform/render/Image.h"
#include "services/PlayerSettings.h"

namespace tw {

void BlinkPanel::Reflect(TypeBuilder<BlinkPanel>& b) {
    b.Field("image", &BlinkPanel::image).Field("blinkDuration", &BlinkPanel::blinkDuration);
}

void BlinkPanel::Blink() {
    if (PlayerSettings::ReduceMotion()) return;  // the player asked for no full-screen flashes
    if (blinkTime <= 0) blinkTime = blinkDuration;
}

void BlinkPanel::Update() {
    // A flash of no length (its duration set to 0 while it ran) is a flash already over.
    if (blinkTime > 0 && blinkDuration > 0) {
        if (Image* img = image.get()) {
            img->SetEnabled(true);
            img->color.a = (blinkTime / blinkDuration) * 0.392f;
        }
        blinkTime -= time().deltaTime();
    } else {
        // The image keeps the small alpha of the last flash frame.
        blinkTime = 0;
    }
}

}  // namespace tw
