#include "meta/SupriseUnlockAnimator.h"

#include "character/CameraControl.h"
#include "platform/engine/Engine.h"
#include "services/Vibrator.h"

namespace tw {

void SupriseUnlockAnimator::Reflect(TypeBuilder<SupriseUnlockAnimator>& b) {
    b.Field("VFX", &SupriseUnlockAnimator::VFX);
}

void SupriseUnlockAnimator::StartAnimation() {
    if (GameObject* vfx = VFX.get()) vfx->SetActive(true);
    Vibrator::MakeVibrationHard();
    if (CameraControl* camera = CameraControl::OnMainCamera(engine())) camera->Shake();
    // A copy: the action may set a new one while it runs.
    if (std::function<void()> action = ActionAfterAnimation) action();
}

}  // namespace tw
