#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BlinkPanel;
class BreakableCharacter;
class CameraControl;
class DailyQuestsManager;
class GameConfiguration;
class Image;
class LevelController;
class RankingManager;
class RatingEventRewardGiver;
class RewardGiver;
class Text;

// The session loop: lobby, play, failed or passed, lobby again. Each frame it watches the
// rope's control flag, the character's death and the level's finish line, switches the
// screens, counts tries and levels in the profile, reports the level events and, after the
// delays, brings a new character or the next level. The per-frame flow is in
// GameManager.cpp; what is decided around the end of a level (ads, difficulty, and the
// quests, the ladder and the shop as they arrive) is in GameManagerDecisions.cpp.
class GameManager : public Component {
public:
    // From a death to the respawn, and from the finish line to the next level.
    static constexpr float kRespawnDelay = 2.0f;
    static constexpr float kNextLevelDelay = 2.0f;

    AssetRef<GameConfiguration> configuration;
    Ref<BlinkPanel> damageBlinkPanel;
    Ref<CameraControl> cameraControl;
    Ref<tw::LevelController> levelController;
    Ref<DailyQuestsManager> questManager;
    // A quest reward screen or the rate-us popup opened since this level began: no ad then.
    bool questCompletedLastLevel = false;
    bool rateUsPopupShownLastLevel = false;
    bool respawnHandled = false;
    Ref<GameObject> LobbyScreen;
    Ref<Text> levelNumberText;
    Ref<GameObject> LevelFailedScreen;
    Ref<Text> DeadText;
    Ref<GameObject> LevelProgressScreen;
    Ref<Image> LevelProgressImage;
    Ref<Text> LevelStartText;
    Ref<Text> LevelFinishText;
    bool autoNextLevel = false;
    Ref<GameObject> LevelPassedScreen;
    Ref<BlinkPanel> levelPassedBlinkPanel;
    bool blinked = false;
    Ref<Text> LevelPassedText;
    float nextLevelDelay = kNextLevelDelay;
    std::vector<TemplateRef> CharacterPrefabs;
    float respawnDelay = kRespawnDelay;
    Ref<BreakableCharacter> character;
    bool levelStartHandled = false;
    // The quest reward screen: its object being active means the screen is open.
    Ref<tw::RewardGiver> rewardGiver;
    // The ladder: its object being active shows the event's entry in the lobby.
    Ref<RankingManager> RatingEvent;
    Ref<GameObject> RatingEventRewardScreen;
    Ref<RatingEventRewardGiver> ratingEventRewardGiver;
    // The rate-us popup is made from its template under the canvas.
    Ref<GameObject> MainCanvas;
    TemplateRef rateUsPopupPrefab;
    // The shop's entry, switched on for good once the shop unlocks.
    Ref<GameObject> ShopScreen;
    bool shopActive = false;

    static void Reflect(TypeBuilder<GameManager>& b);
    void Awake() override;
    void Start() override;
    void Update() override;

    bool RespawnCharacter();
    const Template* GetCharacterByName(const std::string& name) const;
    void LoadNextLevel();
    void ResetLevel();

    // Around the end of a level.
    void TryShowAdAndRespawnCharacter();
    void UpdatePlayerPerformanceByCompletedLevel();
    void CheckDailyQuests();
    void CheckRateUs();
    // The quest reward screen's buttons: pay, then the next level or a restart.
    void ReleaseReward();
    void ReleaseDoubleReward();
    // The ladder's result screen's button: pay, then back to the lobby.
    void ReleaseRatingEventReward();
    void CheckRatingEvent();
    void CheckShopToActivate();

private:
    // The character the player plays: the stored choice, else the first template.
    const Template* ChosenCharacter() const;
    const GameConfiguration& Configuration() const;
    bool RewardScreenOpen() const;
    void MoveOnAfterReward();
    void SetTexts();
    // The steps of one frame, in order.
    void ShowRatingEventEntry();
    void CheckLevelStart();
    void HandleDeath(float dt);
    void HandlePassedLevel(float dt);
};

}  // namespace tw
