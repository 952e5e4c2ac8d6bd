#include "game/RockPainter.h"

#include "game/Game.h"
#include "game/LevelController.h"
#include "platform/render/Renderers.h"

namespace tw {

void RockPainter::Reflect(TypeBuilder<RockPainter>& b) {
    b.Enum("Place", &RockPainter::Place, {{"Top", RockPlace::Top}, {"Bottom", RockPlace::Bottom}});
}

void RockPainter::Start() {
    Game* game = Game::Instance();
    if (!game || !game->LevelController) return;
    const tw::LevelDesignConfig& design = game->LevelController->LevelDesignConfig;
    if (auto* sprite = GetComponent<SpriteRenderer>())
        sprite->color = Place == RockPlace::Bottom ? design.RocksColorBottom : design.RocksColorTop;
}

}  // namespace tw
