#include "app/ShowScreen.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "character/BreakableCharacter.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/PausePanel.h"
#include "game/loading.h"
#include "meta/DailyQuestsManager.h"
#include "meta/MobileDevelopingKit.h"
#include "meta/NicknamesGenerator.h"
#include "meta/ScreenSwitch.h"
#include "meta/SettingsPanel.h"
#include "meta/Toast.h"
#include "platform/ads/AdSettings.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "profile/LadderPlayer.h"
#include "profile/PlayerProfile.h"
#include "services/AdController.h"
#include "services/PlayerSettings.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

namespace {

// A player a few levels into a day of play: enough coins for the shop to have opened, each
// quest partly done, and a rank above the first.
constexpr int kLevel = 6;
constexpr int kCoins = 180;
constexpr int kLevelsToday = 6, kCoinsToday = 9, kFlipsToday = 4;
constexpr int kRank = 3;
// What the first set's flips quest asks for: the reward screen shows it completed.
constexpr int kFlipsQuestDone = 15;
// Yesterday's ladder, which the player finished third on.
constexpr int kRivalTargets[] = {41, 28, 22, 17, 12, 9, 5};
constexpr int kPlayerRating = 25;

void SetActive(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get()) o->SetActive(on);
}

// The screens and the flag the flow sets when the first touch starts the level: with the flag
// set a later tap starts nothing, so it cannot hurry the next level along.
void StartPlaying(GameManager& manager) {
    SetActive(manager.LobbyScreen, false);
    SetActive(manager.LevelProgressScreen, true);
    manager.levelStartHandled = true;
    PlayerProfile::IncreaseCurrentLevelTriesCount();
}

}  // namespace

const std::vector<std::string>& ShowScreen::Names() {
    static const std::vector<std::string> names = {
        "reward",      "ladder-result", "shop",        "rate-us", "ads",   "failed",
        "passed",      "lobby",         "first-lobby", "playing", "pause", "settings",
        "how-to-play", "consent",       "share",       "video"};
    return names;
}

const char* ShowScreen::Scene() const {
    return screen_ == Screen::Consent ? loading::kConsentScene : kScene;
}

std::optional<ShowScreen> ShowScreen::Named(std::string_view name) {
    const std::vector<std::string>& names = Names();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    return ShowScreen(static_cast<Screen>(it - names.begin()));
}

void ShowScreen::PrepareAds(AdSettings& settings) {
    settings.loadSeconds = 0;
    settings.fillRate = 1;
}

void ShowScreen::Apply(Engine& engine) {
    const long frame = frame_++;
    if (frame > 2 || screen_ == Screen::Consent) return;
    Game* game = Game::Instance();
    if (!game || !game->GameManager) {
        if (frame == 0) Debug::LogError("--show: the Main scene has no game flow to show.");
        return;
    }
    // Frame 0 runs the start steps, which show the lobby; the house ads load in it too.
    if (frame == 0)
        SeedPlayer();
    else if (frame == 1)
        Open(engine);
    else
        Hold();
}

void ShowScreen::SeedPlayer() const {
    PlayerProfile::SetCurrentLevel(kLevel);
    PlayerProfile::SetCoins(kCoins);
    PlayerProfile::SetRank(kRank);
    // The quests were made in the scene's creation step, which zeroes these counters.
    PlayerProfile::SetLevelsPassedToday(kLevelsToday);
    PlayerProfile::SetCoinsCollectedToday(kCoinsToday);
    PlayerProfile::SetFlipsToday(screen_ == Screen::Reward ? kFlipsQuestDone : kFlipsToday);
    GameManager& manager = *Game::Instance()->GameManager;
    if (DailyQuestsManager* quests = manager.questManager.get()) quests->FillPanel();
    // A player a few levels in has swung; a newcomer's lobby still says how.
    if (screen_ != Screen::FirstLobby) PlayerSettings::SetFirstSwingMade();

    if (screen_ == Screen::LadderResult) {
        // Over since midnight: the lobby's first frame settles it and opens the result.
        const DateTime yesterday = DateTime::Today().AddDays(-1);
        std::vector<std::string> names = NicknamesGenerator::GetSevenRandomNames();
        std::vector<LadderPlayer> ladder;
        for (size_t i = 0; i < std::size(kRivalTargets); ++i)
            ladder.emplace_back(i < names.size() ? names[i] : std::string(), kRivalTargets[i],
                                yesterday.AddMinutes(8 * 60), yesterday.AddMinutes(22 * 60));
        ladder.emplace_back(LadderPlayer::kPlayerName, true);
        PlayerProfile::SetRatingEventPlayers(std::move(ladder));
        PlayerProfile::SetLastRankingEventDate(yesterday);
        PlayerProfile::SetLevelsCompletedInLastRankingEvent(kPlayerRating);
    }
}

void ShowScreen::Open(Engine& engine) const {
    GameManager& manager = *Game::Instance()->GameManager;
    switch (screen_) {
        case Screen::Reward:
            // As after a level passed: the flow finds the completed quest and opens the screen.
            SetActive(manager.LobbyScreen, false);
            manager.CheckDailyQuests();
            break;
        case Screen::LadderResult:
            break;
        case Screen::Shop:
            if (GameObject* entry = manager.ShopScreen.get())
                if (auto* button = entry->GetComponent<ScreenSwitch>()) button->Switch();
            break;
        case Screen::RateUs:
            manager.CheckRateUs();
            break;
        case Screen::Ads:
            // The break after enough levels since the last ad.
            PlayerProfile::SetLevelsPlayedAfterAd(SceneRoot::Configuration().VideoAdCyclePeriod());
            manager.TryShowAdAndRespawnCharacter();
            break;
        case Screen::Failed:
            StartPlaying(manager);
            if (BreakableCharacter* c = manager.character.get()) c->PassDamage(c->MaxHP);
            break;
        case Screen::Passed:
            StartPlaying(manager);
            if (LevelController* level = manager.levelController.get()) level->LevelPassed = true;
            break;
        case Screen::Lobby:
        case Screen::FirstLobby:
        case Screen::Consent:
            break;
        case Screen::Playing:
            StartPlaying(manager);
            break;
        case Screen::Pause:
            StartPlaying(manager);
            if (GameObject* o = engine.Find("Pause"))
                if (auto* pause = o->GetComponent<PausePanel>()) pause->Pause();
            break;
        case Screen::Settings:
        case Screen::HowToPlay:
            if (auto* settings = engine.Find("Settings")
                                     ? engine.Find("Settings")->GetComponent<SettingsPanel>()
                                     : nullptr) {
                settings->Open();
                if (screen_ == Screen::HowToPlay) settings->OpenHowToPlay();
            }
            break;
        case Screen::Share:
            // The toast the Share button raises, without touching the machine's clipboard;
            // held, since it hides itself after a moment.
            if (auto* kit = engine.FindObjectOfType<MobileDevelopingKit>())
                if (Toast* toast = kit->CopiedToast.get()) {
                    toast->ShowTime = 86400;
                    toast->Show(MobileDevelopingKit::kCopiedText);
                }
            break;
        case Screen::Video:
            // The long ad the reward screen's doubled reward plays.
            if (AdController* ads = SceneRoot::Current().Ads()) ads->TryShowLongVideoAd(nullptr);
            break;
    }
}

void ShowScreen::Hold() const {
    GameManager& manager = *Game::Instance()->GameManager;
    // The flow's own holds: a respawn already under way, and a level that waits for a button.
    if (screen_ == Screen::Failed) manager.respawnHandled = true;
    if (screen_ == Screen::Passed) manager.autoNextLevel = false;
}

}  // namespace tw
