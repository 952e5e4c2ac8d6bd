/*
 * Ties the scene's parts together: on waking it registers itself as the instance, the settings
 * root and the level in play, then builds the ad controller it drives each frame. Requests for the
 * character or a reload are passed on to the two controllers, and do nothing when these are unset.
 */
#include "game/Game.h"

#include "game/GameManager.h"
#include "game/LevelController.h"
#include "platform/ads/AdSettings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "services/AdController.h"
#include "settings/GameConfiguration.h"

namespace tw {

// Defined here because the unique_ptr member needs the complete AdController to destroy it, and
// the header only declares that class.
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
    SceneRoot::Install(this);
    PlayedLevel::Install(this);
    adController = std::make_unique<tw::AdController>(GameConfiguration, AdSettings);
}

// Like the instance, cleared even when another root took over.
void Game::OnDestroy() {
    Singleton<Game>::OnDestroy();
    SceneRoot::Install(nullptr);
    PlayedLevel::Install(nullptr);
}

const Assets* Game::SceneAssets() const {
    return &engine().assets();
}

BreakableCharacter* Game::Character() const {
    return GameManager ? GameManager->character.get() : nullptr;
}

const LevelDesignConfig* Game::Design() const {
    return LevelController ? &LevelController->LevelDesignConfig : nullptr;
}

const std::vector<TemplateRef>* Game::CharacterTemplates() const {
    return GameManager ? &GameManager->CharacterPrefabs : nullptr;
}

void Game::RespawnCharacter() {
    if (GameManager) GameManager->RespawnCharacter();
}

void Game::ReloadLevel() {
    if (LevelController) LevelController->LoadCurrentLevel();
}

void Game::Update() {
    // Unscaled time keeps the ad controller's clock running even when game time is slowed or
    // stopped.
    adController->Update(time().unscaledDeltaTime());
}

}  // namespace tw
