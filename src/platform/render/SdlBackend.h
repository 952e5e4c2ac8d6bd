#pragma once

#include <functional>
#include <memory>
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
    explicit SdlBackend(WindowOptions window = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool Open(Engine& engine, const RunOptions& options) override;
    // Never sleeps, since a browser paces frames itself: while minimised it only reads events,
    // and the frame cap and the pause are WaitForNextFrame's.
    bool Frame() override;
    // The rest of the target frame rate's budget (none while timing), or a pause while
    // minimised.
    void WaitForNextFrame() override;
    int Close() override;

private:
    // The run's SDL session, drawer, input and timing, kept between frames.
    struct State;

    WindowOptions window_;
    std::unique_ptr<State> state_;
};

// A message for a player who has no terminal, before any window opens (a copy that cannot
// start); it waits for the player's click. False when no display can show one.
bool ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace tw
