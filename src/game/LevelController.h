#pragma once

#include "game/LevelDesignConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// The level builder. For now it only holds the current level's look, which the saws and
// rocks read.
class LevelController : public Component {
public:
    tw::LevelDesignConfig LevelDesignConfig;

    static void Reflect(TypeBuilder<LevelController>& b) {
        b.Field("LevelDesignConfig", &LevelController::LevelDesignConfig);
    }
};

}  // namespace tw
