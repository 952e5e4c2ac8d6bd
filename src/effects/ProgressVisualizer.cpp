/*
 * OnEnable rewinds two countdowns and empties the image; Update spends the delay first, then the
 * fill, and from then on holds the image full.
 */
#include "effects/ProgressVisualizer.h"

#include "platform/engine/Time.h"

#include "platform/render/Image.h"

namespace tw {

void ProgressVisualizer::Reflect(TypeBuilder<ProgressVisualizer>& b) {
    b.Field("Target", &ProgressVisualizer::Target)
        .Field("StartDelay", &ProgressVisualizer::StartDelay)
        .Field("ProgressFillTime", &ProgressVisualizer::ProgressFillTime);
}

void ProgressVisualizer::OnEnable() {
    delayTimer = StartDelay;
    fillTimer = ProgressFillTime;
    if (Target) Target->fillAmount = 0;
}

void ProgressVisualizer::Update() {
    if (delayTimer > 0) {
        if (Target) Target->gameObject().SetActive(false);
        delayTimer -= time().deltaTime();
        // Leaves fillTimer untouched, so the wait takes nothing from the fill.
        return;
    }
    Image* target = Target.get();
    if (target) target->gameObject().SetActive(true);
    // A fill time of 0 or less is a fill already done.
    if (fillTimer > 0 && ProgressFillTime > 0) {
        // Set before the timer drops, so the first visible frame is empty; with a fill time of 2
        // and 0.5 left it is 0.75.
        if (target) target->fillAmount = (ProgressFillTime - fillTimer) / ProgressFillTime;
        fillTimer -= time().deltaTime();
    } else if (target) {
        target->fillAmount = 1;
    }
}

}  // namespace tw
