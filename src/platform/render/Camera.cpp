/*
 * Finds the main camera and converts between world units and screen pixels. The search result is
 * cached as an engine service and reused while the hierarchy version stays the same. The
 * conversions share one scale and one view centre, so the two directions undo each other in x and
 * y.
 */
#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"

namespace tw {

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Field("orthographicSize", &Camera::orthographicSize)
        .Field("viewCenterOffset", &Camera::viewCenterOffset)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("isMain", &Camera::isMain);
}

namespace {

// Camera::main's last answer and the hierarchy it was found in. Every parallax layer and
// follower asks each frame; the walk over every object is only needed after a change.
struct MainCameraCache final : EngineService {
    uint64_t version = 0;
    // Needed because version 0 could equal the engine's own before any search has run.
    bool valid = false;
    // Tells a search that found nothing from a reference that no longer resolves.
    bool none = false;
    Ref<Camera> camera;
};

// Depth first, parents before children, in root order. An inactive object ends its whole branch.
Camera* FindMainCamera(Engine& engine) {
    for (GameObject* root : engine.RootObjects()) {
        Camera* found = nullptr;
        // The lambda receives itself as a parameter because it cannot name itself in its own body.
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
        // If any test fails, control falls through to a new search even though the version
        // matches.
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
    // The floor keeps a zero or negative size from dividing by zero or flipping the view.
    float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
    return Screen::WorldZoom() * Screen::kDesignHeight * 0.5f / size;
}

Vec2 Camera::ViewCenter() const {
    return transform().position().xy() + viewCenterOffset;
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    return Screen::Center() + (world.xy() - ViewCenter()) * pixelsPerUnit();
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec2 w = ViewCenter() + (screen - Screen::Center()) / pixelsPerUnit();
    return {w.x, w.y, 0};
}

Rect Camera::ViewRect() const {
    Vec2 c = ViewCenter();
    // Half the screen in world units: 1000 by 600 pixels at 100 per unit gives 5 by 3, so the
    // rectangle is 10 by 6.
    Vec2 half = Screen::Size() * (0.5f / pixelsPerUnit());
    return {c.x - half.x, c.y - half.y, 2 * half.x, 2 * half.y};
}

}  // namespace tw
