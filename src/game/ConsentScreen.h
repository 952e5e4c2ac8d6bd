#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// The consent scene's answer: accepting stores it and moves on to the main scene.
class ConsentScreen : public Component {
public:
    static void Reflect(TypeBuilder<ConsentScreen>& b);
    void Accept();
};

}  // namespace tw
