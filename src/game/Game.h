#pragma once

#include <memory>

#include "game/Singleton.h"
#include "platform/engine/Reflection.h"

namespace tw {

class AdController;
struct AdSettings;
class GameConfiguration;
class GameManager;
class LevelController;

// The scene's root: the access point to the settings and the central controllers.
// Its creation step runs before every other component's.
class Game : public Singleton<Game> {
public:
    Game();
    ~Game() override;

    AssetRef<tw::GameConfiguration> GameConfiguration;
    Ref<tw::GameManager> GameManager;
    Ref<tw::LevelController> LevelController;
    // The ad account and the ads' times, for the ad controller.
    AssetRef<tw::AdSettings> AdSettings;

    // The root's settings, or the construction defaults when there is no root or it has none
    // (tests, and anything running before the scene).
    static const tw::GameConfiguration& CurrentConfiguration();

    // Created in the creation step and owned by the root for its whole life.
    tw::AdController* AdController() const { return adController.get(); }

    static void Reflect(TypeBuilder<Game>& b);
    void Awake() override;
    // Keeps the ad controller's watchdog running.
    void Update() override;

private:
    std::unique_ptr<tw::AdController> adController;
};

}  // namespace tw
