#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

struct LevelDesignConfig;

// A spinning saw blade that may shuttle along MoveVector; a burning character smashes its
// picture on contact (its hurting part and its shape stay).
class RollingSaw : public Component {
public:
    // In units of 45 degrees per second.
    float RollSpeed = 0;
    TemplateRef DestroyEffect;
    // One run, in world units.
    Vec2 MoveVector;
    // 0 or less: the saw only spins.
    float MoveTime = 0;
    float StopDelay = 0;

    static void Reflect(TypeBuilder<RollingSaw>& b);
    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

    void DestroyByAbility();
    void Paint(const LevelDesignConfig& design);
    bool destroyed() const { return isDestroyed; }

private:
    Vec2 originalPosition;
    // Starts at -1: the turn of the first frame sends the first run along +MoveVector.
    int direction = -1;
    float moveTimer = 0;
    float stopTimer = 0;
    bool isDestroyed = false;
};

}  // namespace tw
