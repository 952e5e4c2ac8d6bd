#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Screen.h"

namespace tw {

class Engine;

// An orthographic camera: it shows `orthographicSize` world units above and below its
// position, and as much sideways as the design aspect allows.
class Camera : public Component {
public:
    float orthographicSize = 6.5f;
    Color backgroundColor{0.1f, 0.12f, 0.2f, 1};
    bool isMain = true;

    static void Reflect(TypeBuilder<Camera>& b);

    // The first active main camera of the engine, or null. Kept between changes to the
    // hierarchy (see Engine::hierarchyVersion); isMain is read live on the camera found, on
    // the others when the hierarchy next changes.
    static Camera* main(Engine& engine);

    static constexpr float aspect() {
        return static_cast<float>(Screen::kDesignWidth) / Screen::kDesignHeight;
    }
    // Design pixels per world unit.
    float pixelsPerUnit() const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // The world rectangle in view (x, y = bottom left).
    Rect ViewRect() const;
};

}  // namespace tw
