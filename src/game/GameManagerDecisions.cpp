// GameManager's decisions around the end of a level: the ad break before a respawn, the
// difficulty after a pass, and the checks that open the quest reward screen, settle the
// ladder and unlock the shop. The per-frame flow that calls them is in GameManager.cpp.
#include <algorithm>
#include <memory>

#include "character/BreakableCharacter.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "meta/DailyQuestsManager.h"
#include "meta/RankingManager.h"
#include "meta/RateUsManager.h"
#include "meta/RatingEventRewardGiver.h"
#include "meta/RewardGiver.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Template.h"
#include "platform/prefs/PrefStore.h"
#include "profile/PlayerProfile.h"
#include "profile/Quest.h"
#include "services/AdController.h"
#include "services/AnalyticSystem.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

const GameConfiguration& GameManager::Configuration() const {
    if (const GameConfiguration* config = configuration.get()) return *config;
    return SceneRoot::Configuration();
}

namespace {

// What an ad break hands the ad controller: it respawns the character when the ad closes.
struct AdClosedCallback {
    Ref<GameManager> manager;
    bool charRespawned = false;
    void operator()() {
        if (GameManager* m = manager.get()) charRespawned = m->RespawnCharacter();
    }
};

}  // namespace

void GameManager::TryShowAdAndRespawnCharacter() {
    AdController* ads = SceneRoot::Current().Ads();
    const GameConfiguration* settings = SceneRoot::Current().Settings();
    bool adPath = !questCompletedLastLevel && !rateUsPopupShownLastLevel && settings &&
                  settings->VideoAdsEnabled();
    if (adPath && ads) {
        auto record = std::make_shared<AdClosedCallback>();
        record->manager = this;
        if (ads->TryShowInterstitial(PlayerProfile::LevelsPlayedAfterAd(),
                                     [record] { (*record)(); })) {
            PlayerProfile::SetLevelsPlayedAfterAd(0);
            // Until the ad closes the old character stays where it is; on the new level's
            // tiles it must not count as passing them.
            if (!record->charRespawned)
                if (LevelController* level = levelController.get()) level->character = nullptr;
            return;
        }
        if (record->charRespawned) return;
    }
    RespawnCharacter();
}

void GameManager::UpdatePlayerPerformanceByCompletedLevel() {
    int tries = PlayerProfile::CurrentLevelTriesCount();
    PlayerProfile::SetLevelsStartedCount(SaturatingAdd(PlayerProfile::LevelsStartedCount(), 1));
    // Never below zero, whatever was stored.
    PlayerProfile::SetLevelsFailedCount(
        std::max(0, SaturatingAdd(PlayerProfile::LevelsFailedCount(), tries - 1)));
    PlayerProfile::SetLevelsPassedCount(SaturatingAdd(PlayerProfile::LevelsPassedCount(), 1));
    const GameConfiguration& config = Configuration();
    // Independent rules in order; the setter clamps to 0..100 after each.
    auto add = [](int delta) {
        PlayerProfile::SetAveragePerformance(
            SaturatingAdd(PlayerProfile::AveragePerformance(), delta));
    };
    if (tries == config.LevelCompexity_tries1()) add(config.LevelCompexity_delta1());
    if (tries == config.LevelCompexity_tries2()) add(config.LevelCompexity_delta2());
    if (tries == config.LevelCompexity_tries3()) add(config.LevelCompexity_delta3());
    if (tries >= config.LevelCompexity_tries4()) add(config.LevelCompexity_delta4());
    PlayerProfile::SetCurrentLevelTriesCount(0);
}

bool GameManager::RewardScreenOpen() const {
    const RewardGiver* giver = rewardGiver.get();
    return giver && giver->gameObject().activeSelf();
}

void GameManager::CheckDailyQuests() {
    DailyQuestsManager* quests = questManager.get();
    RewardGiver* giver = rewardGiver.get();
    if (!quests || !giver || !quests->AnyQuestCompleted() || RewardScreenOpen()) return;
    if (GameObject* passed = LevelPassedScreen.get()) passed->SetActive(false);
    giver->QuestToPresent = quests->GetFirstCompletedQuest();
    giver->gameObject().SetActive(true);
    questCompletedLastLevel = true;
}

