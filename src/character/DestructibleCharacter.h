#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class HingeJoint2D;

// A simpler hit-point holder that scene events may drive.
class DestructibleCharacter : public Component {
public:
    std::vector<Ref<HingeJoint2D>> Joints;
    float Fragility = 0;
    float MaxHP = 100;

    static void Reflect(TypeBuilder<DestructibleCharacter>& b);
    void Start() override;
    void HitDamage(float magnitude);
    float hitPoints() const { return currentHP; }

private:
    float currentHP = 0;
};

}  // namespace tw
