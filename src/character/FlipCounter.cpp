/*
 * Turns the target's frame-by-frame rotation into paid flips. Each Update adds the shortest turn
 * since the last frame to a signed total and calls NewFlip once the whole turns in it exceed the
 * flips already paid. Two counts run side by side: one only grows and guards the payment, the
 * other restarts while the rope is hooked and only shapes the label.
 */
#include "character/FlipCounter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "character/CameraControl.h"
#include "character/RopeController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Template.h"
#include "platform/render/Renderers.h"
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
    // Seeds the previous angle so the starting pose is no turn: a target placed at 90 degrees
    // would otherwise begin a quarter turn ahead.
    prevRotation = curRotation = target->transform().localEulerZ();
}

void FlipCounter::Update() {
    // Counts in every state, dead included: a falling torso still pays.
    if (!target) return;
    if (auto* rope = target->GetComponent<RopeController>(); rope && rope->Hooked()) jumpFlips = 0;
    curRotation = target->transform().localEulerZ();
    // Going from 350 to 10 changes the total by 20 degrees, not 340. Since the paid count never
    // drops, a total of 720 pays twice, and unwinding then pays nothing until the total reaches
    // 1080 in either direction.
    accumRotationZ += math::DeltaAngle(curRotation, prevRotation);
    // |d| <= 180 a frame, so at most one flip a frame.
    if (flipCounts < static_cast<int>(std::fabs(accumRotationZ / 360.0f))) NewFlip();
    prevRotation = target->transform().localEulerZ();
}

std::string FlipCounter::LabelText(int flipOfJump) {
    switch (flipOfJump) {
        case 0:
        case 1:
            return "Flip! +1";
        case 2:
            return "Double flip! +1";
        case 3:
            return "Triple flip! +1";
        default:
            return std::to_string(flipOfJump) + " flips! +1";
    }
}

void FlipCounter::NewFlip() {
    ++flipCounts;
    ++jumpFlips;
    if (CameraControl* camera = CameraControl::OnMainCamera(engine()))
        camera->shakeDuration = 0.08f;
    Vibrator::MakeVibrationLight();
    Sounds::Flip();
    PlayerProfile::SetCoins(SaturatingAdd(PlayerProfile::Coins(), 1));
    PlayerProfile::SetFlipsToday(SaturatingAdd(PlayerProfile::FlipsToday(), 1));
    // Children of the character, so they go with it.
    Vec3 at = target ? target->transform().position() : transform().position();
    if (CoinLabelPrefab) {
        GameObject* label = engine().Instantiate(*CoinLabelPrefab, at, 0, &gameObject());
        if (auto* mesh = label->GetComponent<TextMesh>()) {
            // NewFlip has already raised the count, so it is at least 1 here: the size factor goes
            // 1, 1.2, 1.4, then stays at 1.6 from the fourth flip on.
            mesh->text = LabelText(jumpFlips);
            // A flip more in the same jump, a label larger still.
            mesh->characterSize *= 1 + 0.2f * static_cast<float>(std::min(jumpFlips, 4) - 1);
        }
    }
    if (VFXPrefab) engine().Instantiate(*VFXPrefab, at, 0, &gameObject());
}

}  // namespace tw
