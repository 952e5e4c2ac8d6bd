#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BreakableCharacter;

// One body part: takes hits from hurting obstacles, may pass them on to the character and
// may be cut off by a single hit larger than its remaining toughness.
class BreakablePart : public Component {
public:
    Ref<BreakableCharacter> parent;
    std::vector<Ref<BreakablePart>> childs;
    bool Fragile = false;
    float Fragility = 10;
    float fragilityThreshold = 3;
    bool PassDamageToParent = true;
    float DamageVelocityFactor = 1;
    float DamageHurtingFactor = 1;
    TemplateRef blastPrefab;

    bool Broken = false;

    static void Reflect(TypeBuilder<BreakablePart>& b);
    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

    void DealDamage(float damage);
    // Marks this part and everything hanging from it broken.
    void Break();
    // Lets the part come loose: releases its hinge, bleeds, blasts, shakes, buzzes, flashes.
    void CutOff();
};

}  // namespace tw
