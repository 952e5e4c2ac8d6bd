#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tw {

class Assets;
class Engine;

// The engine's tunables from assets/settings/engine.json: time step and frame rate, physics
// world, layer names and which layers collide.
struct EngineSettings {
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int maxStepsPerFrame = 8;
    int targetFrameRate = 60;

    // Reads the file, applies the physics and layer parts process-wide and keeps the time
    // values. A missing or wrong entry logs an error naming the file and the entry and
    // keeps its default.
    static EngineSettings Load(Assets& assets, const std::string& name = "settings/engine");
    void ApplyTo(Engine& engine) const;
};

}  // namespace tw
