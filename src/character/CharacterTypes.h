#pragma once

namespace tw {

// Registers the character, hazard, pickup and camera component types, and the effects.
void RegisterCharacterTypes();

}  // namespace tw
