#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Screen.h"

namespace tw {

class Engine;

// An orthographic camera: on the design screen it shows `orthographicSize` world units above
// and below the centre of its view, and as much sideways as the screen's aspect allows; a
// screen taller than the design one shows more above and below at the same scale. The view
// is centred at the camera's position plus `viewCenterOffset`, a shift of the projection, so
// what moves the camera (its follower, its shake) need not know how the view is framed.
class Camera : public Component {
public:
    float orthographicSize = 6.5f;
    Vec2 viewCenterOffset;
    Color backgroundColor{0.1f, 0.12f, 0.2f, 1};
    bool isMain = true;

    static void Reflect(TypeBuilder<Camera>& b);

    // The first active main camera of the engine, or null. Kept between changes to the
    // hierarchy (see Engine::hierarchyVersion); isMain is read live on the camera found, on
    // the others when the hierarchy next changes.
    static Camera* main(Engine& engine);

    // The aspect the layout is designed for, and the one the screen has now.
    static constexpr float designAspect() {
        return static_cast<float>(Screen::kDesignWidth) / Screen::kDesignHeight;
    }
    static float aspect() { return Screen::Width() / Screen::Height(); }
    // Design pixels per world unit.
    float pixelsPerUnit() const;
    // The world point at the centre of the screen.
    Vec2 ViewCenter() const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // The world rectangle in view (x, y = bottom left).
    Rect ViewRect() const;
};

}  // namespace tw
