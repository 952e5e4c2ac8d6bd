/*
 * Colours one rock sprite from a level design. The rock fetches the played level's design itself
 * in its creation and start steps; later changes are pushed in by LevelController::PaintDesign
 * through the public overload.
 */
#include "game/RockPainter.h"

#include "character/LevelDesignConfig.h"
#include "character/PlayedLevel.h"
#include "platform/render/Renderers.h"

namespace tw {

void RockPainter::Reflect(TypeBuilder<RockPainter>& b) {
    b.Enum("Place", &RockPainter::Place, {{"Top", RockPlace::Top}, {"Bottom", RockPlace::Bottom}});
}

void RockPainter::Awake() {
    Paint();
}

void RockPainter::Start() {
    Paint();
}

// Without a played design the sprite keeps the colour it has.
void RockPainter::Paint() {
    const tw::LevelDesignConfig* design = PlayedLevel::Current().Design();
    if (design) Paint(*design);
}

void RockPainter::Paint(const LevelDesignConfig& design) {
    if (auto* sprite = GetComponent<SpriteRenderer>())
        sprite->color = Place == RockPlace::Bottom ? design.RocksColorBottom : design.RocksColorTop;
}

}  // namespace tw
