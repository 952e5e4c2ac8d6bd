#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tw {

class Assets;
class GameObject;

// Loads every file under the assets folder the way the game would (scenes built and their
// shapes made, templates instantiated, settings read) and counts the error lines.
// Returns the number of errors.
int CheckAssets(const std::shared_ptr<Assets>& assets);

// Buttons are how a file names code: a target object, a component type on it and one of that
// type's actions. Each button in the trees under `roots` that names something the game does
// not have is one error line in `file` with the button's path and the wrong name; a wrong one
// would otherwise show only when a player presses it. Returns the number of errors.
int CheckBindings(const std::vector<const GameObject*>& roots, const std::string& file);

}  // namespace tw
