#include "services/AdController.h"

namespace tw {

AdController::AdController(std::shared_ptr<GameConfiguration> gameConfiguration_)
    : gameConfiguration(std::move(gameConfiguration_)) {}

}  // namespace tw
