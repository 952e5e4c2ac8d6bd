#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

struct LevelDesignConfig;

enum class RockPlace { Top = 0, Bottom = 1 };

// Tints the rock's sprite with the current level's top or bottom rock colour.
class RockPainter : public Component {
public:
    RockPlace Place = RockPlace::Top;

    static void Reflect(TypeBuilder<RockPainter>& b);
    void Start() override;
    void Paint(const LevelDesignConfig& design);
};

}  // namespace tw
