#pragma once

#include <array>
#include <cstdint>

#include "platform/engine/Layers.h"
#include "platform/engine/Math.h"

namespace tw {

// World-wide physics settings; every new world starts from Defaults(), which the app fills
// from the engine settings asset.
struct PhysicsSettings {
    Vec2 gravity{0, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    // Line casts report trigger shapes only when this is set.
    bool queriesHitTriggers = false;
    // The layers a line cast meets when it names none (the rope's cast: the ceiling).
    uint32_t raycastMask = 0xFFFFFFFFu;
    // Row i: the layers that layer i collides with.
    std::array<uint16_t, Layers::kCount> collisionMasks{};

    PhysicsSettings() { collisionMasks.fill(0xFFFF); }

    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool LayersCollide(int a, int b) const;

    static PhysicsSettings& Defaults();
};

}  // namespace tw
