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
// Game code is the same under both. A run is Open, then Frame until it returns false, then
// Close: the native loop is Run, while a browser, which never lets a loop block, calls Frame
// from its own main loop.
class Backend {
public:
    virtual ~Backend() = default;

    // Opens what the run needs (a window, the sound card). False: it cannot run (logged), and
    // Close is still called.
    virtual bool Open(Engine& engine, const RunOptions& options) = 0;
    // One frame: the backend's input, `beforeFrame`, the engine's frame, drawing. False once the
    // run is over (the game quit, a stop was requested, the frame count is reached), in which
    // case no frame ran.
    virtual bool Frame() = 0;
    // Native only: waits out the rest of the frame's budget (the engine's target frame rate).
    virtual void WaitForNextFrame() {}
    // Closes what Open opened. Returns the process exit code.
    virtual int Close() = 0;

    // The native loop: Open, Frame and wait until done, Close.
    int Run(Engine& engine, const RunOptions& options);

    // Set from a signal handler to end the loop cleanly.
    static std::atomic<bool>& StopRequested();
};

// No window: each frame is the same fixed length of real time, as fast as the machine allows.
class NullBackend final : public Backend {
public:
    bool Open(Engine& engine, const RunOptions& options) override;
    bool Frame() override;
    int Close() override { return 0; }

private:
    Engine* engine_ = nullptr;
    const RunOptions* options_ = nullptr;
    long frame_ = 0;
};

}  // namespace tw
