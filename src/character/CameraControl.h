#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BreakableCharacter;

// The main camera: follows the character sideways, eases its framing in while the player
// holds control and out again after, and shakes briefly when asked.
class CameraControl : public Component {
public:
    Ref<BreakableCharacter> objectToFollow;
    Vec3 CameraOffset;
    float OffSetChangeSpeed = 2;
    // Remaining shake time; 0 when not shaking.
    float shakeDuration = 0;
    float shakeAmount = 0.1f;
    float decreaseFactor = 1.0f;

    static void Reflect(TypeBuilder<CameraControl>& b);
    void Start() override;
    void Update() override;
    // A shake of 0.08 s, replacing any remaining shake time.
    void Shake();
    // The CameraControl of the engine's main camera, if any.
    static CameraControl* OnMainCamera(Engine& engine);

private:
    Vec3 offset;
    Vec3 currentCameraOffset;
    // The offset is measured once, against the first character there is.
    bool hasOffset = false;
};

}  // namespace tw
