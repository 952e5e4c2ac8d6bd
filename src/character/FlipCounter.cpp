#include "character/FlipCounter.h"

#include <cmath>
#include <cstdlib>

#include "character/CameraControl.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Template.h"
#include "profile/PlayerProfile.h"
#include "services/Sounds.h"
#include "services/Vibrator.h"

namespace tw {

void FlipCounter::Reflect(TypeBuilder<FlipCounter>& b) {
    b.Field("target", &FlipCounter::target)
        .Field("CoinLabelPrefab", &FlipCounter::CoinLabelPrefab)
        .Field("VFXPrefab", &FlipCounter::VFXPrefab);
}

void FlipCounter::Start() {
    if (!target) return;
    prevRotation = curRotation = target->transform().localEulerZ();
}

void FlipCounter::Update() {
    // Counts in every state, dead included: a falling torso still pays.
    if (!target) return;
    curRotation = target->transform().localEulerZ();
    accumRotationZ += math::DeltaAngle(curRotation, prevRotation);
    // |d| <= 180 a frame, so at most one flip a frame.
    if (flipCounts < static_cast<int>(std::fabs(accumRotationZ / 360.0f))) NewFlip();
    prevRotation = target->transform().localEulerZ();
}

void FlipCounter::NewFlip() {
    ++flipCounts;
    if (CameraControl* camera = CameraControl::OnMainCamera(engine()))
        camera->shakeDuration = 0.08f;
    Vibrator::MakeVibrationLight();
    Sounds::Flip();
    PlayerProfile::SetCoins(SaturatingAdd(PlayerProfile::Coins(), 1));
    PlayerProfile::SetFlipsToday(SaturatingAdd(PlayerProfile::FlipsToday(), 1));
    // Children of the character, so they go with it.
    Vec3 at = target ? target->transform().position() : transform().position();
    if (CoinLabelPrefab) engine().Instantiate(*CoinLabelPrefab, at, 0, &gameObject());
    if (VFXPrefab) engine().Instantiate(*VFXPrefab, at, 0, &gameObject());
}

}  // namespace tw
