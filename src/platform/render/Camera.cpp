#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"

namespace tw {

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("isMain", &Camera::isMain);
}

namespace {

// Camera::main's last answer and the hierarchy it was found in. Every parallax layer and
// follower asks each frame; the walk over every object is only needed after a change.
struct MainCameraCache final : EngineService {
    uint64_t version = 0;
    bool valid = false;
    bool none = false;
    Ref<Camera> camera;
};

Camera* FindMainCamera(Engine& engine) {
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

}  // namespace

Camera* Camera::main(Engine& engine) {
    auto& cache = engine.GetOrAddService<MainCameraCache>();
    if (cache.valid && cache.version == engine.hierarchyVersion()) {
        if (cache.none) return nullptr;
        // Its own fields are read live; another camera's isMain is read at the next change.
        Camera* cam = cache.camera.get();
        if (cam && cam->isMain && cam->enabled() && cam->gameObject().activeInHierarchy())
            return cam;
    }
    Camera* found = FindMainCamera(engine);
    cache.camera = found;
    cache.none = !found;
    cache.version = engine.hierarchyVersion();
    cache.valid = true;
    return found;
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
