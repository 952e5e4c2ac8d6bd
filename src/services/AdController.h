#pragma once

#include <memory>

namespace tw {

class GameConfiguration;

// The game's single owner of the ad service. For now it holds the configuration it is
// built with; starting the ad service and the pacing rules are not built yet.
class AdController {
public:
    explicit AdController(std::shared_ptr<GameConfiguration> gameConfiguration);

    GameConfiguration* configuration() const { return gameConfiguration.get(); }

private:
    std::shared_ptr<GameConfiguration> gameConfiguration;
};

}  // namespace tw
