#pragma once

namespace tw {

// Registers the game's component and asset types (once, at start-up).
void RegisterGameTypes();

}  // namespace tw
