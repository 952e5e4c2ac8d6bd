#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BlinkPanel;
class BreakableCharacter;
class CameraControl;

// The sandbox scene's stand-in for the session flow: it puts the player's character on the
// rope, wires it to the camera, the flash and the level, and brings a new one 2 s after a
// death, so the character can be played before levels exist.
class Sandbox : public Component {
public:
    std::vector<TemplateRef> characters;
    Vec3 spawnPosition;
    Ref<CameraControl> cameraControl;
    Ref<BlinkPanel> blinkPanel;
    float respawnDelay = 2;

    static void Reflect(TypeBuilder<Sandbox>& b);
    void Start() override;
    void Update() override;
    BreakableCharacter* character() const { return character_.get(); }

private:
    void Spawn();

    Ref<BreakableCharacter> character_;
    float deadTime_ = 0;
};

}  // namespace tw
