#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BreakableCharacter;

// The per-frame session flow and screen controller. For now it only holds the live
// character, which the saws ask whether it burns.
class GameManager : public Component {
public:
    Ref<BreakableCharacter> character;

    static void Reflect(TypeBuilder<GameManager>& b);
};

}  // namespace tw
