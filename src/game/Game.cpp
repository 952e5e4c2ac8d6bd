#include "game/Game.h"

#include "game/GameManager.h"
#include "game/LevelController.h"
#include "services/AdController.h"
#include "services/GameConfiguration.h"

namespace tw {

Game::Game() = default;
Game::~Game() = default;

void Game::Reflect(TypeBuilder<Game>& b) {
    b.Field("GameConfiguration", &Game::GameConfiguration)
        .Field("GameManager", &Game::GameManager)
        .Field("LevelController", &Game::LevelController)
        .ExecutionOrder(-1000);
}

void Game::Awake() {
    Singleton<Game>::Awake();
    adController = std::make_unique<tw::AdController>(GameConfiguration);
}

}  // namespace tw
