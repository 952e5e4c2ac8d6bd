#pragma once

#include <memory>

#include "app/EngineSettings.h"
#include "game/GameTypes.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderTypes.h"

namespace tw::bench {

// The sandbox scene loaded as the game loads it (shipped settings, every type registered),
// over a store that never touches disk. A step other than 0 replaces the shipped one.
class SandboxWorld {
public:
    explicit SandboxWorld(float step = 0) {
        Debug::SetStderrEnabled(false);
        PrefStore::Install(store_.get());
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterGameTypes();
        auto assets = std::make_shared<Assets>(TW_ASSETS_DIR);
        EngineSettings settings = EngineSettings::Load(*assets);
        engine_ = std::make_unique<Engine>(assets);
        settings.ApplyTo(*engine_);
        if (step > 0) {
            engine_->time().SetFixedDeltaTime(step);
            engine_->time().SetMaxStepsPerFrame(64);
        }
        engine_->LoadSceneNow("sandbox");
    }
    ~SandboxWorld() {
        engine_->UnloadScene();
        engine_.reset();
        PrefStore::Install(nullptr);
    }
    SandboxWorld(const SandboxWorld&) = delete;
    SandboxWorld& operator=(const SandboxWorld&) = delete;

    Engine& engine() { return *engine_; }

private:
    std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
    std::unique_ptr<Engine> engine_;
};

}  // namespace tw::bench
