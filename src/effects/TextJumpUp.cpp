#include "effects/TextJumpUp.h"

#include "platform/engine/Engine.h"

namespace tw {

void TextJumpUp::Reflect(TypeBuilder<TextJumpUp>& b) {
    b.Field("JumpHeight", &TextJumpUp::JumpHeight)
        .Field("JumpTime", &TextJumpUp::JumpTime)
        .Field("DestroyDelay", &TextJumpUp::DestroyDelay);
}

void TextJumpUp::Start() {
    passedTime = 0;
    originalPosY = transform().position().y;
}

void TextJumpUp::Update() {
    Vec3 p = transform().position();
    // passedTime never goes below 0, so this branch only runs with JumpTime > 0.
    if (JumpTime > passedTime) {
        p.y = originalPosY + JumpHeight * (passedTime / JumpTime);
        transform().SetPosition(p);
        passedTime += time().deltaTime();
    } else {
        p.y = originalPosY + JumpHeight;
        transform().SetPosition(p);
        // Asked again every frame; the first request decides when it goes.
        engine().Destroy(&gameObject(), DestroyDelay);
    }
}

}  // namespace tw
