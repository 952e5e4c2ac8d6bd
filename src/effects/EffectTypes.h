#pragma once

namespace tw {

// Registers the presentation effect component types the screens and templates use.
void RegisterEffectTypes();

}  // namespace tw
