#pragma once

#include "platform/engine/Backend.h"

namespace tw {

// The game in a window: a resizable landscape window, frames at the engine's target rate
// with vsync, paused while minimised, closed by the window or Esc.
class SdlBackend final : public Backend {
public:
    int Run(Engine& engine, const RunOptions& options) override;
};

}  // namespace tw
