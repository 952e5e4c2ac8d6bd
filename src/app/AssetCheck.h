#pragma once

#include <memory>

namespace tw {

class Assets;

// Loads every file under the assets folder the way the game would (scenes built and their
// shapes made, templates instantiated, settings read) and counts the error lines.
// Returns the number of errors.
int CheckAssets(const std::shared_ptr<Assets>& assets);

}  // namespace tw
