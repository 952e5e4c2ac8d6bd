#pragma once

#include <functional>
#include <string>

#include "platform/engine/Backend.h"

namespace tw {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    // SDL's software renderer (what Xvfb offers without a GPU).
    bool softwareRenderer = false;
    // Write the window's content to this PNG after `screenshotAfter` seconds of game time,
    // then quit.
    std::string screenshot;
    float screenshotAfter = 1;
    // Time this many frames with vsync and the frame cap off, print the figures and quit.
    int benchmarkFrames = 0;
    // Write every sound the game asks for to this file (AudioRequestLog), to line requests up
    // with a recording of the output.
    std::string soundLog;
    // The window gained (true) or lost (false) the keyboard focus.
    std::function<void(bool focused)> onFocusChanged;
};

// The game in a window of any shape (the view widens or grows, never bars), frames at the engine's
// target rate with vsync, touches from fingers, the mouse, the space bar and a controller's A
// button, paused while minimised, closed by the window or Esc; F11 toggles fullscreen, M mutes the
// sound (kept in the store). The sound card is open while the window is.
class SdlBackend final : public Backend {
public:
    explicit SdlBackend(WindowOptions window = {}) : window_(std::move(window)) {}
    // Until the window's frame is a step of its own, it runs its loop in one call.
    int Run(Engine& engine, const RunOptions& options);
    bool Open(Engine&, const RunOptions&) override { return false; }
    bool Frame() override { return false; }
    int Close() override { return 1; }

private:
    WindowOptions window_;
};

}  // namespace tw
