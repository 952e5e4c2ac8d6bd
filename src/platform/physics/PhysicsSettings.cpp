/*
 * Edits and reads the layer collision table, whose rows are changed in pairs so that both layers
 * give the same answer; layers out of range are ignored and count as not colliding.
 */
#include "platform/physics/PhysicsSettings.h"

namespace tw {

void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= Layers::kCount || b >= Layers::kCount) return;
    // Ignoring layers 1 and 3 clears bit 3 in row 1 and bit 1 in row 3.
    auto bitA = static_cast<uint16_t>(1u << a), bitB = static_cast<uint16_t>(1u << b);
    if (ignore) {
        collisionMasks[static_cast<size_t>(a)] &= static_cast<uint16_t>(~bitB);
        collisionMasks[static_cast<size_t>(b)] &= static_cast<uint16_t>(~bitA);
    } else {
        collisionMasks[static_cast<size_t>(a)] |= bitB;
        collisionMasks[static_cast<size_t>(b)] |= bitA;
    }
}

bool PhysicsSettings::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= Layers::kCount || b >= Layers::kCount) return false;
    return (collisionMasks[static_cast<size_t>(a)] >> b) & 1u;
}

PhysicsSettings& PhysicsSettings::Defaults() {
    static PhysicsSettings defaults;
    return defaults;
}

}  // namespace tw
