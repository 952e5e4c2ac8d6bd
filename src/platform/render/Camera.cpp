#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"

namespace tw {

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("isMain", &Camera::isMain);
}

Camera* Camera::main(Engine& engine) {
    for (GameObject* root : engine.RootObjects()) {
        Camera* found = nullptr;
        auto walk = [&](auto& self, GameObject& o) -> void {
            if (found || !o.activeInHierarchy()) return;
            for (Camera* c : o.GetComponents<Camera>())
                if (c->isMain && c->enabled()) {
                    found = c;
                    return;
                }
            for (Transform* t : o.transform().children()) self(self, t->gameObject());
        };
        walk(walk, *root);
        if (found) return found;
    }
    return nullptr;
}

float Camera::pixelsPerUnit() const {
    float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
    return Screen::kDesignHeight * 0.5f / size;
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 c = transform().position();
    return Screen::Center() + (world.xy() - c.xy()) * pixelsPerUnit();
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec3 c = transform().position();
    Vec2 w = c.xy() + (screen - Screen::Center()) / pixelsPerUnit();
    return {w.x, w.y, 0};
}

Rect Camera::ViewRect() const {
    Vec3 c = transform().position();
    float h = orthographicSize, w = orthographicSize * aspect();
    return {c.x - w, c.y - h, 2 * w, 2 * h};
}

}  // namespace tw
