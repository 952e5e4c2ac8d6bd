#include "game/GameManager.h"

#include "character/BreakableCharacter.h"
#include "character/CameraControl.h"
#include "character/RopeController.h"
#include "effects/BlinkPanel.h"
#include "game/Game.h"
#include "game/LevelController.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"
#include "services/AnalyticSystem.h"
#include "services/GameConfiguration.h"
#include "services/Vibrator.h"

namespace tw {

namespace {

void Show(Ref<GameObject>& screen, bool on) {
    if (GameObject* o = screen.get()) o->SetActive(on);
}
bool Shown(const Ref<GameObject>& screen) {
    const GameObject* o = screen.get();
    return o && o->activeSelf();
}
void Write(Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}

}  // namespace

void GameManager::Reflect(TypeBuilder<GameManager>& b) {
    b.Field("configuration", &GameManager::configuration)
        .Field("damageBlinkPanel", &GameManager::damageBlinkPanel)
        .Field("cameraControl", &GameManager::cameraControl)
        .Field("levelController", &GameManager::levelController)
        .Field("LobbyScreen", &GameManager::LobbyScreen)
        .Field("levelNumberText", &GameManager::levelNumberText)
        .Field("LevelFailedScreen", &GameManager::LevelFailedScreen)
        .Field("DeadText", &GameManager::DeadText)
        .Field("LevelProgressScreen", &GameManager::LevelProgressScreen)
        .Field("LevelProgressImage", &GameManager::LevelProgressImage)
        .Field("LevelStartText", &GameManager::LevelStartText)
        .Field("LevelFinishText", &GameManager::LevelFinishText)
        .Field("LevelPassedScreen", &GameManager::LevelPassedScreen)
        .Field("levelPassedBlinkPanel", &GameManager::levelPassedBlinkPanel)
        .Field("LevelPassedText", &GameManager::LevelPassedText)
        .Field("CharacterPrefabs", &GameManager::CharacterPrefabs)
        .Field("RatingEventRewardScreen", &GameManager::RatingEventRewardScreen)
        .Field("MainCanvas", &GameManager::MainCanvas)
        .Field("rateUsPopupPrefab", &GameManager::rateUsPopupPrefab)
        .Field("ShopScreen", &GameManager::ShopScreen)
        .Field("character", &GameManager::character)
        // After the level controller (its progress is read here in the same frame), before
        // the camera, whose start step looks at the character made here.
        .ExecutionOrder(-20);
}

void GameManager::Start() {
    AnalyticSystem::ReportLoginEvent();
    RespawnCharacter();
    // The daily quests are initialised here once they exist.
    SetTexts();
}

void GameManager::SetTexts() {
    int level = PlayerProfile::CurrentLevel();
    Write(LevelStartText, std::to_string(level + 1));
    Write(LevelFinishText, std::to_string(level + 2));
}

const Template* GameManager::GetCharacterByName(const std::string& name) const {
    return FindCharacter(CharacterPrefabs, name);
}

const Template* GameManager::FindCharacter(const std::vector<TemplateRef>& list,
                                           const std::string& name) {
    for (const TemplateRef& t : list) {
        if (!t) continue;
        auto* c = t->root().GetComponent<BreakableCharacter>();
        if (c && c->Name == name) return t.get();
    }
    return nullptr;
}

bool GameManager::RespawnCharacter() {
    if (BreakableCharacter* old = character.get()) engine().Destroy(&old->gameObject());
    character = nullptr;

    const Template* chosen = GetCharacterByName(PlayerProfile::DefaultCharacterName());
    if (!chosen && !CharacterPrefabs.empty()) chosen = CharacterPrefabs[0].get();
    if (!chosen) {
        Debug::LogError("GameManager: no character template to play with");
    } else {
        GameObject* object = engine().Instantiate(*chosen);
        character = object->GetComponent<BreakableCharacter>();
    }
    if (BreakableCharacter* c = character.get()) {
        c->cameraControl = cameraControl;
        c->blinkPanel = damageBlinkPanel;
        if (CameraControl* cam = cameraControl.get()) cam->objectToFollow = character;
        if (LevelController* level = levelController.get()) level->character = character;
        Game* game = Game::Instance();
        if (game && game->LevelController)
            game->LevelController->LevelDesignConfig = c->LevelDesign;
    } else if (chosen) {
        Debug::LogError("GameManager: the character template has no BreakableCharacter");
    }

    SetTexts();
    Write(levelNumberText, "Level " + std::to_string(PlayerProfile::CurrentLevel() + 1));
    respawnHandled = false;
    levelStartHandled = false;
    Show(LevelFailedScreen, false);
    Show(LevelPassedScreen, false);
    Show(LobbyScreen, true);
    CheckShopToActivate();
    return true;
}

void GameManager::Update() {
    float dt = time().deltaTime();
    BreakableCharacter* c = character.get();
    RopeController* rope = c ? c->Rope.get() : nullptr;

    if (Shown(LobbyScreen)) CheckRatingEvent();
    // The ladder's entry is switched on here once the ladder exists.

    if (c && rope && rope->controlByPlayer && !levelStartHandled) {
        Show(LobbyScreen, false);
        Show(LevelProgressScreen, true);
        levelStartHandled = true;
        autoNextLevel = true;
        questCompletedLastLevel = false;
        rateUsPopupShownLastLevel = false;
        AnalyticSystem::ReportLevelStartedEvent(PlayerProfile::CurrentLevel());
        PlayerProfile::IncreaseCurrentLevelTriesCount();
        PlayerProfile::SetLastPlayTime(DateTime::Now());
    }

    if (c && c->IsDead && !respawnHandled) {
        if (!Shown(LevelFailedScreen)) {
            AnalyticSystem::ReportLevelFailedEvent(PlayerProfile::CurrentLevel());
            PlayerProfile::SetLevelsPlayedAfterAd(PlayerProfile::LevelsPlayedAfterAd() + 1);
            Show(LevelFailedScreen, true);
            Show(LevelProgressScreen, false);
            CheckDailyQuests();
        }
        respawnDelay -= dt;
        // With the quest reward screen open the respawn waits for its buttons.
        if (respawnDelay <= 0) {
            respawnHandled = true;
            respawnDelay = 2.0f;
            TryShowAdAndRespawnCharacter();
            Show(LevelFailedScreen, false);
            Show(LobbyScreen, true);
        }
    }

    LevelController* level = levelController.get();
    if (!level) return;
    if (Image* bar = LevelProgressImage.get()) bar->fillAmount = level->LevelProgress;

    if (!level->LevelPassed) return;
    Show(LevelProgressScreen, false);
    // The character may have been replaced this frame; the flag belongs to the live one.
    c = character.get();
    if (c && c->Rope) c->Rope->controlByPlayer = false;
    Write(LevelPassedText,
          "Level " + std::to_string(PlayerProfile::CurrentLevel() + 1) + " passed");
    if (!blinked) {
        Show(LevelPassedScreen, true);
        UpdatePlayerPerformanceByCompletedLevel();
        PlayerProfile::SetLevelsCompletedInLastRankingEvent(
            PlayerProfile::LevelsCompletedInLastRankingEvent() + 1);
        nextLevelDelay = 2.0f;
        autoNextLevel = true;
        if (BlinkPanel* flash = levelPassedBlinkPanel.get()) flash->Blink();
        blinked = true;
        Vibrator::MakeVibrationLight();
        PlayerProfile::SetLevelsPassedToday(PlayerProfile::LevelsPassedToday() + 1);
        PlayerProfile::SetLevelsPlayedAfterAd(PlayerProfile::LevelsPlayedAfterAd() + 1);
        AnalyticSystem::ReportLevelCompleteEvent(PlayerProfile::CurrentLevel());
        CheckDailyQuests();
    }
    nextLevelDelay -= dt;
    if (nextLevelDelay > 0 || !autoNextLevel || respawnHandled) return;
    // An open quest reward screen would hold the move on here.
    blinked = false;
    nextLevelDelay = 2.0f;
    Show(LevelPassedScreen, false);
    respawnHandled = true;
    LoadNextLevel();
    Show(LobbyScreen, true);
    Show(LevelProgressScreen, false);
}

void GameManager::LoadNextLevel() {
    levelStartHandled = false;
    nextLevelDelay = 2.0f;
    blinked = false;
    Show(LevelPassedScreen, false);
    Show(LobbyScreen, true);
    Show(LevelProgressScreen, false);
    Show(LevelFailedScreen, false);
    if (LevelController* level = levelController.get()) level->LoadNextLevel();
    TryShowAdAndRespawnCharacter();
}

void GameManager::ResetLevel() {
    levelStartHandled = false;
    respawnDelay = 2.0f;
    RespawnCharacter();
    Show(LevelFailedScreen, false);
    Show(LevelPassedScreen, false);
    Show(LevelProgressScreen, false);
    Show(LobbyScreen, true);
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
    const GameConfiguration* config = configuration.get();
    if (Game* game = Game::Instance(); !config && game) config = game->GameConfiguration.get();
    static const GameConfiguration defaults;
    if (!config) config = &defaults;
    // Independent rules in order; the setter clamps to 0..100 after each.
    auto add = [](int delta) {
        PlayerProfile::SetAveragePerformance(PlayerProfile::AveragePerformance() + delta);
    };
    if (tries == config->LevelCompexity_tries1()) add(config->LevelCompexity_delta1());
    if (tries == config->LevelCompexity_tries2()) add(config->LevelCompexity_delta2());
    if (tries == config->LevelCompexity_tries3()) add(config->LevelCompexity_delta3());
    if (tries >= config->LevelCompexity_tries4()) add(config->LevelCompexity_delta4());
    PlayerProfile::SetCurrentLevelTriesCount(0);
}

}  // namespace tw
