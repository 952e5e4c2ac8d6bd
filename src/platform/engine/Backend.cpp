/*
 * Steps an engine until it quits, a stop is requested or the frame count is used up. NullBackend
 * keeps only pointers to the engine and the options it was opened with, so both must outlive the
 * run.
 */
#include "platform/engine/Backend.h"

#include "platform/engine/Engine.h"

namespace tw {

std::atomic<bool>& Backend::StopRequested() {
    static std::atomic<bool> stop{false};
    return stop;
}

int Backend::Run(Engine& engine, const RunOptions& options) {
    if (Open(engine, options))
        while (Frame()) WaitForNextFrame();
    return Close();
}

bool NullBackend::Open(Engine& engine, const RunOptions& options) {
    engine_ = &engine;
    options_ = &options;
    frame_ = 0;
    return true;
}

bool NullBackend::Frame() {
    const RunOptions& options = *options_;
    // With frames at 3, frames 0, 1 and 2 run and the fourth call returns false.
    if (options.frames > 0 && frame_ >= options.frames) return false;
    if (engine_->quitRequested() || StopRequested().load()) return false;
    if (options.beforeFrame) options.beforeFrame(*engine_);
    engine_->Frame(options.frameTimeOf ? options.frameTimeOf(frame_) : options.frameTime);
    ++frame_;
    return true;
}

}  // namespace tw
