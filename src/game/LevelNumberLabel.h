#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Shows the level the player is on ("Level " and the one-based number) in the Text on the
// same object when it starts.
class LevelNumberLabel : public Component {
public:
    void Start() override;
};

}  // namespace tw
