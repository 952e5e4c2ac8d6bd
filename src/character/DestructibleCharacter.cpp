/*
 * Fills the hit points from MaxHP in Start, then lowers them hit by hit.
 */
#include "character/DestructibleCharacter.h"

#include "platform/physics/Joint2D.h"

namespace tw {

void DestructibleCharacter::Reflect(TypeBuilder<DestructibleCharacter>& b) {
    b.Field("Joints", &DestructibleCharacter::Joints)
        .Field("Fragility", &DestructibleCharacter::Fragility)
        .Field("MaxHP", &DestructibleCharacter::MaxHP);
}

void DestructibleCharacter::Start() {
    currentHP = MaxHP;
}

void DestructibleCharacter::HitDamage(float magnitude) {
    // Fragility is a threshold, not armour: at 10, a hit of 10 costs nothing and a hit of 12 costs
    // all 12.
    if (Fragility < magnitude) currentHP -= magnitude;
}

}  // namespace tw
