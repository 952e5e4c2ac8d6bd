/*
 * Keeps the engine's render list in step with which world renderers are enabled, describes the
 * components' fields to the reflection builder, and turns sprite shapes and line widths into the
 * geometry the drawer needs. A sprite's outline is built afresh on each call from its current
 * fields, in local space, and the caller places it in the world. Parallax layers draw nothing:
 * they move their own transform after taking a reference position for themselves and the camera.
 */
#include "platform/render/Renderers.h"

#include <algorithm>

#include "platform/engine/Geometry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderList.h"

namespace tw {

void WorldRenderer::OnEnable() {
    // The list is handed this bare pointer, so each Add needs the matching Remove in OnDisable.
    RenderList::Of(engine()).Add(this);
}

void WorldRenderer::OnDisable() {
    RenderList::Of(engine()).Remove(this);
}

void SetRenderersEnabled(GameObject& object, bool enabled) {
    for (WorldRenderer* r : object.GetComponentsInChildren<WorldRenderer>()) r->SetEnabled(enabled);
}

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& b) {
    ReflectRenderer(b);
    b.Enum("shape", &SpriteRenderer::shape,
           {{"Box", SpriteShape::Box},
            {"RoundedBox", SpriteShape::RoundedBox},
            {"Circle", SpriteShape::Circle},
            {"Capsule", SpriteShape::Capsule},
            {"Polygon", SpriteShape::Polygon},
            {"Saw", SpriteShape::Saw}})
        .Field("size", &SpriteRenderer::size)
        .Field("offset", &SpriteRenderer::offset)
        .Field("cornerRadius", &SpriteRenderer::cornerRadius)
        .Field("points", &SpriteRenderer::points)
        .Field("teeth", &SpriteRenderer::teeth)
        .Field("toothDepth", &SpriteRenderer::toothDepth)
        .Field("color", &SpriteRenderer::color)
        .Field("outlineColor", &SpriteRenderer::outlineColor)
        .Field("outlineWidth", &SpriteRenderer::outlineWidth);
}

// Splits `segments`, the count for a full circle, among the curved parts: 32 gives 8 per corner of
// a rounded box and 16 for a capsule, with floors of 2 and 3 so that small shapes keep some curve.
std::vector<Vec2> SpriteRenderer::LocalOutline(int segments) const {
    switch (shape) {
        case SpriteShape::Box: {
            Vec2 h = size * 0.5f;
            return {offset + Vec2{-h.x, -h.y}, offset + Vec2{h.x, -h.y}, offset + Vec2{h.x, h.y},
                    offset + Vec2{-h.x, h.y}};
        }
        case SpriteShape::RoundedBox:
            return geom::RoundedBoxOutline(offset, size, cornerRadius, 0,
                                           std::max(2, segments / 4));
        case SpriteShape::Circle:
            return geom::CircleOutline(offset, size.x * 0.5f, segments);
        case SpriteShape::Capsule:
            return geom::CapsuleOutline(offset, size, 0, std::max(3, segments / 2));
        case SpriteShape::Saw: {
            float r = size.x * 0.5f;
            // A size of 2 and a toothDepth of 0.2 give an outer radius of 1 and an inner one of
            // 0.8.
            return geom::SawOutline(offset, r * (1 - toothDepth), r, teeth, 0);
        }
        case SpriteShape::Polygon: {
            std::vector<Vec2> out;
            out.reserve(points.size());
            for (const Vec2& p : points) out.push_back(p + offset);
            return out;
        }
    }
    // Reached when `shape` holds none of the listed values; the empty outline then draws nothing.
    return {};
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& b) {
    ReflectRenderer(b);
    b.Field("positions", &LineRenderer::positions)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("color", &LineRenderer::color)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
}

float LineRenderer::WindowWidth(float width, float pixelsPerUnit) {
    constexpr float kMinPixels = 2;
    // At 10 pixels per unit a width of 0.1 would be 1 pixel and becomes 2; at 60 it is 6 and
    // stays.
    return std::max(kMinPixels, width * pixelsPerUnit);
}

void TextMesh::Reflect(TypeBuilder<TextMesh>& b) {
    ReflectRenderer(b);
    b.Field("text", &TextMesh::text)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("bold", &TextMesh::bold)
        .Field("color", &TextMesh::color);
}

void GradientBackground::Reflect(TypeBuilder<GradientBackground>& b) {
    b.Field("topColor", &GradientBackground::topColor)
        .Field("bottomColor", &GradientBackground::bottomColor);
}

void ParallaxLayer::Reflect(TypeBuilder<ParallaxLayer>& b) {
    b.Field("factor", &ParallaxLayer::factor);
}

void ParallaxLayer::Start() {
    // The layer's own origin is taken here even without a camera; `ready_` then stays false and
    // LateUpdate takes the camera's origin later.
    origin_ = transform().position();
    if (Camera* cam = Camera::main(engine())) {
        cameraOrigin_ = cam->transform().position();
        ready_ = true;
    }
}

void ParallaxLayer::LateUpdate() {
    Camera* cam = Camera::main(engine());
    if (!cam) return;
    if (!ready_) {
        cameraOrigin_ = cam->transform().position();
        ready_ = true;
    }
    // Measured from the stored origins rather than added up frame by frame, so no error
    // accumulates, but a position set elsewhere is overwritten. With factor 0.5, a camera 10 units
    // from its origin puts the layer 5 from its own.
    Vec3 moved = cam->transform().position() - cameraOrigin_;
    transform().SetPosition(
        {origin_.x + moved.x * factor, origin_.y + moved.y * factor, origin_.z});
}

}  // namespace tw
