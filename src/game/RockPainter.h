#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

struct LevelDesignConfig;

enum class RockPlace { Top = 0, Bottom = 1 };

// Tints the rock's sprite with the current level's top or bottom rock colour, from its
// creation step on: the rock's first frame already has its colour, so the still layer the
// renderer makes of it is not made again a frame later.
class RockPainter : public Component {
public:
    RockPlace Place = RockPlace::Top;

    static void Reflect(TypeBuilder<RockPainter>& b);
    void Awake() override;
    void Start() override;
    void Paint(const LevelDesignConfig& design);

private:
    void Paint();
};

}  // namespace tw
