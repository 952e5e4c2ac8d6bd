/*
 * Builds the ad controller in Awake from the root's two assets and drives it from Update, which
 * uses it unchecked, so Awake must come first.
 */
#include "game/Game.h"

#include "game/GameManager.h"
#include "game/LevelController.h"
#include "platform/ads/AdSettings.h"
#include "platform/engine/Time.h"
#include "services/AdController.h"
#include "services/GameConfiguration.h"

namespace tw {

// Defined here because destroying the unique_ptr needs the complete AdController type, which the
// header only forward-declares.
Game::Game() = default;
Game::~Game() = default;

void Game::Reflect(TypeBuilder<Game>& b) {
    b.Field("GameConfiguration", &Game::GameConfiguration)
        .Field("GameManager", &Game::GameManager)
        .Field("LevelController", &Game::LevelController)
        .Field("AdSettings", &Game::AdSettings)
        .ExecutionOrder(-1000);
}

void Game::Awake() {
    Singleton<Game>::Awake();
    adController = std::make_unique<tw::AdController>(GameConfiguration, AdSettings);
}

const tw::GameConfiguration& Game::CurrentConfiguration() {
    Game* game = Instance();
    if (game && game->GameConfiguration) return *game->GameConfiguration;
    // Built on first use and kept, so the returned reference stays valid.
    static const tw::GameConfiguration defaults;
    return defaults;
}

void Game::Update() {
    // Unscaled, so slow motion does not stretch the controller's time.
    adController->Update(time().unscaledDeltaTime());
}

}  // namespace tw
