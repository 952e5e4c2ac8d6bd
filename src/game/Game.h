#pragma once

#include <memory>

#include "character/PlayedLevel.h"
#include "game/Singleton.h"
#include "platform/engine/Reflection.h"
#include "settings/SceneRoot.h"

namespace tw {

class AdController;
struct AdSettings;
class GameConfiguration;
class GameManager;
class LevelController;

// The scene's root: the access point to the settings and the central controllers. Its
// creation step runs before every other component's; from then to its destruction step it
// serves the settings, the ad controller and the level in play to the parts below the flow.
class Game : public Singleton<Game>, public SceneRoot, public PlayedLevel {
public:
    Game();
    ~Game() override;

    AssetRef<tw::GameConfiguration> GameConfiguration;
    Ref<tw::GameManager> GameManager;
    Ref<tw::LevelController> LevelController;
    // The ad account and the ads' times, for the ad controller.
    AssetRef<tw::AdSettings> AdSettings;

    // Created in the creation step and owned by the root for its whole life.
    tw::AdController* AdController() const { return adController.get(); }

    static void Reflect(TypeBuilder<Game>& b);
    void Awake() override;
    void OnDestroy() override;
    // Keeps the ad controller's watchdog running.
    void Update() override;

    tw::GameConfiguration* Settings() const override { return GameConfiguration.get(); }
    tw::AdController* Ads() const override { return adController.get(); }
    const Assets* SceneAssets() const override;

    BreakableCharacter* Character() const override;
    const LevelDesignConfig* Design() const override;
    const std::vector<TemplateRef>* CharacterTemplates() const override;
    void RespawnCharacter() override;
    void ReloadLevel() override;

private:
    std::unique_ptr<tw::AdController> adController;
};

}  // namespace tw
