/*
 * Stands in for the scene's root while none serves, and turns a null settings pointer into a
 * shared object holding the construction defaults.
 */
#include "settings/SceneRoot.h"

#include "settings/GameConfiguration.h"

namespace tw {

namespace {

class NoSceneRoot final : public SceneRoot {
public:
    GameConfiguration* Settings() const override { return nullptr; }
    AdController* Ads() const override { return nullptr; }
    const Assets* SceneAssets() const override { return nullptr; }
};

}  // namespace

const GameConfiguration& SceneRoot::Configuration() {
    // Asked anew on each call, so a change of root shows at once.
    if (const GameConfiguration* settings = Current().Settings()) return *settings;
    static const GameConfiguration defaults;
    return defaults;
}

SceneRoot& SceneRoot::Fallback() {
    static NoSceneRoot none;
    return none;
}

}  // namespace tw
