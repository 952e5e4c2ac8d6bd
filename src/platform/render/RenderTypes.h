#pragma once

namespace tw {

// Registers the UI and drawing component types.
void RegisterRenderTypes();

}  // namespace tw
