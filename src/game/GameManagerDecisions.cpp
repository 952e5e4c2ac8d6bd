// GameManager's decisions around the end of a level: the ad break before a respawn, the
// difficulty after a pass, and the checks that open the quest reward screen, settle the
// ladder and unlock the shop. The per-frame flow that calls them is in GameManager.cpp.
#include "game/Game.h"
#include "game/GameManager.h"
#include "profile/PlayerProfile.h"
#include "services/GameConfiguration.h"

namespace tw {

const GameConfiguration& GameManager::Configuration() const {
    if (const GameConfiguration* config = configuration.get()) return *config;
    Game* game = Game::Instance();
    if (game && game->GameConfiguration) return *game->GameConfiguration;
    static const GameConfiguration defaults;
    return defaults;
}

void GameManager::TryShowAdAndRespawnCharacter() {
    // Interstitials are not in the game yet, so the ad path is closed and the character
    // comes back at once.
    RespawnCharacter();
}

void GameManager::UpdatePlayerPerformanceByCompletedLevel() {
    int tries = PlayerProfile::CurrentLevelTriesCount();
    PlayerProfile::SetLevelsStartedCount(PlayerProfile::LevelsStartedCount() + 1);
    PlayerProfile::SetLevelsFailedCount(PlayerProfile::LevelsFailedCount() + tries - 1);
    PlayerProfile::SetLevelsPassedCount(PlayerProfile::LevelsPassedCount() + 1);
    const GameConfiguration& config = Configuration();
    // Independent rules in order; the setter clamps to 0..100 after each.
    auto add = [](int delta) {
        PlayerProfile::SetAveragePerformance(PlayerProfile::AveragePerformance() + delta);
    };
    if (tries == config.LevelCompexity_tries1()) add(config.LevelCompexity_delta1());
    if (tries == config.LevelCompexity_tries2()) add(config.LevelCompexity_delta2());
    if (tries == config.LevelCompexity_tries3()) add(config.LevelCompexity_delta3());
    if (tries >= config.LevelCompexity_tries4()) add(config.LevelCompexity_delta4());
    PlayerProfile::SetCurrentLevelTriesCount(0);
}

// The quests, the ladder and the shop are not in the game yet.
void GameManager::CheckDailyQuests() {}
void GameManager::CheckRatingEvent() {}
void GameManager::CheckShopToActivate() {}

}  // namespace tw
