#include "character/CameraControl.h"

#include "character/BreakableCharacter.h"
#include "character/RopeController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/render/Camera.h"
#include "services/PlayerSettings.h"

namespace tw {

namespace {

constexpr float kShakeSeconds = 0.08f;

// Null when there is no character or it names no body to follow.
GameObject* Followed(const Ref<BreakableCharacter>& character) {
    return character ? character->objectToCameraFollow.get() : nullptr;
}

}  // namespace

void CameraControl::Reflect(TypeBuilder<CameraControl>& b) {
    b.Field("objectToFollow", &CameraControl::objectToFollow)
        .Field("CameraOffset", &CameraControl::CameraOffset)
        .Field("OffSetChangeSpeed", &CameraControl::OffSetChangeSpeed);
}

void CameraControl::Start() {
    // Without a character yet, the offset is taken from the first one that appears.
    if (GameObject* followed = Followed(objectToFollow)) {
        offset = transform().position() - followed->transform().position();
        hasOffset = true;
    }
}

void CameraControl::Update() {
    float dt = time().deltaTime();
    GameObject* followed = Followed(objectToFollow);
    if (followed && !hasOffset) {
        offset = transform().position() - followed->transform().position();
        hasOffset = true;
    }
    if (followed) {
        Vec3 t = followed->transform().position() + offset;
        bool playing = objectToFollow->Rope && objectToFollow->Rope->controlByPlayer;
        currentCameraOffset = Vec3::Lerp(currentCameraOffset, playing ? CameraOffset : Vec3{},
                                         OffSetChangeSpeed * dt);
        // Sideways only: the height is the framing offset alone.
        transform().SetPosition(Vec3{t.x, 0, t.z} + currentCameraOffset);
    }
    if (shakeDuration > 0) {
        // The position was set afresh above, so the displacements never add up.
        // Drawn either way, so that asking for less motion changes nothing else in play.
        const Vec3 shake = followed ? Random::Global().InsideUnitSphere() * shakeAmount : Vec3{};
        if (followed && !PlayerSettings::ReduceMotion())
            transform().SetLocalPosition(transform().localPosition() + shake);
        shakeDuration -= dt * decreaseFactor;
    } else {
        shakeDuration = 0;
    }
}

// Sets the time rather than adding to it, so several cuts at once do not lengthen the shake.
void CameraControl::Shake() {
    shakeDuration = kShakeSeconds;
}

// Null when there is no main camera or it has no CameraControl, so callers must check.
CameraControl* CameraControl::OnMainCamera(Engine& engine) {
    Camera* camera = Camera::main(engine);
    return camera ? camera->GetComponent<CameraControl>() : nullptr;
}

}  // namespace tw
