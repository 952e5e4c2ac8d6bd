#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BlinkPanel;
class BreakableCharacter;
class CameraControl;
class CoinsAnimatedCounter;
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
    // Set when the flow asks for the next character: a death's delay ran out, or a pass moves
    // on to the next level. RespawnCharacter clears it, so it stays set only while an ad
    // break holds the new character back; meanwhile neither the death nor the pass asks
    // again.
    bool respawnHandled = false;
    Ref<GameObject> LobbyScreen;
    Ref<Text> levelNumberText;
    Ref<GameObject> LevelFailedScreen;
    Ref<Text> DeadText;
    Ref<GameObject> LevelProgressScreen;
    Ref<Image> LevelProgressImage;
    Ref<Text> LevelStartText;
    Ref<Text> LevelFinishText;
    // Whether a passed level moves on by itself once nextLevelDelay runs out. Set at each
    // level start and on a pass's first frame; cleared only when the delay runs out with the
    // quest reward screen open, from when the screen's buttons alone move on.
    bool autoNextLevel = false;
    Ref<GameObject> LevelPassedScreen;
    Ref<BlinkPanel> levelPassedBlinkPanel;
    // Set on a passed level's first frame, which does the pass's one-time work (the passed
    // screen and flash, the profile's counts and difficulty, the completion event, the quest
    // check); cleared when the flow moves on to the next level. So that work runs once per
    // pass however long the passed screen stays.
    bool blinked = false;
    Ref<Text> LevelPassedText;
    // The passed screen's figures of the try that passed, counting up as it shows: the coins
    // it earned (pickups and flips), its flips, and the tries the level took.
    Ref<CoinsAnimatedCounter> PassedCoinsCounter;
    Ref<CoinsAnimatedCounter> PassedFlipsCounter;
    Ref<CoinsAnimatedCounter> PassedTriesCounter;
    // The balance when the live character was made: what the passed screen counts from.
    int tryStartCoins = 0;
    float nextLevelDelay = kNextLevelDelay;
    std::vector<TemplateRef> CharacterPrefabs;
    float respawnDelay = kRespawnDelay;
    Ref<BreakableCharacter> character;
    // Set on the first frame the live character's rope is under the player's control (the
    // touch that leaves the lobby), which hides the lobby, counts a try and reports the
    // start; cleared by RespawnCharacter, LoadNextLevel and ResetLevel. So each character
    // starts the level once, and the flag stays set through its pass or death.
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

    // Replaces the character at once (the old one goes at the end of the frame) with the
    // stored choice, else the first template, wired to the camera, the damage flash and the
    // level, whose next levels take its design; back in the lobby on the same level, with
    // the texts rewritten, respawnHandled and levelStartHandled cleared and the shop's entry
    // checked. The tiles, the passed flag, the delays, blinked and autoNextLevel stay, and
    // nothing is counted. Always true, even with no usable template (a line says so): the
    // ad break reads it to learn that the respawn ran.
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
    void ShowPassedFigures(BreakableCharacter* c);
};

}  // namespace tw
