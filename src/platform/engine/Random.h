#pragma once

#include <cstdint>

#include "platform/engine/Math.h"

namespace tw {

// The game's one seedable random source (xoshiro256**), so that a seed replays a run
// exactly on every machine and standard library.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t NextU64();

    // Uniform in [min, max], both ends included (either order).
    float Range(float min, float max);
    // Uniform in [min, max): the upper end is excluded; returns min when max <= min.
    int Range(int min, int max);
    // Uniform in [0, 1], both ends included.
    float Value();
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();

    // The process-wide source the game draws from; tests and the command line seed it.
    static Random& Global();

private:
    uint64_t s_[4];
};

}  // namespace tw
