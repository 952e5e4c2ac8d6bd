/*
 * Drives the loop from lobby to play to a death or a pass and back. Update polls the rope, the
 * character and the level controller, and a few flags make each transition's one-time work run
 * once though its condition holds for many frames. Deaths and passes both count down a delay, then
 * ask for a new character through TryShowAdAndRespawnCharacter, which may hold it back until an ad
 * closes. RespawnCharacter ends every such path: it rewires the new character and clears the
 * flags, so the next start can be seen.
 */
#include "game/GameManager.h"

#include <algorithm>

#include "character/BreakableCharacter.h"
#include "character/CameraControl.h"
#include "character/FlipCounter.h"
#include "character/RopeController.h"
#include "effects/BlinkPanel.h"
#include "game/Game.h"
#include "game/LevelController.h"
#include "meta/CoinsCounter.h"
#include "meta/DailyQuestsManager.h"
#include "meta/RankingManager.h"
#include "meta/RatingEventRewardGiver.h"
#include "meta/RewardGiver.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Template.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"
#include "services/AnalyticSystem.h"
#include "services/Vibrator.h"
#include "settings/GameConfiguration.h"

namespace tw {

namespace {

// These helpers skip a reference that is unset, so a scene may leave out a screen or label; a
// missing screen counts as not shown.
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
// The stored level may be anything up to the int ceiling: the labels stop there too.
std::string LevelNumber(int offset) {
    // The stored level counts from 0 and the labels from 1: a stored 4 with offset 1 reads "5",
    // and with offset 2, the finish label, "6".
    return std::to_string(SaturatingAdd(PlayerProfile::CurrentLevel(), offset));
}

}  // namespace

void GameManager::Reflect(TypeBuilder<GameManager>& b) {
    b.Field("configuration", &GameManager::configuration)
        .Field("damageBlinkPanel", &GameManager::damageBlinkPanel)
        .Field("cameraControl", &GameManager::cameraControl)
        .Field("levelController", &GameManager::levelController)
        .Field("questManager", &GameManager::questManager)
        .Field("rewardGiver", &GameManager::rewardGiver)
        .Field("RatingEvent", &GameManager::RatingEvent)
        .Field("RatingEventRewardScreen", &GameManager::RatingEventRewardScreen)
        .Field("ratingEventRewardGiver", &GameManager::ratingEventRewardGiver)
        .Field("MainCanvas", &GameManager::MainCanvas)
        .Field("rateUsPopupPrefab", &GameManager::rateUsPopupPrefab)
        .Field("ShopScreen", &GameManager::ShopScreen)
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
        .Field("PassedCoinsCounter", &GameManager::PassedCoinsCounter)
        .Field("PassedFlipsCounter", &GameManager::PassedFlipsCounter)
        .Field("PassedTriesCounter", &GameManager::PassedTriesCounter)
        .Field("CharacterPrefabs", &GameManager::CharacterPrefabs)
        .Field("character", &GameManager::character)
        .Action("ReleaseReward", &GameManager::ReleaseReward)
        .Action("ReleaseDoubleReward", &GameManager::ReleaseDoubleReward)
        .Action("ReleaseRatingEventReward", &GameManager::ReleaseRatingEventReward)
        // After the level controller (its progress is read here in the same frame), before
        // the camera, whose start step looks at the character made here.
        .ExecutionOrder(-20);
}

void GameManager::Awake() {
    // The level controller starts first and paints the first level's sky then: hand it the
    // chosen character's look now, before any start step.
    Game* game = Game::Instance();
    // Read from the template's root, so no character has to be made yet. RespawnCharacter hands
    // over the design again once the live one exists.
    const Template* chosen = ChosenCharacter();
    auto* c = chosen ? chosen->root().GetComponent<BreakableCharacter>() : nullptr;
    if (c && game && game->LevelController) game->LevelController->SetDesign(c->LevelDesign);
}

void GameManager::Start() {
    AnalyticSystem::ReportLoginEvent();
    RespawnCharacter();
    if (DailyQuestsManager* quests = questManager.get()) quests->InitializeQuests();
    SetTexts();
}

void GameManager::SetTexts() {
    Write(LevelStartText, LevelNumber(1));
    Write(LevelFinishText, LevelNumber(2));
}

const Template* GameManager::GetCharacterByName(const std::string& name) const {
    return BreakableCharacter::FindTemplate(CharacterPrefabs, name);
}

const Template* GameManager::ChosenCharacter() const {
    const Template* chosen = GetCharacterByName(PlayerProfile::DefaultCharacterName());
    // A stored name that matches no template falls back to the first one. The result is null only
    // with an empty list or an unset first entry, so callers must check it.
    if (!chosen && !CharacterPrefabs.empty()) chosen = CharacterPrefabs[0].get();
    return chosen;
}

bool GameManager::RespawnCharacter() {
    if (BreakableCharacter* old = character.get()) engine().Destroy(&old->gameObject());
    // Cleared before the new one is made, so a failed spawn leaves no character instead of one
    // about to be destroyed.
    character = nullptr;

    const Template* chosen = ChosenCharacter();
    if (!chosen) {
        Debug::LogError("GameManager: no character template to play with");
    } else {
        GameObject* object = engine().Instantiate(*chosen);
        character = object->GetComponent<BreakableCharacter>();
    }
    tryStartCoins = PlayerProfile::Coins();
    if (BreakableCharacter* c = character.get()) {
        c->cameraControl = cameraControl;
        c->blinkPanel = damageBlinkPanel;
        if (CameraControl* cam = cameraControl.get()) cam->objectToFollow = character;
        // Also puts back the link that an ad break cut while it kept the old character on the new
        // tiles.
        if (LevelController* level = levelController.get()) level->character = character;
        Game* game = Game::Instance();
        if (game && game->LevelController) game->LevelController->SetDesign(c->LevelDesign);
    } else if (chosen) {
        Debug::LogError("GameManager: the character template has no BreakableCharacter");
    }

    SetTexts();
    Write(levelNumberText, "Level " + LevelNumber(1));
    respawnHandled = false;
    levelStartHandled = false;
    Show(LevelFailedScreen, false);
    Show(LevelPassedScreen, false);
    Show(LobbyScreen, true);
    // Runs on each return to the lobby through here, so coins earned in the last try can unlock
    // the shop at once.
    CheckShopToActivate();
    return true;
}

void GameManager::Update() {
    float dt = time().deltaTime();
    // Only while the lobby shows: the check may finish an event and swap the lobby for the reward
    // screen, which must not happen during play.
    if (Shown(LobbyScreen)) CheckRatingEvent();
    ShowRatingEventEntry();
    CheckLevelStart();
    HandleDeath(dt);
    LevelController* level = levelController.get();
    // Without a level controller, starts and deaths are still handled; only the progress bar and
    // passes drop out.
    if (!level) return;
    if (Image* bar = LevelProgressImage.get()) bar->fillAmount = level->LevelProgress;
    if (level->LevelPassed) HandlePassedLevel(dt);
}

void GameManager::ShowRatingEventEntry() {
    const GameConfiguration& config = Configuration();
    RankingManager* ladder = RatingEvent.get();
    // The comparison below is strict: with a minimum of 3, the entry appears after the day's
    // fourth pass, not the third. A reward collected today shows it whatever the count.
    if (!config.RatingEventEnabled() || !ladder) return;
    // Nothing here switches it off.
    if (PlayerProfile::LevelsPassedToday() > config.RatingEventMinLevel() ||
        PlayerProfile::LastRankingEventRewardTime().Date() == DateTime::Today())
        ladder->gameObject().SetActive(true);
}

void GameManager::CheckLevelStart() {
    BreakableCharacter* c = character.get();
    RopeController* rope = c ? c->Rope.get() : nullptr;
    // The rope stays under control for many frames, so levelStartHandled is what keeps the try and
    // the event from being counted again on each of them.
    if (!rope || !rope->controlByPlayer || levelStartHandled) return;
    Show(LobbyScreen, false);
    Show(LevelProgressScreen, true);
    levelStartHandled = true;
    autoNextLevel = true;
    questCompletedLastLevel = false;
    rateUsPopupShownLastLevel = false;
    AnalyticSystem::ReportLevelStartedEvent(PlayerProfile::CurrentLevel());
    // Counted at the start, not the end: a pass on the first try reads 1, which the difficulty
    // update turns into 1 - 1 = 0 failures.
    PlayerProfile::IncreaseCurrentLevelTriesCount();
    PlayerProfile::SetLastPlayTime(DateTime::Now());
}

void GameManager::HandleDeath(float dt) {
    BreakableCharacter* c = character.get();
    // The dead character stays in place during the countdown and any ad break, so IsDead alone
    // would ask for a respawn again and again.
    if (!c || !c->IsDead || respawnHandled) return;
    // The failed screen is switched on once a death: this frame is its first.
    if (!Shown(LevelFailedScreen)) {
        AnalyticSystem::ReportLevelFailedEvent(PlayerProfile::CurrentLevel());
        // Deaths count towards the next ad just as passes do.
        PlayerProfile::SetLevelsPlayedAfterAd(
            SaturatingAdd(PlayerProfile::LevelsPlayedAfterAd(), 1));
        Show(LevelFailedScreen, true);
        Show(LevelProgressScreen, false);
        // May open the quest reward screen, which then holds back the respawn below.
        CheckDailyQuests();
    }
    respawnDelay -= dt;
    // With the quest reward screen open the countdown runs on and the respawn waits for the
    // screen's buttons.
    if (respawnDelay > 0 || RewardScreenOpen()) return;
    // Set before the call, since RespawnCharacter may run inside it and clear the flag. Set
    // afterwards, it would stay on and block the next death.
    respawnHandled = true;
    respawnDelay = kRespawnDelay;
    TryShowAdAndRespawnCharacter();
    // A respawn that ran at once has already switched these; they matter when an ad holds it back.
    Show(LevelFailedScreen, false);
    Show(LobbyScreen, true);
}

void GameManager::HandlePassedLevel(float dt) {
    Show(LevelProgressScreen, false);
    // The character may have been replaced this frame; the flag belongs to the live one.
    BreakableCharacter* c = character.get();
    // Repeated on every frame the level counts as passed, not just the first.
    if (c && c->Rope) c->Rope->controlByPlayer = false;
    Write(LevelPassedText, "Level " + LevelNumber(1) + " passed");
    if (!blinked) {
        // Before the difficulty's update, which starts the next level's tries at 0.
        ShowPassedFigures(c);
        Show(LevelPassedScreen, true);
        UpdatePlayerPerformanceByCompletedLevel();
        PlayerProfile::SetLevelsCompletedInLastRankingEvent(
            SaturatingAdd(PlayerProfile::LevelsCompletedInLastRankingEvent(), 1));
        // The full delay starts at this frame, whose own dt is already taken off below: 2 s at
        // 0.02 s a frame is about 100 frames.
        nextLevelDelay = kNextLevelDelay;
        autoNextLevel = true;
        if (BlinkPanel* flash = levelPassedBlinkPanel.get()) flash->Blink();
        blinked = true;
        Vibrator::MakeVibrationLight();
        PlayerProfile::SetLevelsPassedToday(SaturatingAdd(PlayerProfile::LevelsPassedToday(), 1));
        PlayerProfile::SetLevelsPlayedAfterAd(
            SaturatingAdd(PlayerProfile::LevelsPlayedAfterAd(), 1));
        AnalyticSystem::ReportLevelCompleteEvent(PlayerProfile::CurrentLevel());
        // Must follow the switching on of the passed screen: when a quest is complete, this hides
        // that screen again in favour of the reward screen.
        CheckDailyQuests();
    }
    nextLevelDelay -= dt;
    if (nextLevelDelay > 0 || !autoNextLevel || respawnHandled) return;
    if (RewardScreenOpen()) {
        // From now on only the reward screen's buttons move on.
        autoNextLevel = false;
        return;
    }
    blinked = false;
    nextLevelDelay = kNextLevelDelay;
    Show(LevelPassedScreen, false);
    // Before LoadNextLevel for the same reason as in HandleDeath: an immediate respawn inside it
    // clears the flag.
    respawnHandled = true;
    LoadNextLevel();
    Show(LobbyScreen, true);
    Show(LevelProgressScreen, false);
}

void GameManager::ShowPassedFigures(BreakableCharacter* c) {
    auto set = [](const Ref<CoinsAnimatedCounter>& counter, int amount) {
        // Clamped because the balance may have dropped since the character was made: from 120 to
        // 135 shows 15, from 120 to 100 shows 0.
        if (CoinsAnimatedCounter* k = counter.get()) k->Amount = std::max(0, amount);
    };
    set(PassedCoinsCounter, PlayerProfile::Coins() - tryStartCoins);
    // The flips are counted on the character's own object, so with no live character the figure is
    // 0.
    const FlipCounter* flips = c ? c->GetComponent<FlipCounter>() : nullptr;
    set(PassedFlipsCounter, flips ? flips->flips() : 0);
    set(PassedTriesCounter, PlayerProfile::CurrentLevelTriesCount());
}

void GameManager::LoadNextLevel() {
    // The reward screen's buttons come here directly through MoveOnAfterReward, so the pass state
    // and the screens are reset here too, not only in HandlePassedLevel.
    levelStartHandled = false;
    nextLevelDelay = kNextLevelDelay;
    blinked = false;
    Show(LevelPassedScreen, false);
    Show(LobbyScreen, true);
    Show(LevelProgressScreen, false);
    Show(LevelFailedScreen, false);
    // The next level loads before the ad break or respawn, so the new character is wired to a
    // level that has already moved on.
    if (LevelController* level = levelController.get()) level->LoadNextLevel();
    TryShowAdAndRespawnCharacter();
}

void GameManager::ResetLevel() {
    levelStartHandled = false;
    // The countdown ran on behind the reward screen and may be far below 0; left there, the next
    // death would respawn without its pause.
    respawnDelay = kRespawnDelay;
    // Respawns directly, with no ad break: this is the restart after a quest reward on a level
    // that was not passed.
    RespawnCharacter();
    Show(LevelFailedScreen, false);
    Show(LevelPassedScreen, false);
    Show(LevelProgressScreen, false);
    Show(LobbyScreen, true);
}

}  // namespace tw
