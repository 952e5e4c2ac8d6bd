#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// One flying coin icon: waits, holds a random moment, flies to its point, removes itself.
class RewardCoin : public Component {
public:
    float FlyDelay = 0;
    Vec3 FlyPoint;
    float FlyTime = 0;
    float FlyRandomDelta = 0;
    float delayTimer = 0, flyTimer = 0;
    Vec3 startPositionOffset, targetPositionOffset, parentPosition;
    bool vibrated = false;

    static void Reflect(TypeBuilder<RewardCoin>& b);
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;

    // Where an object is in the space the icons fly in: a UI element's pivot on the design
    // screen, anything else its world position. The spawner places icons by the same rule.
    static Vec3 PointOf(const GameObject& object);
    static void MoveTo(GameObject& object, Vec3 point);

private:
    Vec3 ParentPosition() const;
    Vec3 Position() const;
};

}  // namespace tw
