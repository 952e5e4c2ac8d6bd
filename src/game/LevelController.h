#pragma once

#include "platform/engine/Component.h"

namespace tw {

// The level builder. It has no behaviour yet: the root refers to it so that the scene
// wiring is in place.
class LevelController : public Component {};

}  // namespace tw
