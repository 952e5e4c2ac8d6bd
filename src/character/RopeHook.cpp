#include "character/RopeHook.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/Renderers.h"

namespace tw {

void RopeHook::Reflect(TypeBuilder<RopeHook>& b) {
    b.Field("line", &RopeHook::line);
}

void RopeHook::Start() {
    Show(false);
}

void RopeHook::LateUpdate() {
    LineRenderer* l = line.get();
    const bool drawn = l && l->isActiveAndEnabled() && l->positionCount() >= 2;
    if (!drawn) {
        Show(false);
        return;
    }
    Vec3 a = l->GetPosition(l->positionCount() - 2), b = l->GetPosition(l->positionCount() - 1);
    if (!l->useWorldSpace) {
        a = l->transform().TransformPoint(a);
        b = l->transform().TransformPoint(b);
    }
    transform().SetPosition(b);
    const Vec3 d = b - a;
    // Its picture points along +y: toward the anchor, away from the hand.
    if (d.x != 0 || d.y != 0) transform().SetRotation(std::atan2(d.y, d.x) * 57.2957795f - 90);
    Show(true);
}

void RopeHook::Show(bool on) {
    if (on == shown_) return;  // switching renderers costs the engine a hierarchy change
    shown_ = on;
    SetRenderersEnabled(gameObject(), on);
}

}  // namespace tw