namespace {

constexpr const char* kRateUsShowCountKey = "RateUsShowCount";
constexpr const char* kLastRateUsShowKey = "LastRateUsShowDateTime";
constexpr const char* kShopActivatedKey = "ShopActivated";
constexpr int kRateUsMaxShows = 3;
constexpr int kShopUnlockCoins = 50;

}  // namespace

void GameManager::CheckRateUs() {
    if (PlayerProfile::GivenRating() > 0) return;
    // A negative count read from a tampered store must not buy extra shows.
    const int shows = std::max(0, PlayerPrefs::GetInt(kRateUsShowCountKey, 0));
    if (shows >= kRateUsMaxShows) return;
    DateTime last = DateTime::MinValue();
    if (PlayerPrefs::HasKey(kLastRateUsShowKey)) {
        const std::string text = PlayerPrefs::GetString(kLastRateUsShowKey);
        if (std::optional<DateTime> parsed = DateTime::Parse(text))
            last = *parsed;
        else
            Debug::LogError(std::string(kLastRateUsShowKey) + " \"" + text +
                            "\" does not read as a date-time; counting it as never.");
    }
    const DateTime now = DateTime::Now();
    if (!((now - last).TotalDays() > 1.0) || !shopActive) return;
    PlayerPrefs::SetInt(kRateUsShowCountKey, shows + 1);
    PlayerPrefs::SetString(kLastRateUsShowKey, now.ToString());
    AnalyticSystem::ReportUserRatingPopupShowed();
    rateUsPopupShownLastLevel = true;
    if (rateUsPopupPrefab)
        engine().Instantiate(*rateUsPopupPrefab, MainCanvas.get());
    else
        Debug::LogError("GameManager: no rate-us popup template to show");
}

void GameManager::ReleaseReward() {
    RewardGiver* giver = rewardGiver.get();
    // The level already moved on when the video was asked for; a second press must not
    // move it again.
    if (giver && giver->waitingForVideo()) return;
    if (giver) giver->GiveReward();
    CheckRateUs();
    MoveOnAfterReward();
}

void GameManager::ReleaseDoubleReward() {
    RewardGiver* giver = rewardGiver.get();
    if (giver && giver->waitingForVideo()) return;
    if (giver) giver->GiveDoubleReward();
    MoveOnAfterReward();
}

void GameManager::MoveOnAfterReward() {
    LevelController* level = levelController.get();
    if (level && level->LevelPassed)
        LoadNextLevel();
    else
        ResetLevel();
}

void GameManager::CheckRatingEvent() {
    RankingManager* ladder = RatingEvent.get();
    if (!Configuration().RatingEventEnabled() || !ladder) return;
    if (ladder->LastRankEventExpired()) ladder->FinishRankEvent();
    // A won event whose reward is not collected yet: the lobby goes off, so this runs again
    // only when the lobby comes back.
    if (PlayerProfile::LastRankingEventRewardTime() < PlayerProfile::LastRankingEventWonTime()) {
        if (GameObject* lobby = LobbyScreen.get()) lobby->SetActive(false);
        if (GameObject* screen = RatingEventRewardScreen.get()) screen->SetActive(true);
    }
}

void GameManager::ReleaseRatingEventReward() {
    if (RatingEventRewardGiver* giver = ratingEventRewardGiver.get()) giver->GiveReward();
    if (GameObject* lobby = LobbyScreen.get()) lobby->SetActive(true);
}

void GameManager::CheckShopToActivate() {
    shopActive = PlayerPrefs::HasKey(kShopActivatedKey);
    // Never switched off here: spending the coins or a remote switch-off keeps it.
    if ((PlayerProfile::Coins() >= kShopUnlockCoins && SceneRoot::Configuration().ShopEnabled()) ||
        shopActive) {
        if (GameObject* shop = ShopScreen.get()) shop->SetActive(true);
        shopActive = true;
        PlayerPrefs::SetInt(kShopActivatedKey, 1);
    }
}

}  // namespace tw
