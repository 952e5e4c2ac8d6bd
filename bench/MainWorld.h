#pragma once

#include <memory>

#include "app/EngineSettings.h"
#include "game/GameTypes.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderTypes.h"
#include "profile/PlayerProfile.h"

namespace tw::bench {

// The Main scene as the game loads it after the consent screen (shipped settings, every type
// registered), over a store that never touches disk and with no ad SDK.
class MainWorld {
public:
    MainWorld() {
        Debug::SetStderrEnabled(false);
        store_->SetInt("result_gdpr", 1);
        PrefStore::Install(store_.get());
        PlayerProfile::ResetForNewLaunch();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterGameTypes();
        auto assets = std::make_shared<Assets>(TW_ASSETS_DIR);
        EngineSettings settings = EngineSettings::Load(*assets);
        engine_ = std::make_unique<Engine>(assets);
        settings.ApplyTo(*engine_);
        loaded_ = engine_->LoadSceneNow("Main");
    }
    ~MainWorld() {
        engine_->UnloadScene();
        engine_.reset();
        PlayerProfile::ResetForNewLaunch();
        PrefStore::Install(nullptr);
    }
    MainWorld(const MainWorld&) = delete;
    MainWorld& operator=(const MainWorld&) = delete;

    Engine& engine() { return *engine_; }
    bool loaded() const { return loaded_; }

private:
    std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
    std::unique_ptr<Engine> engine_;
    bool loaded_ = false;
};

}  // namespace tw::bench
