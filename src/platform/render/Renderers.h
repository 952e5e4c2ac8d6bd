#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Base of everything drawn in the world: registered for drawing while enabled; lower
// sorting orders are drawn first (further back).
class WorldRenderer : public Component {
public:
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    template <class T>
    static void ReflectRenderer(TypeBuilder<T>& b) {
        b.Field("sortingOrder", &WorldRenderer::sortingOrder);
    }
};

// Hides or shows the whole picture of an object: every renderer on it and below it, so a
// pickup never leaves a part of itself behind.
void SetRenderersEnabled(GameObject& object, bool enabled);

enum class SpriteShape { Box, RoundedBox, Circle, Capsule, Polygon, Saw };

// A flat vector shape in the object's local space (scaled and turned with it), filled with
// `color` (the tint) and optionally outlined.
class SpriteRenderer : public WorldRenderer {
public:
    SpriteShape shape = SpriteShape::Box;
    Vec2 size{1, 1};  // box, rounded box and capsule: width and height; circle and saw: diameter
    Vec2 offset;
    float cornerRadius = 0.1f;  // rounded box
    std::vector<Vec2> points;   // polygon, any simple outline
    int teeth = 12;             // saw
    float toothDepth = 0.2f;    // saw: fraction of the radius
    Color color = Color::White();
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;  // world units

    static void Reflect(TypeBuilder<SpriteRenderer>& b);
    // The outline in local space; the polygon shape gives its points as they are.
    std::vector<Vec2> LocalOutline(int segments) const;
};

// A line through points, in world space (or the object's local space), its width going
// from startWidth to endWidth.
class LineRenderer : public WorldRenderer {
public:
    std::vector<Vec3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color color = Color::White();
    bool useWorldSpace = true;
    bool loop = false;

    static void Reflect(TypeBuilder<LineRenderer>& b);
    // A width in world units as drawn in a window of `pixelsPerUnit` window pixels per
    // unit: never under two pixels, so a rope stays a line on a small window.
    static float WindowWidth(float width, float pixelsPerUnit);
    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int count) {
        positions.resize(count > 0 ? static_cast<size_t>(count) : 0);
    }
    void SetPosition(int index, Vec3 p) {
        if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
    }
    Vec3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)]
                                                     : Vec3{};
    }
};

// Text placed in the world (reward labels over the character): `characterSize` is the
// height of a line in world units.
class TextMesh : public WorldRenderer {
public:
    std::string text;
    float characterSize = 0.5f;
    bool bold = true;
    Color color = Color::White();

    static void Reflect(TypeBuilder<TextMesh>& b);
};

// The sky: a vertical gradient over the whole screen, behind everything in the world.
class GradientBackground : public Component {
public:
    Color topColor{0.11f, 0.16f, 0.29f, 1};
    Color bottomColor{0.24f, 0.17f, 0.36f, 1};

    static void Reflect(TypeBuilder<GradientBackground>& b);
};

// Keeps a distant layer moving slower than the camera: `factor` 0 stays put in the world,
// 1 rides with the camera.
class ParallaxLayer : public Component {
public:
    float factor = 0.5f;

    static void Reflect(TypeBuilder<ParallaxLayer>& b);
    void Start() override;
    void LateUpdate() override;

private:
    Vec3 origin_;
    Vec3 cameraOrigin_;
    bool ready_ = false;
};

}  // namespace tw
