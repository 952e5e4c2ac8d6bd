#pragma once

#include "platform/engine/Component.h"

namespace tw {

// The per-frame session flow and screen controller. It has no behaviour yet: the root
// refers to it so that the scene wiring is in place.
class GameManager : public Component {};

}  // namespace tw
