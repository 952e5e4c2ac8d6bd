/*
 * Runs an engine's frames back to back, with no waiting between them.
 */
#include "platform/engine/Backend.h"

#include "platform/engine/Engine.h"

namespace tw {

std::atomic<bool>& Backend::StopRequested() {
    static std::atomic<bool> stop{false};
    return stop;
}

int NullBackend::Run(Engine& engine, const RunOptions& options) {
    // At `frames` 3, frames 0, 1 and 2 run; at 0 the count never ends the loop.
    for (long frame = 0; options.frames <= 0 || frame < options.frames; ++frame) {
        if (engine.quitRequested() || StopRequested().load()) break;
        if (options.beforeFrame) options.beforeFrame(engine);
        engine.Frame(options.frameTimeOf ? options.frameTimeOf(frame) : options.frameTime);
    }
    return 0;
}

}  // namespace tw
