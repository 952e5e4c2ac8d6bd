#pragma once

#include <string>
#include <vector>

#include "character/LevelDesignConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BlinkPanel;
class BreakablePart;
class CameraControl;
class RopeController;
class TimeScaler;

// The live character as the rest of the game sees it: hit points, its parts, its rope, the
// body the camera follows, and its look.
class BreakableCharacter : public Component {
public:
    std::string Name;
    // Broken in this order when the character dies.
    std::vector<Ref<BreakablePart>> Parts;
    Ref<RopeController> Rope;
    Ref<GameObject> objectToCameraFollow;
    float MaxHP = 100;
    // Wired by the session flow after it creates the character.
    Ref<CameraControl> cameraControl;
    Ref<BlinkPanel> blinkPanel;
    Ref<TimeScaler> timeScaler;
    bool IsBurning = false;
    LevelDesignConfig LevelDesign;

    bool IsDead = false;

    static void Reflect(TypeBuilder<BreakableCharacter>& b);
    // The first template in `list` whose character has exactly this name.
    static const Template* FindTemplate(const std::vector<TemplateRef>& list,
                                        const std::string& name);
    void Start() override;

    // Costs hit points; at 0 or below every part breaks off and the character is dead.
    void PassDamage(float damage);
    float hitPoints() const { return currentHP; }

private:
    float currentHP = 0;
};

}  // namespace tw
