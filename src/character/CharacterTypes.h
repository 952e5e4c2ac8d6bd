#pragma once

namespace tw {

// Registers the character, hazard, pickup, camera and effect component types.
void RegisterCharacterTypes();

}  // namespace tw
