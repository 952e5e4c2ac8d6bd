#pragma once

#include <atomic>
#include <functional>

namespace tw {

class Engine;

struct RunOptions {
    // Frames to run; 0 or less runs until the game quits.
    int frames = 0;
    // Headless: the fixed real time of one frame.
    float frameTime = 1.0f / 60.0f;
    // Headless: when set, gives each frame's real time instead (a replay's recorded frames).
    std::function<float(long frame)> frameTimeOf;
    // Called right before each frame, after the backend's own input: scripted touches.
    std::function<void(Engine&)> beforeFrame;
};

// Drives an engine's frames: in a window, or headless for tests, the bot and benchmarks.
// Game code is the same under both.
class Backend {
public:
    virtual ~Backend() = default;
    // Returns the process exit code.
    virtual int Run(Engine& engine, const RunOptions& options) = 0;

    // Set from a signal handler to end the loop cleanly.
    static std::atomic<bool>& StopRequested();
};

// No window: each frame is the same fixed length of real time, as fast as the machine allows.
class NullBackend final : public Backend {
public:
    int Run(Engine& engine, const RunOptions& options) override;
};

}  // namespace tw
