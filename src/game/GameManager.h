#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BlinkPanel;
class BreakableCharacter;
class CameraControl;
class GameConfiguration;
class Image;
class LevelController;
class Text;

// The session loop: lobby, play, failed or passed, lobby again. Each frame it watches the
// rope's control flag, the character's death and the level's finish line, switches the
// screens, counts tries and levels in the profile, reports the level events and, after the
// delays, brings a new character or the next level.
class GameManager : public Component {
public:
    AssetRef<GameConfiguration> configuration;
    Ref<BlinkPanel> damageBlinkPanel;
    Ref<CameraControl> cameraControl;
    Ref<tw::LevelController> levelController;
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
    float nextLevelDelay = 2.0f;
    std::vector<TemplateRef> CharacterPrefabs;
    Ref<GameObject> RatingEventRewardScreen;
    Ref<GameObject> MainCanvas;
    TemplateRef rateUsPopupPrefab;
    Ref<GameObject> ShopScreen;
    bool shopActive = false;
    float respawnDelay = 2.0f;
    Ref<BreakableCharacter> character;
    bool levelStartHandled = false;

    static void Reflect(TypeBuilder<GameManager>& b);
    void Start() override;
    void Update() override;

    bool RespawnCharacter();
    const Template* GetCharacterByName(const std::string& name) const;
    // The first template in `list` whose character has exactly this name.
    static const Template* FindCharacter(const std::vector<TemplateRef>& list,
                                         const std::string& name);
    void LoadNextLevel();
    void ResetLevel();

    // Around the end of a level.
    void TryShowAdAndRespawnCharacter();
    void UpdatePlayerPerformanceByCompletedLevel();
    // The quests, the ladder and the shop are not in the game yet: these do nothing.
    void CheckDailyQuests() {}
    void CheckRatingEvent() {}
    void CheckShopToActivate() {}

private:
    void SetTexts();
};

}  // namespace tw
