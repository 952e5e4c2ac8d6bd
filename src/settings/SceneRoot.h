#pragma once

#include "platform/engine/Service.h"

namespace tw {

class AdController;
class Assets;
class GameConfiguration;

// What the scene's root object gives every part of the game below the flow it heads: its
// settings, its ad controller and its engine's assets. The root serves from its creation step
// to its destruction step. While none does, the stand-in has none of them, and the settings
// read as their construction defaults (tests, and anything running before the scene).
class SceneRoot : public Service<SceneRoot> {
public:
    // Null when the root has none.
    virtual GameConfiguration* Settings() const = 0;
    virtual AdController* Ads() const = 0;
    virtual const Assets* SceneAssets() const = 0;

    // The root's settings, or the construction defaults.
    static const GameConfiguration& Configuration();
    static SceneRoot& Fallback();

protected:
    ~SceneRoot() = default;
};

}  // namespace tw
