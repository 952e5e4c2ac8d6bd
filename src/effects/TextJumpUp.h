#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// A label that rises JumpHeight over JumpTime once, then goes DestroyDelay seconds later.
class TextJumpUp : public Component {
public:
    float JumpHeight = 1;
    float JumpTime = 0.5f;
    float DestroyDelay = 0.5f;

    static void Reflect(TypeBuilder<TextJumpUp>& b);
    void Start() override;
    void Update() override;

private:
    float passedTime = 0;
    float originalPosY = 0;
};

}  // namespace tw
